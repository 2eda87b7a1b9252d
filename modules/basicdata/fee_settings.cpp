#include "fee_settings.h"

#include <QSqlQuery>

#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::datb {

namespace {

// A number read back as the text the user typed it in: exact, without trailing zeros.
QString numberText(const QVariant& value) {
    if (value.isNull()) return {};
    return Decimal::fromVariant(value, 6).toString();
}

}  // namespace

LateFeeSetting readLateFee(Connection& connection) {
    QSqlQuery q = connection.exec(QStringLiteral("select 收取标准, 收取日期, 收取与否 from T_滞纳设置"));
    LateFeeSetting s;
    if (q.next()) {
        s.rate = numberText(q.value(0));
        s.startDate = q.value(1).toString();
        s.charged = q.value(2).toString() != QStringLiteral("0");
    }
    return s;
}

Result saveLateFee(Connection& connection, const LateFeeSetting& s) {
    return runUnit(connection, [&](Step& step, Result& result) {
        step.exec(QStringLiteral("update T_滞纳设置 set 收取标准 = ?, 收取日期 = ?, 收取与否 = ?"),
                  {numberValue(step, QStringLiteral("T_滞纳设置"), QStringLiteral("收取标准"), s.rate, QStringLiteral("滞纳金标准")),
                   dateText(fields::requireDate(s.startDate, QStringLiteral("开始收取时间"))), s.charged ? 1 : 0});
        result.rows = step.rowsAffected();
    });
}

QString readOpeningFee(Connection& connection) {
    QSqlQuery q = connection.exec(QStringLiteral("select 开户费用 from T_开户费用"));
    return q.next() ? numberText(q.value(0)) : QString();
}

Result saveOpeningFee(Connection& connection, const QString& fee) {
    return runUnit(connection, [&](Step& step, Result& result) {
        step.exec(QStringLiteral("update T_开户费用 set 开户费用 = ?"), {numberValue(step, QStringLiteral("T_开户费用"), QStringLiteral("开户费用"), fee, QStringLiteral("开户费用"))});
        result.rows = step.rowsAffected();
    });
}

Result changeMinimumQuantity(Connection& connection, const QString& oldValue, const QString& newValue) {
    if (oldValue.isEmpty() || newValue.isEmpty())
        return refusal(info(QStringLiteral("提示"), QStringLiteral("输入原最小需量或者新最小需量！")));
    return runUnit(connection, [&](Step& step, Result& result) {
        step.exec(QStringLiteral("update G_抄表信息 set 最小需量 = ? where 最小需量 = ?"),
                  {countValue(step, QStringLiteral("G_抄表信息"), QStringLiteral("最小需量"), newValue, QStringLiteral("新最小需量")),
                   countValue(step, QStringLiteral("G_抄表信息"), QStringLiteral("最小需量"), oldValue, QStringLiteral("原最小需量"))});
        result.rows = step.rowsAffected();
    });
}

}  // namespace quorvel::datb
