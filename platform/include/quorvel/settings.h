#pragma once
#include <QString>

#include "quorvel/export.h"

namespace quorvel {

// A Windows-style profile file: "[section]" lines and "key=value" lines. Section and key names match
// without regard to case; values are kept verbatim (';', ',' and quotes are ordinary characters).
// Every call reads or writes the file afresh, as the original profile functions did.
class QUORVEL_API ProfileFile {
public:
    explicit ProfileFile(QString path);

    const QString& path() const { return path_; }

    // A missing file, section or key reads as empty text.
    QString readString(const QString& section, const QString& key) const;
    // Replaces the key's line in the section, or appends the key at the section's end, or appends the
    // section at the end of the file. Returns false when the file cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);

private:
    QString path_;
};

// The folder that holds the settings file, the prints and (by default) the embedded databases:
// $QUORVEL_HOME, or ~/.config/quorvel.
QUORVEL_API QString quorvelHome();
// $QUORVEL_HOME/winnt.ini
QUORVEL_API QString settingsFilePath();
// Creates the folder and an empty settings file with mode 0600 when the file is missing.
QUORVEL_API bool ensureSettingsFile();

// The three values of section "WaterDB".
struct QUORVEL_API DatabaseSettings {
    QString server;    // IPDRESS
    QString user;      // USERNAME
    QString password;  // PASSWORD

    static DatabaseSettings load();  // reads the settings file afresh
    // Writes the keys in the order IPDRESS, PASSWORD, USERNAME.
    bool save() const;
};

inline constexpr const char* kSettingsSection = "WaterDB";

}  // namespace quorvel
