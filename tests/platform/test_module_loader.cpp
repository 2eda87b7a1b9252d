/*
 * Tests the lookup and calling of plug-in modules against a fake module built into its own folder.
 * A name is matched to a file in the given folder without regard to case and with any .dll ending
 * ignored. callModule then resolves the named export and calls it through the caller's function,
 * reporting either the file or why nothing was called.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "quorvel/module_loader.h"

using quorvel::ModuleCall;
using quorvel::ModuleEntry;

namespace {

// The fake DLL_DATB.so is built into a folder of its own; its DY_DATB writes "called:<employee>:<conn>"
// into the work-area text it is given.
const QString kModuleFile = QStringLiteral(QUORVEL_FAKE_MODULE_FILE);
// The lookups search the folder that holds the fake module.
QString moduleFolder() { return QFileInfo(kModuleFile).absolutePath(); }

struct Call {
    int calls = 0;
    QString area;
    // Counts each call and passes employee 0001, a null connection and the area text, which the
    // fake fills in.
    std::function<void(ModuleEntry)> invoke() {
        return [this](ModuleEntry entry) {
            ++calls;
            const QString employee = QStringLiteral("0001");
            entry(nullptr, &employee, &area);
        };
    }
};

TEST(ModuleLoader, FindsTheModuleByTheOriginalNameWithoutRegardToCase) {
    const QString expected = QFileInfo(kModuleFile).absoluteFilePath();
    for (const char* name : {"Dll_DATB.dll", "DLL_DATB.DLL", "dll_datb", "DLL_DATB"})
        EXPECT_EQ(quorvel::findModuleFile(moduleFolder(), QString::fromLatin1(name)), expected) << name;
    // A .so ending, a partial name, another module, an empty name and a path are all refused.
    for (const char* name : {"Dll_DATB.so", "Dll_DAT", "DLL_BUSM.dll", "", "../fakemodules/DLL_DATB"})
        EXPECT_TRUE(quorvel::findModuleFile(moduleFolder(), QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(ModuleLoader, CallsTheEntryAndReportsTheFile) {
    Call call;
    QString found;
    EXPECT_EQ(quorvel::callModule(moduleFolder(), "Dll_DATB.dll", "DY_DATB", call.invoke(), &found),
              ModuleCall::Called);
    EXPECT_EQ(call.calls, 1);
    // "none" is what the fake writes for the null connection.
    EXPECT_EQ(call.area, "called:0001:none");
    EXPECT_EQ(found, QFileInfo(kModuleFile).absoluteFilePath());
}

TEST(ModuleLoader, MissingExportCallsNothing) {
    // Export names match by case, so dy_datb is missing; the file is still reported as found.
    for (const char* exportName : {"DY_BUSM", "dy_datb", ""}) {
        Call call;
        QString found;
        EXPECT_EQ(quorvel::callModule(moduleFolder(), "Dll_DATB.dll", QString::fromLatin1(exportName), call.invoke(),
                                      &found),
                  ModuleCall::ExportMissing)
            << exportName;
        EXPECT_EQ(call.calls, 0);
        EXPECT_FALSE(found.isEmpty());
    }
}

TEST(ModuleLoader, MissingFileCallsNothing) {
    Call call;
    QString found = "stale";
    EXPECT_EQ(quorvel::callModule(moduleFolder(), "Dll_MRDG.dll", "DY_MRDG", call.invoke(), &found),
              ModuleCall::FileMissing);
    EXPECT_EQ(call.calls, 0);
    // found is cleared, not left stale, when no file matches.
    EXPECT_TRUE(found.isEmpty());
}

TEST(ModuleLoader, IgnoresACopyInTheCurrentFolder) {
    QTemporaryDir programDir, currentDir;
    ASSERT_TRUE(QFile::copy(kModuleFile, currentDir.filePath("DLL_DATB.so")));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(currentDir.path()));

    Call call;
    // Only the program folder is searched, never the current folder.
    EXPECT_TRUE(quorvel::findModuleFile(programDir.path(), "Dll_DATB.dll").isEmpty());
    EXPECT_EQ(quorvel::callModule(programDir.path(), "Dll_DATB.dll", "DY_DATB", call.invoke()),
              ModuleCall::FileMissing);
    EXPECT_EQ(call.calls, 0);
    QDir::setCurrent(saved);
}

TEST(ModuleLoader, ProgramFolderIsTheFolderOfTheRunningProgram) {
    // Both paths are compared canonically, so that links resolve to the same folder.
    EXPECT_EQ(QFileInfo(quorvel::programFolder()).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

}  // namespace
