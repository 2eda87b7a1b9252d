#include "datb_common.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel::datb {

Notice info(const QString& caption, const QString& text) { return {caption, text, MsgIcon::Information}; }

Notice plain(const QString& caption, const QString& text) { return {caption, text, MsgIcon::None}; }

Result refusal(const Notice& notice) {
    Result r;
    r.refuse(notice);
    return r;
}

Result runUnit(Connection& connection, const std::function<void(Step&, Result&)>& body) {
    Result result;
    QString error;
    Result inside;
    if (connection.runStep([&](Step& step) { body(step, inside); }, &error)) {
        result = inside;
        result.done = !inside.refused;
    } else {
        result.error = error.isEmpty() ? QStringLiteral("数据库操作失败") : error;
    }
    return result;
}

bool exists(Connection& connection, const QString& sql, const QVariantList& params) {
    QSqlQuery q = connection.exec(sql, params);
    return q.next();
}

QVariant numberValue(const QString& text, const QString& column, int scale) {
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value) throw DbError(QStringLiteral("列[%1]不能接受数值[%2]").arg(column, text));
    return scale < 0 ? value->toString() : value->toString(scale);
}

QVariant optionalNumberValue(const QString& text, const QString& column, int scale) {
    if (text.isEmpty()) return QVariant();
    return numberValue(text, column, scale);
}

QStringList staffWithRight(Connection& connection, const QString& rightColumn) {
    // The column name comes from the code, never from input.
    QSqlQuery q = connection.exec(QStringLiteral("select 职工姓名 from A_职工信息 where %1 = 1 order by id").arg(rightColumn));
    QStringList names;
    while (q.next()) names << trimBlanks(q.value(0).toString());
    return names;
}

QStringList columnValues(Connection& connection, const QString& sql, const QString& column) {
    QSqlQuery q = connection.exec(sql);
    QStringList values;
    const int index = q.record().indexOf(column);
    while (q.next()) values << q.value(index < 0 ? 0 : index).toString();
    return values;
}

}  // namespace quorvel::datb
