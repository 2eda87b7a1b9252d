/*
 * Turns the row of T_滞纳设置 into a setting and computes the late-fee factor, the fee and the billed
 * amounts. There are two read paths: a Step's prepared lookup or a plain query on a Connection.
 * Both feed one row into settingFromRow. The factor overloads all reduce to the date-and-rate
 * version.
 */
#include "late_fee.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::finance {

namespace {

const QString kSettingSql = QStringLiteral("select 收取与否, 收取标准, 收取日期 from T_滞纳设置");

std::optional<LateFeeSetting> settingFromRow(const QSqlRecord& row, QString* error)
{
    LateFeeSetting setting;
    if (row.isEmpty())
        return setting;
    // The switch is compared as text: "1" exactly (a smallint column reads back as 1).
    if (row.value(0).isNull() || row.value(0).toString() != QLatin1String("1"))
        return setting;
    setting.on = true;
    setting.rate = Decimal::fromVariant(row.value(1), 6);
    const QString startText = trimBlanks(row.value(2).toString());
    // The rate and the date are read only once the switch is on, so a bad date in a switched-off
    // row is never reported.
    setting.start = parseDateText(startText);
    if (!setting.start.isValid()) {
        if (error)
            *error = QStringLiteral("'%1' is not a valid date").arg(startText);
        return std::nullopt;
    }
    return setting;
}

}  // namespace

Decimal lateFeeFactor(const QDate& start, const QDate& today, const Decimal& rate)
{
    if (!start.isValid() || !today.isValid())
        return Decimal();
    // Example: 30 days from start to today at rate 0.001 gives 0.030; a start 5 days ahead gives
    // -5 times the rate, which comes back as 0.
    const Decimal factor = Decimal(start.daysTo(today)) * rate;
    return factor.isNegative() ? Decimal() : factor;
}

Decimal lateFeeFactor(const LateFeeSetting& setting, const QDate& today)
{
    return lateFeeFactor(setting, setting.start, today);
}

Decimal lateFeeFactor(const LateFeeSetting& setting, const QDate& since, const QDate& today)
{
    if (!setting.on)
        return Decimal();
    return lateFeeFactor(since, today, setting.rate);
}

std::optional<LateFeeSetting> readLateFeeSetting(Step& step, QString* error)
{
    // Kept prepared: settlement reads it once a master meter.
    return settingFromRow(step.lookup(kSettingSql, {}), error);
}

std::optional<LateFeeSetting> readLateFeeSetting(Connection& connection, QString* error)
{
    QSqlQuery row = connection.exec(kSettingSql);
    // Only the first row of the result is used; an empty result becomes an empty record and so an
    // off setting.
    return settingFromRow(row.next() ? row.record() : QSqlRecord(), error);
}

std::optional<Decimal> readLateFeeFactor(Step& step, const QDate& today, QString* error)
{
    const auto setting = readLateFeeSetting(step, error);
    if (!setting)
        return std::nullopt;
    return lateFeeFactor(*setting, today);
}

std::optional<Decimal> readLateFeeFactor(Connection& connection, const QDate& today, QString* error)
{
    const auto setting = readLateFeeSetting(connection, error);
    if (!setting)
        return std::nullopt;
    return lateFeeFactor(*setting, today);
}

std::optional<Decimal> readLateFeeFactorSince(Step& step, const QDate& since, const QDate& today, QString* error)
{
    const auto setting = readLateFeeSetting(step, error);
    if (!setting)
        return std::nullopt;
    return lateFeeFactor(*setting, since, today);
}

Decimal lateFee(const Decimal& sum, const Decimal& factor, bool limits)
{
    // A zero fee is still rounded to two places, like the other results.
    if (sum <= Decimal() || factor.isZero())
        return Decimal().rounded(2);
    Decimal fee = (sum * factor).rounded(2);
    // Example: sum 1.50 and factor 0.01 give 0.02, which is raised to 1.00 and then cut to half
    // the sum, 0.75.
    if (limits) {
        if (fee < Decimal(1))
            fee = Decimal(1).rounded(2);
        const Decimal half = sum / Decimal(2);
        if (fee > half)
            fee = half.rounded(2);
    }
    return fee;
}

BillAmounts billAmounts(const Decimal& sum, const Decimal& fee)
{
    BillAmounts amounts;
    amounts.periodAmount = (sum + fee).rounded(2);
    // Example: sum 100.37 and fee 1.20 give 101.57, an invoice of 102 and -0.43 carried.
    amounts.invoiceAmount = amounts.periodAmount.rounded(0);
    amounts.carried = (amounts.periodAmount - amounts.invoiceAmount).rounded(2);
    return amounts;
}

}  // namespace quorvel::finance
