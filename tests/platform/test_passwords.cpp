/*
 * Tests the password helpers. Hashing gives a salted argon2id string that verifies only the
 * password it came from. A stored plain-text value matches only an identical typed value, and the
 * result tells the caller the value is plain text so it can be upgraded. Hash recognition accepts
 * argon2 encoded strings and nothing else.
 */
#include <gtest/gtest.h>

#include "quorvel/passwords.h"

using quorvel::PasswordCheck;

namespace {

TEST(Passwords, HashVerifiesOnlyTheSamePassword) {
    const QString password = QStringLiteral("水司8801");
    // value_or(QString()) turns a failed hash into an empty string, so the assertion below stops
    // the test before any comparison runs against nothing.
    const QString hash = quorvel::hashPassword(password).value_or(QString());
    ASSERT_FALSE(hash.isEmpty());
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_TRUE(quorvel::isPasswordHash(hash));
    // The encoded hash must not carry the typed text, so reading the stored value does not reveal
    // the password.
    EXPECT_FALSE(hash.contains(password));
    EXPECT_NE(quorvel::hashPassword(password).value_or(QString()), hash);  // salted

    EXPECT_EQ(quorvel::checkPassword(password, hash), PasswordCheck::Match);
    EXPECT_EQ(quorvel::checkPassword(QStringLiteral("水司8802"), hash), PasswordCheck::Mismatch);
    EXPECT_EQ(quorvel::checkPassword(QString(), hash), PasswordCheck::Mismatch);
    // Typing the stored hash itself is not the password.
    EXPECT_EQ(quorvel::checkPassword(hash, hash), PasswordCheck::Mismatch);
}

// Plain-text comparison is exact: case counts, surrounding spaces count, and an empty stored value
// matches only an empty typed one.
TEST(Passwords, PlainTextStoredValueMatchesForUpgrade) {
    const struct {
        const char* typed;
        const char* stored;
        PasswordCheck expected;
    } cases[] = {
        {"secret", "secret", PasswordCheck::MatchPlainText},
        {"secret", "Secret", PasswordCheck::Mismatch},
        {"secret ", "secret", PasswordCheck::Mismatch},  // each login trims before calling
        {"", "", PasswordCheck::MatchPlainText},
        {"x", "", PasswordCheck::Mismatch},
        {"$argon2id$", "$argon2id$", PasswordCheck::Mismatch},  // looks like a hash, is not one
    };
    // Each case prints both strings on failure, so a failing row can be found without counting.
    for (const auto& c : cases)
        EXPECT_EQ(quorvel::checkPassword(QString::fromUtf8(c.typed), QString::fromUtf8(c.stored)), c.expected)
            << c.typed << " / " << c.stored;
}

TEST(Passwords, RecognisesHashes) {
    // Another argon2 variant with explicit parameters still counts as a hash; a bare word, another
    // scheme's prefix and an empty string do not.
    EXPECT_TRUE(quorvel::isPasswordHash("$argon2i$v=19$m=32768,t=4,p=1$abc$def"));
    EXPECT_FALSE(quorvel::isPasswordHash("argon2id"));
    EXPECT_FALSE(quorvel::isPasswordHash("$2y$10$abcdefgh"));
    EXPECT_FALSE(quorvel::isPasswordHash(QString()));
}

}  // namespace
