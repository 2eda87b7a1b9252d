#include "quorvel/passwords.h"

#include <sodium.h>

namespace quorvel {

namespace {

bool sodiumReady() {
    // sodium_init is safe to call again, but once is enough; a failure leaves hashing unavailable.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QString hashPassword(const QString& password) {
    if (!sodiumReady()) return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

PasswordCheck checkPassword(const QString& typed, const QString& stored) {
    if (isPasswordHash(stored)) {
        if (!sodiumReady()) return PasswordCheck::Mismatch;
        const QByteArray hash = stored.toLatin1();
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

}  // namespace quorvel
