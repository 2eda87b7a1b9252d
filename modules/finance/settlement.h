#pragma once
// Settlement of a plan's charges per master meter, re-settlement of one customer and of late fees.
//
// S below is the bill's sum: 抄表水费 + 贴补水费 + 容量水费 + 水资源费 + 最小需量 + 排污水费 + 上期欠费 (NULL when
// any item is NULL, which leaves the late fee and the amounts NULL too).
#include <QDate>
#include <QString>
#include <optional>

#include "plan_tables.h"
#include <QStringList>
#include <QVariantList>

#include "quorvel/outcome.h"

namespace quorvel {
class Connection;
class Dialect;
class Decimal;
class Step;
}

namespace quorvel::finance {

// The unfinished plans, by name.
QStringList unfinishedPlans(Connection& connection);

struct PlanChoice {
    QString lockList;     // trimmed 结算加锁 (empty when the plan row or the list is missing)
    QStringList masters;  // splitRange(抄表范围)
};
PlanChoice readPlanChoice(Connection& connection, const QString& plan);

// Refusals of a settlement step on a plan another desk deleted or submitted since the window listed it.
QString goneSettlementPlanText(const QString& plan);
QString finishedSettlementPlanText(const QString& plan);

// 结算出票: the minimum rule, the late fee, the amounts, today's date and "未分配" on the master meter's
// read rows not yet "已打印", and the master meter appended to 结算加锁 — one transaction. An unread row
// whose meter a survey waiting for its archive holds is left unbilled; any other unread row refuses. A
// master meter settled already settles the rows read since and still unsettled, and says so in these words;
// without such rows it is refused.
QString lateRowsSettledText(const QString& master);
Outcome settleMasterMeter(Connection& connection, const QString& plan, const QString& master, const QDate& today);

// The minimum rule, the late fee of `factor`, the amounts, today's date, "未分配" and the prepaid balance on
// the rows of `table` that `where` (with `params`) matches and that are not "已打印"; a part of a step.
void settleOpenRows(Step& step, const Dialect& dialect, const QString& table, const QString& where,
                    const QVariantList& params, const Decimal& factor, const QDate& today);

// 修改本期示数 → 确定: stores the corrected reading with the volume and charge items that follow from it
// (the registers' rates, as at reading entry), and settles that customer again (the late-fee limits only
// for "(基数+用水量)*用水单价"); the row gets today's date and "未分配". The row is the customer's of
// `meter` (empty for a row without one); the customer's other meters keep their bills. A row already
// "已打印" was paid and is refused (the print-state revert reopens it). A reading below the previous one is
// refused with the rollover question (`*rolloverAsked` set) unless `rollover` says the meter ran over.
struct CorrectionRow {
    QString name, reading, meter;  // 用户姓名, 本期示数, 水表编号
};
// The row of `customer` that a correction takes: the one of `meter`, else the first unpaid one, else the
// first by meter number; nothing when the customer has no row. Throws DbError.
std::optional<CorrectionRow> lookUpCorrectionRow(Connection& connection, const QString& plan, const QString& customer,
                                                 const QString& meter);

Outcome resettleCustomer(Connection& connection, const QString& plan, const QString& customer, const QString& meter,
                         const QString& reading, const QDate& today, bool rollover = false,
                         bool* rolloverAsked = nullptr);

// 结算滞纳金: the master meter's settled rows not yet printed get the late fee of today, under the limits,
// and the amounts that follow; date, state, minimum rule and lock stay.
Outcome settleLateFees(Connection& connection, const QString& plan, const QString& master, const QDate& today);

}  // namespace quorvel::finance
