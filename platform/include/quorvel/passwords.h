#pragma once
#include <QString>

#include "quorvel/export.h"

namespace quorvel {

// Employee passwords are stored as libsodium argon2id hash strings.
QUORVEL_API QString hashPassword(const QString& password);
QUORVEL_API bool isPasswordHash(const QString& stored);

enum class PasswordCheck {
    Mismatch,
    Match,
    MatchPlainText,  // matched a stored plain-text password: the caller replaces it by its hash
};
// `typed` and `stored` are compared as given; each login applies its own trim rules before calling.
QUORVEL_API PasswordCheck checkPassword(const QString& typed, const QString& stored);

}  // namespace quorvel
