#pragma once
// The late-fee factor and the late fee of one bill, shared by finance and the counter program.
//
// The factor is the number of calendar days from the start date to the settlement date times the rate
// of T_滞纳设置. A negative factor (start still ahead) counts as 0, and so does a switched-off or missing
// setting.
#include <QDate>
#include <QString>
#include <optional>

#include "quorvel/decimal.h"

namespace quorvel {
class Connection;
class Step;
}  // namespace quorvel

namespace quorvel::finance {

// The one row of T_滞纳设置 as the factor needs it.
struct LateFeeSetting {
    bool on = false;   // 收取与否 reads "1"
    Decimal rate;      // 收取标准
    QDate start;       // 收取日期
};

// Days from `start` to `today` times `rate`; never negative.
Decimal lateFeeFactor(const QDate& start, const QDate& today, const Decimal& rate);

// The factor for `today`; never negative.
Decimal lateFeeFactor(const LateFeeSetting& setting, const QDate& today);
// The factor of a bill whose late fee runs from `since` (an earlier plan's bill, from its row of the
// unpaid list) rather than from the setting's 收取日期: the setting's switch and rate all the same.
Decimal lateFeeFactor(const LateFeeSetting& setting, const QDate& since, const QDate& today);

// Reads T_滞纳设置. When the switch is on and 收取日期 is not a date, returns nothing and puts the
// conversion error into `error`. No row reads as switched off.
std::optional<LateFeeSetting> readLateFeeSetting(Step& step, QString* error);
std::optional<LateFeeSetting> readLateFeeSetting(Connection& connection, QString* error);

// Reads the setting and returns the factor for `today` (nothing when the setting does not
// read; `error` says why).
std::optional<Decimal> readLateFeeFactor(Step& step, const QDate& today, QString* error = nullptr);
std::optional<Decimal> readLateFeeFactor(Connection& connection, const QDate& today, QString* error = nullptr);
// The same for a bill whose late fee runs from `since`.
std::optional<Decimal> readLateFeeFactorSince(Step& step, const QDate& since, const QDate& today,
                                              QString* error = nullptr);

// The late fee of a bill whose charge items and arrears add up to `sum`, stored to two places.
// A sum of 0 or less and a factor of 0 give 0. With `limits` the fee is raised to 1 and then cut to
// half the sum (in that order, so a sum below 2 ends at half the sum).
Decimal lateFee(const Decimal& sum, const Decimal& factor, bool limits);

// The amounts that follow from a bill's sum and late fee: the period amount, the invoiced amount in
// whole units (half away from zero) and the remainder carried as arrears (-0.50 to +0.50).
struct BillAmounts {
    Decimal periodAmount;    // 本期金额
    Decimal invoiceAmount;   // 开票金额
    Decimal carried;         // 累积欠费
};
BillAmounts billAmounts(const Decimal& sum, const Decimal& fee);

}  // namespace quorvel::finance
