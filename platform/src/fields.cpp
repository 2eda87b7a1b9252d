#include "quorvel/fields.h"

#include <QHash>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::fields {

namespace {

using Sizes = QHash<QString, int>;  // "table\ncolumn" (lower case) → size

QString key(const QString& table, const QString& column) { return table.toLower() + QLatin1Char('\n') + column.toLower(); }

// Every varchar size of one database, read from its catalogue.
Sizes readSizes(const QSqlDatabase& db) {
    Sizes sizes;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    static const QRegularExpression sized(QStringLiteral("^\\s*(?:national\\s+)?(?:var)?char(?:acter)?(?:\\s+varying)?\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (db.driverName() == QLatin1String("QPSQL")) {
        if (!q.exec(QStringLiteral("select table_name, column_name, character_maximum_length from information_schema.columns "
                                   "where table_schema = current_schema() and character_maximum_length is not null")))
            return sizes;
        while (q.next()) sizes.insert(key(q.value(0).toString(), q.value(1).toString()), q.value(2).toInt());
        return sizes;
    }
    QStringList tables;
    if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) return sizes;
    while (q.next()) tables << q.value(0).toString();
    for (const QString& table : tables) {
        QSqlQuery info(db);
        if (!info.exec(QStringLiteral("select name, type from pragma_table_info('%1')").arg(QString(table).replace(QLatin1Char('\''), QStringLiteral("''")))))
            continue;
        while (info.next()) {
            const QRegularExpressionMatch m = sized.match(info.value(1).toString());
            if (m.hasMatch()) sizes.insert(key(table, info.value(0).toString()), m.captured(1).toInt());
        }
    }
    return sizes;
}

QString databaseKey(const QSqlDatabase& db) {
    return db.driverName() + QLatin1Char('|') + db.hostName() + QLatin1Char(':') + QString::number(db.port()) +
           QLatin1Char('|') + db.databaseName();
}

[[noreturn]] void refuse(const QString& text) { throw Refusal(Outcome::refused(kCaption, text)); }

bool plainDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

int columnLength(const QSqlDatabase& db, const QString& table, const QString& column) {
    static QMutex mutex;
    static QHash<QString, Sizes> cache;
    const QString dbKey = databaseKey(db);
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(dbKey);
        if (it != cache.constEnd()) return it->value(key(table, column), 0);
    }
    const Sizes sizes = readSizes(db);
    QMutexLocker lock(&mutex);
    // An empty catalogue (a database being created) is not remembered.
    if (!sizes.isEmpty()) cache.insert(dbKey, sizes);
    return sizes.value(key(table, column), 0);
}

int columnLength(Connection& connection, const QString& table, const QString& column) {
    return connection.isOpen() ? columnLength(connection.database(), table, column) : 0;
}

int columnLength(Step& step, const QString& table, const QString& column) {
    return columnLength(step.database(), table, column);
}

void limitToColumn(QLineEdit* box, Connection& connection, const QString& table, const QString& column) {
    const int size = columnLength(connection, table, column);
    if (box && size > 0) box->setMaxLength(size);
}

QString tooLongText(const QString& label, int max) { return QStringLiteral("%1最多只能输入%2个字符！").arg(label).arg(max); }
QString notWholeText(const QString& label) { return QStringLiteral("%1必须是整数！").arg(label); }
QString notNumberText(const QString& label) { return QStringLiteral("%1必须是数字！").arg(label); }
QString negativeText(const QString& label) { return QStringLiteral("%1不能小于0！").arg(label); }
QString placesText(const QString& label, int places) {
    return places == 0 ? notWholeText(label) : QStringLiteral("%1最多只能有%2位小数！").arg(label).arg(places);
}
QString rangeText(const QString& label, qlonglong low, qlonglong high) {
    return QStringLiteral("%1必须是%2到%3之间的整数！").arg(label).arg(low).arg(high);
}
QString notDateText(const QString& label) { return QStringLiteral("%1不是正确的日期！").arg(label); }

std::optional<qlonglong> strictWhole(const QString& text) {
    QString s = trimBlanks(text);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative) s = s.mid(1);
    if (!plainDigits(s) || s.size() > 18) return std::nullopt;
    const qlonglong value = s.toLongLong();
    return negative ? -value : value;
}

std::optional<Decimal> strictDecimal(const QString& text, int maxPlaces) {
    QString s = trimBlanks(text);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative) s = s.mid(1);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    if ((!whole.isEmpty() && !plainDigits(whole)) || (!frac.isEmpty() && !plainDigits(frac))) return std::nullopt;
    // numeric(19, x) holds 17 whole digits at most.
    if (whole.size() > 17 || frac.size() > maxPlaces) return std::nullopt;
    auto value = Decimal::parse((negative ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole) +
                                (frac.isEmpty() ? QString() : QLatin1Char('.') + frac));
    return value;
}

std::optional<QDate> strictDate(const QString& text) {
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
    return size > 0 && value.size() > size ? tooLongText(label, size) : QString();
}

QString lengthProblem(Connection& connection, const QString& table, const QString& column, const QString& value,
                      const QString& label) {
    const int size = columnLength(connection, table, column);
    return size > 0 && value.size() > size ? tooLongText(label, size) : QString();
}

void requireFits(Step& step, const QString& table, const QString& column, const QString& value, const QString& label) {
    const QString problem = lengthProblem(step, table, column, value, label);
    if (!problem.isEmpty()) refuse(problem);
}

qlonglong requireWhole(const QString& text, const QString& label, qlonglong low, qlonglong high) {
    const auto value = strictWhole(text);
    if (!value) refuse(notWholeText(label));
    if (*value < low || *value > high) refuse(rangeText(label, low, high));
    return *value;
}

Decimal requireAmount(const QString& text, const QString& label, int places, bool allowNegative) {
    if (!strictDecimal(text, Decimal::kMaxScale)) refuse(notNumberText(label));
    const auto value = strictDecimal(text, places);
    if (!value) refuse(placesText(label, places));
    if (!allowNegative && value->isNegative()) refuse(negativeText(label));
    return *value;
}

QDate requireDate(const QString& text, const QString& label) {
    const auto date = strictDate(text);
    if (!date) refuse(notDateText(label));
    return *date;
}

}  // namespace quorvel::fields
