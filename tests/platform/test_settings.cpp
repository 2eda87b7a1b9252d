/*
 * Tests the settings file under a private home folder. The fixture points QUORVEL_HOME at a fresh
 * temporary directory, so settingsFilePath() resolves inside it, and restores the variable
 * afterwards. The tests cover creating an empty owner-only file, saving the database keys, and
 * rewriting an existing file whose section and key names differ in case.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "quorvel/settings.h"

using namespace quorvel;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // qgetenv returns a null array when the variable is unset, which TearDown uses to tell
        // "unset" apart from "set to empty".
        old = qgetenv("QUORVEL_HOME");
        // The home folder lies one level below the temporary directory, so it does not exist until
        // the settings code creates it.
        qputenv("QUORVEL_HOME", (dir.path() + "/home").toUtf8());
    }
    void TearDown() override {
        if (old.isNull()) qunsetenv("QUORVEL_HOME");
        else qputenv("QUORVEL_HOME", old);
    }
    // Reads the file as raw bytes so tests can compare its exact text, including key order and
    // line breaks.
    QString content() const {
        QFile f(settingsFilePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    QTemporaryDir dir;
    QByteArray old;
};

TEST_F(SettingsFileTest, CreatedEmptyAndPrivateWhenMissing) {
    ASSERT_FALSE(QFileInfo::exists(settingsFilePath()));
    ASSERT_TRUE(ensureSettingsFile());
    QFileInfo info(settingsFilePath());
    EXPECT_EQ(info.size(), 0);
    // The mask keeps only group-read, other-read and other-write, and an empty result means none
    // of them is set.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A missing key reads as empty.
    const DatabaseSettings s = DatabaseSettings::load();
    EXPECT_TRUE(s.server.isEmpty() && s.user.isEmpty() && s.password.isEmpty());
}

TEST_F(SettingsFileTest, SaveWritesKeysInOrderAndKeepsValuesVerbatim) {
    ASSERT_TRUE(ensureSettingsFile());
    const DatabaseSettings written{"db.example;x", "", "p;a,s\"s' =w"};
    ASSERT_TRUE(written.save());
    // Keys come out in alphabetical order under the section header, and characters such as ; , " '
    // = stay unquoted and unescaped. An empty user still gets its own line.
    EXPECT_EQ(content(), "[WaterDB]\nIPDRESS=db.example;x\nPASSWORD=p;a,s\"s' =w\nUSERNAME=\n");
    const DatabaseSettings read = DatabaseSettings::load();
    EXPECT_EQ(read.server, written.server);
    EXPECT_EQ(read.user, "");
    EXPECT_EQ(read.password, written.password);
    EXPECT_TRUE(QFileInfo(settingsFilePath()).permissions().testFlag(QFileDevice::WriteOwner));
    EXPECT_FALSE(QFileInfo(settingsFilePath()).permissions().testFlag(QFileDevice::ReadOther));
}

TEST_F(SettingsFileTest, NamesMatchWithoutCaseAndExistingKeysAreReplacedInPlace) {
    ASSERT_TRUE(ensureSettingsFile());
    {
        QFile f(settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Lower-case section and key names, plus sections before and after the target, check that
        // lookups ignore case and that the rest of the file survives a save.
        f.write("[Other]\nipdress=elsewhere\n\n[waterdb]\nusername=old\nipdress=old-host\n\n[Tail]\nk=v\n");
    }
    const QString path = settingsFilePath();
    ProfileFile file(path);
    EXPECT_EQ(file.readString("WATERDB", "IPDRESS"), "old-host");
    EXPECT_EQ(file.readString("other", "IpDress"), "elsewhere");

    ASSERT_TRUE((DatabaseSettings{"new-host", "u", "pw"}.save()));
    // The existing keys are rewritten where they stood, with upper-case names. The missing
    // PASSWORD is added after them inside the same section, and the blank line and the [Other] and
    // [Tail] sections are left as they were.
    EXPECT_EQ(content(), "[Other]\nipdress=elsewhere\n\n[waterdb]\nUSERNAME=u\nIPDRESS=new-host\nPASSWORD=pw\n\n[Tail]\nk=v\n");
}

}  // namespace
