/*
 * Reads and writes INI-style key=value settings in a per-user file, including the database
 * connection settings. readLines loads the file as lines. sectionName and keyMatches recognise
 * headers and keys case-insensitively. readString scans for the first matching key after a
 * matching header. writeString edits the line list in memory and rewrites the whole file through
 * QSaveFile. The file lives under QUORVEL_HOME or ~/.config/quorvel, and DatabaseSettings maps its
 * three fields to keys in kSettingsSection.
 */
#include "quorvel/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace quorvel {

namespace {

// A missing or unreadable file gives an empty list, so reads return null and writes start a fresh
// file.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString all = QString::fromUtf8(f.readAll());
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = all.split(QLatin1Char('\n'));
    // Drops only the one empty element left by a final newline.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// "[name]" → name, else null.
QString sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) return t.mid(1, t.size() - 2).trimmed();
    return {};
}

// The key is the text before the first '=', trimmed; the value is everything after it, untrimmed,
// so "host = x" yields " x".
bool keyMatches(const QString& line, const QString& key, QString* value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) return false;
    if (value) *value = line.mid(eq + 1);
    return true;
}

}  // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

QString ProfileFile::readString(const QString& section, const QString& key) const {
    bool inSection = false;
    for (const QString& line : readLines(path_)) {
        const QString name = sectionName(line);
        if (!name.isNull()) {
            // Each header resets the state, so a key counts only between a matching header and the
            // next header; a repeated section name is searched again.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && keyMatches(line, key, &value)) return value;
    }
    return {};
}

// Only the first matching section is edited. A missing key is inserted after that section's last
// non-blank line, and a missing section is appended at the end.
bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    QStringList lines = readLines(path_);
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = -1;  // index after the section's last non-empty line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = sectionName(lines[i]);
        if (!name.isNull()) {
            // The next header after the matching section ends the search.
            if (sectionStart >= 0) break;
            if (name.compare(section, Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0) continue;
        if (keyMatches(lines[i], key, nullptr)) {
            lines[i] = entry;
            sectionEnd = -2;  // replaced
            break;
        }
        // Trailing blank lines are skipped, so for "[a]", "x=1", "", "[b]" a new key goes in at
        // index 2, before the blank line.
        if (!lines[i].trimmed().isEmpty()) sectionEnd = i + 1;
    }
    if (sectionStart < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, entry);
    }

    // QSaveFile replaces the real file only on commit, so a failed write leaves the old contents.
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // The file holds a database password: keep it private to the user.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

QString quorvelHome() {
    const QString env = qEnvironmentVariable("QUORVEL_HOME");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    return QDir::homePath() + QStringLiteral("/.config/quorvel");
}

QString settingsFilePath() { return quorvelHome() + QStringLiteral("/winnt.ini"); }

bool ensureSettingsFile() {
    const QString path = settingsFilePath();
    if (QFileInfo::exists(path)) return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QFile f(path);
    // NewOnly fails if the file already exists; if it appeared meanwhile, that still counts as
    // success.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return QFileInfo::exists(path);
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

DatabaseSettings DatabaseSettings::load() {
    const ProfileFile file(settingsFilePath());
    const QString section = QString::fromLatin1(kSettingsSection);
    // Keys absent from the file come back as null strings.
    return {file.readString(section, QStringLiteral("IPDRESS")), file.readString(section, QStringLiteral("USERNAME")),
            file.readString(section, QStringLiteral("PASSWORD"))};
}

bool DatabaseSettings::save() const {
    ProfileFile file(settingsFilePath());
    const QString section = QString::fromLatin1(kSettingsSection);
    // Each call rewrites the file. The && stops at the first failure, so later keys are not
    // written.
    return file.writeString(section, QStringLiteral("IPDRESS"), server) &&
           file.writeString(section, QStringLiteral("PASSWORD"), password) &&
           file.writeString(section, QStringLiteral("USERNAME"), user);
}

}  // namespace quorvel
