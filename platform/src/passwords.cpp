/*
 * Hashes passwords into libsodium's Argon2id string format, checks a typed password against a
 * stored value that is either such a hash or plain text, and upgrades a plain-text stored password
 * to a hash in the database. sodiumReady initialises libsodium once, and every path that hashes or
 * verifies checks it first. failPasswordHashes sets a shared atomic flag that makes hashPassword
 * report failure. A caller that gets MatchPlainText from checkPassword can then call
 * replacePlainPassword to store the new hash.
 */
#include "quorvel/passwords.h"

#include <sodium.h>

#include <atomic>

#include "quorvel/connection.h"
#include "quorvel/messages.h"

namespace quorvel {

namespace {

// The function-local static runs sodium_init once, on first use, and is thread-safe by the C++
// rules for static initialisation.
bool sodiumReady() {
    // sodium_init is safe to call again, but once is enough; a failure leaves hashing unavailable.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// When set, only hashPassword fails; checkPassword still verifies existing hashes.
std::atomic<bool> hashesFail{false};

}  // namespace

void failPasswordHashes(bool failing) { hashesFail = failing; }

std::optional<QString> hashPassword(const QString& password) {
    if (hashesFail || !sodiumReady()) return std::nullopt;
    const QByteArray utf8 = password.toUtf8();
    // The encoded hash is NUL-terminated ASCII, so fromLatin1 below reads it unchanged.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) {
    // Any other stored value, including an empty one, is treated as plain text by checkPassword.
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

PasswordCheck checkPassword(const QString& typed, const QString& stored) {
    if (isPasswordHash(stored)) {
        if (!sodiumReady()) return PasswordCheck::Mismatch;
        const QByteArray hash = stored.toLatin1();
        // A value this long cannot fit libsodium's NUL-terminated hash buffer, so it is rejected
        // before verification.
        if (hash.size() >= crypto_pwhash_STRBYTES) return PasswordCheck::Mismatch;
        const QByteArray utf8 = typed.toUtf8();
        return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                        static_cast<unsigned long long>(utf8.size())) == 0
                   ? PasswordCheck::Match
                   : PasswordCheck::Mismatch;
    }
    // Passwords brought over from the old system are plain text until the first successful login.
    return typed == stored ? PasswordCheck::MatchPlainText : PasswordCheck::Mismatch;
}

std::optional<QString> replacePlainPassword(Connection& connection, const QVariant& id, const QString& stored,
                                            const QString& typed) {
    // With no usable id there is no row to update, and no hash is attempted.
    if (!id.isValid() || id.isNull()) return std::nullopt;
    const std::optional<QString> hash = hashPassword(typed);
    if (!hash) {
        // The login stands: the password was checked; only its hash waits for a later login.
        Messages::info(QStringLiteral("提示"), QStringLiteral("密码无法加密，原密码没有改变，下次登录时再加密!"));
        return std::nullopt;
    }
    int rows = 0;
    const bool ran = connection.runStep([&](Step& step) {
        // The extra condition on the old plain value means a row already changed by another login
        // is left alone, so zero rows change.
        step.exec(QStringLiteral("update A_职工信息 set 操作密码 = ? where id = ? and 操作密码 = ?"), {*hash, id, stored});
        rows = step.rowsAffected();
    });
    // The hash comes back only if the step ran and at least one row changed.
    return ran && rows > 0 ? hash : std::nullopt;
}

}  // namespace quorvel
