#pragma once
#include <QString>
#include <QVariant>
#include <optional>

#include "quorvel/export.h"

namespace quorvel {

class Connection;

// Employee passwords are stored as libsodium argon2id hash strings. Nothing when the hash cannot be made
// (libsodium unusable, the process out of memory): the caller stores nothing then and says so in words.
[[nodiscard]] QUORVEL_API std::optional<QString> hashPassword(const QString& password);
QUORVEL_API bool isPasswordHash(const QString& stored);

// What a step that stores a new password says when its hash cannot be made (the stored one stays).
inline constexpr const char* kPasswordNotHashed = "新密码无法加密，密码没有修改，请稍后再试!";

// Tests: while set, every hash fails as it does when the process is out of memory.
QUORVEL_API void failPasswordHashes(bool failing);
struct PasswordHashesFail {
    PasswordHashesFail() { failPasswordHashes(true); }
    ~PasswordHashesFail() { failPasswordHashes(false); }
    PasswordHashesFail(const PasswordHashesFail&) = delete;
    PasswordHashesFail& operator=(const PasswordHashesFail&) = delete;
};

enum class PasswordCheck {
    Mismatch,
    Match,
    MatchPlainText,  // matched a stored plain-text password: the caller replaces it by its hash
};
// `typed` and `stored` are compared as given; each login applies its own trim rules before calling.
QUORVEL_API PasswordCheck checkPassword(const QString& typed, const QString& stored);

// After a login matched the plain-text password `stored` of employee row `id`: stores the hash of `typed` in
// its place, unless another desk changed the password meanwhile. When the hash cannot be made the plain text
// stays and the user is told; a failed statement keeps it silently, and the next login tries again. Returns
// the hash stored, if any.
QUORVEL_API std::optional<QString> replacePlainPassword(Connection& connection, const QVariant& id,
                                                        const QString& stored, const QString& typed);

}  // namespace quorvel
