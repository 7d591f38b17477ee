/*
 * Turns the shipped scrambled text into the passphrase with a character pair swap, and turns any
 * passphrase into SQLCipher's raw key form by PBKDF2 over SHA-1 with a fixed salt. Derived keys
 * are cached in a process-wide map behind a mutex, so every later connection gets the same bytes
 * without deriving again.
 */
#include "DatabaseKey.h"

#include <QHash>
#include <QMutex>
#include <QPasswordDigestor>

namespace {

// Each pair swaps two characters; together the pairs cover every digit and lower-case letter once.
constexpr const char* SwappedPairs[] = {"07", "1m", "2q", "3f", "4z", "5a", "6t", "8h", "9c",
                                        "bx", "dk", "ej", "gs", "ir", "lw", "nu", "oy", "pv"};

constexpr const char* StoredScrambledKey = "h7bkq3nu0zexpa";

// A fixed salt keeps the derived key the same for the same passphrase in both programs.
constexpr const char* KeyDerivationSalt = "quillmere.jijindata";
constexpr int KeyDerivationRounds = 64000;
constexpr int RawKeyBytes = 32;

// Each character sits in one pair at most, so the first match decides; characters in no pair come
// back unchanged.
char32_t swapped(char32_t c)
{
    for (const char* pair : SwappedPairs) {
        if (c == char32_t(pair[0]))
            return char32_t(pair[1]);
        if (c == char32_t(pair[1]))
            return char32_t(pair[0]);
    }
    return c;
}

} // namespace

QString unscrambleKey(const QString& scrambled)
{
    QList<uint> codes = scrambled.toLower().toUcs4();
    for (uint& c : codes)
        c = uint(swapped(char32_t(c)));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}

QString defaultDatabaseKey()
{
    return unscrambleKey(QString::fromLatin1(StoredScrambledKey));
}

QByteArray rawDatabaseKey(const QString& passphrase)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> derived;
    QMutexLocker locker(&mutex);
    auto found = derived.constFind(passphrase);
    if (found != derived.constEnd())
        return *found;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, passphrase.toUtf8(),
                                                              KeyDerivationSalt, KeyDerivationRounds, RawKeyBytes);
    // The hex digest wrapped in x'...' is SQLCipher's form for a raw key, which skips its own key
    // derivation.
    const QByteArray raw = "x'" + key.toHex() + "'";
    derived.insert(passphrase, raw);
    return raw;
}
