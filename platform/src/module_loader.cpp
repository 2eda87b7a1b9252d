/*
 * Finds a shared library in one folder by a module name that may end in ".dll", and calls one of
 * its exported functions while the library is loaded.
 */
#include "quorvel/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace quorvel {

QString findModuleFile(const QString& folder, const QString& originalName) {
    QString name = originalName;
    // ".dll" is stripped whatever its case and ".so" appended, so "Tool.DLL" and "tool" both look
    // for tool.so.
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) name.chop(4);
    if (name.isEmpty() || folder.isEmpty()) return {};
    const QString wanted = name + QLatin1String(".so");
    // Only the given folder is searched; the current folder never takes part.
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& entry : entries) {
        // Matching ignores case; among files that differ only in case, the first by name wins.
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return QFileInfo(dir.absoluteFilePath(entry)).absoluteFilePath();
    }
    return {};
}

QString programFolder() { return QCoreApplication::applicationDirPath(); }

ModuleCall callModule(const QString& folder, const QString& originalName, const QString& exportName,
                      const std::function<void(ModuleEntry)>& invoke, QString* foundFile) {
    const QString file = findModuleFile(folder, originalName);
    // Set even when nothing is found, in which case it becomes an empty string.
    if (foundFile) *foundFile = file;
    if (file.isEmpty()) return ModuleCall::FileMissing;

    QLibrary library(file);
    // A file that fails to load is also reported as missing.
    if (!library.load()) return ModuleCall::FileMissing;
    const auto entry = reinterpret_cast<ModuleEntry>(library.resolve(exportName.toLatin1().constData()));
    if (!entry) {
        library.unload();
        return ModuleCall::ExportMissing;
    }
    struct Unload {
        QLibrary& lib;
        ~Unload() { lib.unload(); }
    } unload{library};
    if (invoke) invoke(entry);
    return ModuleCall::Called;
}

}  // namespace quorvel
