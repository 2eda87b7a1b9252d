/*
 * Answers how long a text column is or how precise a numeric column is by reading each database's
 * catalogue once and caching it per database identity. Those sizes then limit line edits and check
 * typed text before it is stored. The checks come in two kinds: the *Problem functions return a
 * message or an empty string, and the require* functions throw a Refusal through refuse() and
 * return the parsed value only when it passes. Lengths count characters, not UTF-16 units, through
 * characterCount().
 */
#include "quorvel/fields.h"

#include <QHash>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

#include "quorvel/connection.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::fields {

namespace {

// What the catalogue says of one database; keys are "table\ncolumn" in lower case.
struct Catalogue {
    QHash<QString, int> lengths;
    QHash<QString, NumericSize> numerics;
    bool empty() const { return lengths.isEmpty() && numerics.isEmpty(); }
};

// Lower-casing both parts makes catalogue lookups case-insensitive, and the newline separator
// keeps "ab" plus "c" apart from "a" plus "bc".
QString key(const QString& table, const QString& column) { return table.toLower() + QLatin1Char('\n') + column.toLower(); }

// Every varchar size and numeric precision of one database, read from its catalogue; the embedded
// backend keeps the declared type of each column.
Catalogue readCatalogue(const QSqlDatabase& db) {
    Catalogue catalogue;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Matches declared types such as "varchar(40)" or "national character varying(10)" and
    // captures the length, here 40 or 10; the match is anchored at the start and ignores case.
    static const QRegularExpression sized(QStringLiteral("^\\s*(?:national\\s+)?(?:var)?char(?:acter)?(?:\\s+varying)?\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Captures the precision and an optional scale: "numeric(12,2)" gives 12 and 2, while
    // "decimal(8)" leaves the second group empty, which toInt() turns into a scale of 0.
    static const QRegularExpression exact(QStringLiteral("^\\s*(?:numeric|decimal)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (db.driverName() == QLatin1String("QPSQL")) {
        // A failed catalogue query returns an empty catalogue, which catalogueOf() does not cache,
        // so the next lookup reads the catalogue again.
        if (!q.exec(QStringLiteral("select table_name, column_name, character_maximum_length, numeric_precision, numeric_scale "
                                   "from information_schema.columns where table_schema = current_schema() and "
                                   "(character_maximum_length is not null or (data_type = 'numeric' and numeric_precision is not null))")))
            return catalogue;
        while (q.next()) {
            const QString k = key(q.value(0).toString(), q.value(1).toString());
            // The query only lets through rows with a character length or a numeric precision, so
            // a null length here means a numeric column.
            if (!q.value(2).isNull())
                catalogue.lengths.insert(k, q.value(2).toInt());
            else
                catalogue.numerics.insert(k, NumericSize{q.value(3).toInt(), q.value(4).toInt()});
        }
        return catalogue;
    }
    QStringList tables;
    if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) return catalogue;
    while (q.next()) tables << q.value(0).toString();
    for (const QString& table : tables) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("select name, type from pragma_table_info('%1')").arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''")))))
            continue;
        while (info.next()) {
            const QString type = info.value(1).toString();
            const QString k = key(table, info.value(0).toString());
            // Columns with any other declared type, such as integer or text, get no entry, so
            // lookups for them give 0 or an empty NumericSize.
            if (const QRegularExpressionMatch m = sized.match(type); m.hasMatch()) {
                catalogue.lengths.insert(k, m.captured(1).toInt());
            } else if (const QRegularExpressionMatch n = exact.match(type); n.hasMatch()) {
                catalogue.numerics.insert(k, NumericSize{n.captured(1).toInt(), n.captured(2).toInt()});
            }
        }
    }
    return catalogue;
}

// Identifies a database by driver, host, port and database name, so two connections to the same
// database share one cached catalogue.
QString databaseKey(const QSqlDatabase& db) {
    return db.driverName() + QLatin1Char('|') + db.hostName() + QLatin1Char(':') + QString::number(db.port()) +
           QLatin1Char('|') + db.databaseName();
}

// Dynamic property on a QLineEdit that holds its limit in characters; the mere presence of the
// property also marks that the textChanged handler is already connected.
constexpr char kLimitProperty[] = "quorvelColumnLimit";

// Never returns, which lets callers dereference a checked optional right after the refusing line.
[[noreturn]] void refuse(const QString& text) { throw Refusal(Outcome::refused(kCaption, text)); }

// Only ASCII 0 to 9 count, so other Unicode digits are rejected; an empty string does not count as
// digits.
bool plainDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

using CataloguePtr = std::shared_ptr<const Catalogue>;

// The cache lives only in this function and is locked only around lookup and insert. The catalogue
// is read outside the lock, so two threads may both read it, and the later insert replaces the
// earlier. Nothing here removes an entry once stored.
CataloguePtr catalogueOf(const QSqlDatabase& db) {
    static QMutex mutex;
    static QHash<QString, CataloguePtr> cache;
    const QString dbKey = databaseKey(db);
    {
        QMutexLocker lock(&mutex);
        if (const CataloguePtr known = cache.value(dbKey)) return known;
    }
    auto read = std::make_shared<const Catalogue>(readCatalogue(db));
    // An empty catalogue (a database being created) is not remembered.
    if (read->empty()) return read;
    QMutexLocker lock(&mutex);
    cache.insert(dbKey, read);
    return read;
}

// The inserted text ends at the cursor: what is over the limit is cut from there, as maxLength would.
void cutToLimit(QLineEdit* box) {
    // Example with a limit of 3: typing "de" at the end of "abc" gives "abcde" with the cursor at
    // 5. Here over is 2, start steps back from 5 to 3, and the box is left with "abc" and the
    // cursor at 3.
    const int limit = box->property(kLimitProperty).toInt();
    const QString text = box->text();
    qsizetype over = characterCount(text) - limit;
    // A box without the limit property reads 0 here and is left untouched.
    if (limit <= 0 || over <= 0) return;
    qsizetype end = box->cursorPosition();
    // When fewer characters lie before the cursor than must go, the cut is taken from the end of
    // the text instead.
    if (characterCount(text.left(end)) < over) end = text.size();
    qsizetype start = end;
    for (; over > 0 && start > 0; --over) {
        --start;
        // Steps back over a whole surrogate pair, so one character outside the basic plane counts
        // once and is not split.
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate()) --start;
    }
    box->setText(text.left(start) + text.mid(end));
    box->setCursorPosition(int(start));
}

// Typed text of a plain number: ASCII digits, an optional leading "-", at most one ".".
struct TypedNumber {
    bool negative = false;
    QString whole, frac;
    // Leading zeros are not significant: "0012" gives 2, while "000" and an empty whole part give
    // 0.
    int significantWhole() const {
        qsizetype zeros = 0;
        while (zeros < whole.size() && whole.at(zeros) == QLatin1Char('0')) ++zeros;
        return int(whole.size() - zeros);
    }
    Decimal value() const {
        // Leading zeros dropped so that a long run of them still parses.
        const QString digits = significantWhole() > 0 ? whole.right(significantWhole()) : QStringLiteral("0");
        return *Decimal::parse((negative ? QStringLiteral("-") : QString()) + digits +
                               (frac.isEmpty() ? QString() : QLatin1Char('.') + frac));
    }
};

// Blanks are trimmed by trimBlanks() first. "5." and ".5" are accepted, with an empty fraction or
// an empty whole part. "-", "." and "" give nullopt, as does any sign other than one leading "-"
// and any second ".".
std::optional<TypedNumber> typedNumber(const QString& text) {
    TypedNumber t;
    QString s = trimBlanks(text);
    t.negative = s.startsWith(QLatin1Char('-'));
    if (t.negative) s = s.mid(1);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    t.whole = dot < 0 ? s : s.left(dot);
    t.frac = dot < 0 ? QString() : s.mid(dot + 1);
    if (t.whole.isEmpty() && t.frac.isEmpty()) return std::nullopt;
    if ((!t.whole.isEmpty() && !plainDigits(t.whole)) || (!t.frac.isEmpty() && !plainDigits(t.frac))) return std::nullopt;
    return t;
}

// A typed amount for a numeric column of `size`: a plain number, no more places or whole digits than the
// column keeps.
Decimal requireTyped(const QString& text, const QString& label, const NumericSize& size, bool allowNegative) {
    // The checks run in this order: "abc" is refused as not a number before any size check, and
    // "-12.345" against a scale of 2 is refused for its places before its sign is looked at.
    const auto typed = typedNumber(text);
    if (!typed) refuse(notNumberText(label));
    if (typed->frac.size() > size.scale) refuse(placesText(label, size.scale));
    // Whole digits are counted without leading zeros, so "0012" passes a column with two whole
    // digits.
    if (typed->significantWhole() > size.wholeDigits()) refuse(wholeDigitsText(label, size.wholeDigits()));
    const Decimal value = typed->value();
    if (!allowNegative && value.isNegative()) refuse(negativeText(label));
    return value;
}

}  // namespace

// Gives 0 when the catalogue does not know the column; lengthProblem() treats 0 as no limit.
int columnLength(const QSqlDatabase& db, const QString& table, const QString& column) {
    return catalogueOf(db)->lengths.value(key(table, column), 0);
}

int columnLength(Connection& connection, const QString& table, const QString& column) {
    // A closed connection gives 0 without touching the catalogue.
    return connection.isOpen() ? columnLength(connection.database(), table, column) : 0;
}

int columnLength(Step& step, const QString& table, const QString& column) {
    return columnLength(step.database(), table, column);
}

NumericSize columnNumeric(const QSqlDatabase& db, const QString& table, const QString& column) {
    // Unknown columns give a default NumericSize, which callers test with known() before using it.
    return catalogueOf(db)->numerics.value(key(table, column));
}

NumericSize columnNumeric(Connection& connection, const QString& table, const QString& column) {
    return connection.isOpen() ? columnNumeric(connection.database(), table, column) : NumericSize{};
}

NumericSize columnNumeric(Step& step, const QString& table, const QString& column) {
    return columnNumeric(step.database(), table, column);
}

// Counts code points by subtracting one for each high surrogate followed directly by a low one.
// For example, "a" plus one character outside the basic plane is three UTF-16 units but two
// characters. A lone surrogate counts as one character.
qsizetype characterCount(const QString& text) {
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) ++pairs;
    return text.size() - pairs;
}

void limitToColumn(QLineEdit* box, Connection& connection, const QString& table, const QString& column) {
    limitLength(box, columnLength(connection, table, column));
}

void limitLength(QLineEdit* box, int size) {
    // A null box or a size of 0 or less leaves any earlier limit as it was.
    if (!box || size <= 0) return;
    const bool watched = box->property(kLimitProperty).isValid();
    box->setProperty(kLimitProperty, size);
    // Room for every character to lie outside the basic plane; the count itself is in characters.
    box->setMaxLength(2 * size);
    // The handler is connected only the first time the box is limited; a later call changes only
    // the property.
    if (!watched) QObject::connect(box, &QLineEdit::textChanged, box, [box] { cutToLimit(box); });
    // Text already in the box is cut at once, not only on the next edit.
    cutToLimit(box);
}

// Gives 0 for a null box or for one that was never limited.
int boxLimit(const QLineEdit* box) { return box ? box->property(kLimitProperty).toInt() : 0; }

QString tooLongText(const QString& label, int max) { return QStringLiteral("%1最多只能输入%2个字符！").arg(label).arg(max); }
QString notWholeText(const QString& label) { return QStringLiteral("%1必须是整数！").arg(label); }
QString notNumberText(const QString& label) { return QStringLiteral("%1必须是数字！").arg(label); }
QString negativeText(const QString& label) { return QStringLiteral("%1不能小于0！").arg(label); }
QString placesText(const QString& label, int places) {
    // When no places are allowed, the message is the not-whole one.
    return places == 0 ? notWholeText(label) : QStringLiteral("%1最多只能有%2位小数！").arg(label).arg(places);
}
QString rangeText(const QString& label, qlonglong low, qlonglong high) {
    return QStringLiteral("%1必须是%2到%3之间的整数！").arg(label).arg(low).arg(high);
}
QString wholeDigitsText(const QString& label, int digits) {
    return QStringLiteral("%1最多只能有%2位整数！").arg(label).arg(digits);
}
QString notDateText(const QString& label) { return QStringLiteral("%1不是正确的日期！").arg(label); }

std::optional<qlonglong> strictWhole(const QString& text) {
    QString s = trimBlanks(text);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative) s = s.mid(1);
    // At most 18 digits are allowed, so the value always fits a qlonglong. A bare "-" or blank
    // text gives nullopt, and so does "+5".
    if (!plainDigits(s) || s.size() > 18) return std::nullopt;
    const qlonglong value = s.toLongLong();
    return negative ? -value : value;
}

std::optional<Decimal> strictDecimal(const QString& text, int maxPlaces) {
    // numeric(19, x) holds 17 whole digits at most.
    const auto typed = typedNumber(text);
    // Unlike requireTyped(), the whole-digit count here includes leading zeros; maxPlaces bounds
    // the fraction.
    if (!typed || typed->whole.size() > 17 || typed->frac.size() > maxPlaces) return std::nullopt;
    return typed->value();
}

std::optional<QDate> strictDate(const QString& text) {
    // Only the shape is checked here: four digits for the year and one or two digits each for
    // month and day. parseDateText() then decides whether the date is valid.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    const QString s = trimBlanks(text);
    if (!shape.match(s).hasMatch()) return std::nullopt;
    const QDate date = parseDateText(s);
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString lengthProblem(Step& step, const QString& table, const QString& column, const QString& value,
                      const QString& label) {
    const int size = columnLength(step, table, column);
    // An empty result means the value fits or the column has no known length.
    return size > 0 && characterCount(value) > size ? tooLongText(label, size) : QString();
}

QString lengthProblem(Connection& connection, const QString& table, const QString& column, const QString& value,
                      const QString& label) {
    const int size = columnLength(connection, table, column);
    return size > 0 && characterCount(value) > size ? tooLongText(label, size) : QString();
}

void requireFits(Step& step, const QString& table, const QString& column, const QString& value, const QString& label) {
    const QString problem = lengthProblem(step, table, column, value, label);
    if (!problem.isEmpty()) refuse(problem);
}

qlonglong requireWhole(const QString& text, const QString& label, qlonglong low, qlonglong high) {
    const auto value = strictWhole(text);
    if (!value) refuse(notWholeText(label));
    // The range is inclusive at both ends.
    if (*value < low || *value > high) refuse(rangeText(label, low, high));
    return *value;
}

Decimal requireAmount(const QString& text, const QString& label, int places, bool allowNegative) {
    return requireTyped(text, label, moneySize(places), allowNegative);
}

Decimal requireAmount(Step& step, const QString& table, const QString& column, const QString& text,
                      const QString& label, bool allowNegative) {
    const NumericSize size = columnNumeric(step, table, column);
    // A column without a known size is checked as an amount with 2 places, through moneySize().
    if (!size.known()) return requireAmount(text, label, 2, allowNegative);
    return requireTyped(text, label, size, allowNegative);
}

NumericSize heldSize(Step& step, const QString& table, const QString& column) {
    const NumericSize size = columnNumeric(step, table, column);
    // Uses the same fallback as requireAmount(): an unknown column is taken as a money size with 2
    // places.
    return size.known() ? size : moneySize(2);
}

void requireHeld(Step& step, const QString& table, const QString& column, const Decimal& value, const QString& label) {
    const int digits = heldSize(step, table, column).wholeDigits();
    // The value is checked through its text form, so only its whole digits, without leading zeros,
    // are compared; its places are not checked.
    if (typedNumber(value.toString())->significantWhole() > digits) refuse(wholeDigitsText(label, digits));
}

qlonglong requireCount(Step& step, const QString& table, const QString& column, const QString& text,
                       const QString& label) {
    const auto typed = typedNumber(text);
    // Any "." is refused, even in "5.", whose fraction is empty.
    if (!typed || !typed->frac.isEmpty() || text.contains(QLatin1Char('.'))) refuse(notWholeText(label));
    // "-0" passes and gives 0; any other negative count is refused.
    if (typed->negative && typed->significantWhole() > 0) refuse(negativeText(label));
    const NumericSize size = columnNumeric(step, table, column);
    // A column of unknown size falls back to kExactWholeDigits.
    const int digits = size.known() ? size.wholeDigits() : kExactWholeDigits;
    if (typed->significantWhole() > digits) refuse(wholeDigitsText(label, digits));
    return typed->value().toLongLong();
}

QString digitsProblem(Connection& connection, const QString& table, const QString& column, qlonglong value,
                      const QString& label) {
    const NumericSize size = columnNumeric(connection, table, column);
    // Digits are counted from the number's text without its sign, so 0 counts as one digit and
    // -123 as three; an unknown column never reports a problem.
    const QString digits = QString::number(value).remove(QLatin1Char('-'));
    return size.known() && digits.size() > size.wholeDigits() ? wholeDigitsText(label, size.wholeDigits()) : QString();
}

QDate requireDate(const QString& text, const QString& label) {
    const auto date = strictDate(text);
    if (!date) refuse(notDateText(label));
    return *date;
}

// Five digits give "99999"; zero or fewer give an empty string.
QString largestReading(int digits) { return digits > 0 ? QString(digits, QLatin1Char('9')) : QString(); }

QString initialReadingProblem(qlonglong initial, const QString& largest) {
    bool ok = false;
    const qlonglong limit = largest.toLongLong(&ok);
    // An empty or unparsable largest, including a run of nines too long for a qlonglong, sets no
    // bound and gives no message.
    if (!ok || initial <= limit) return {};
    return QStringLiteral("初始示数不能大于水表的最大示数%1！").arg(largest);
}

QString materialNameProblem(const QString& name, const QString& label) {
    QStringList found;
    // Each mark present is listed once, in this order, so "a(b)" names both parentheses.
    for (const QChar mark : QStringLiteral("()*=#"))
        if (name.contains(mark)) found << QStringLiteral("“%1”").arg(mark);
    if (found.isEmpty()) return {};
    return QStringLiteral("%1不能含有字符%2，请重新输入！").arg(label, found.join(QStringLiteral("、")));
}

}  // namespace quorvel::fields
