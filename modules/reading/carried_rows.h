#pragma once
// The carried state K_水表示数: one row a meter, moved on by plan submission and written by the businesses
// that replace, move, read or credit a meter. Older data may lack a meter's row; a step that writes the
// meter's carried state adds it first.
#include <QString>
#include <QVariantList>

namespace quorvel {
class Step;
}

namespace quorvel::reading {

// Gives every meter that `meters` selects, and no carried row stands for, a row of its own as a new
// connection starts one: the meter's initial reading 初始示数 from the stock E_水表信息 (none when the stock
// does not know it), nothing owed, nothing credited. `meters` is the rest of a select (from … where …) in
// which `customer` and `meter` name a meter's 用户编号 and 水表编号; a row of K_水表示数 stands for it where
// `carried` holds (a condition on K_水表示数 and those names). A meter selected twice gets one row. On the
// server the caller holds K_水表示数 against a second step adding the same rows.
void addMissingCarriedRows(Step& step, const QString& customer, const QString& meter, const QString& meters,
                           const QString& carried, const QVariantList& params = {});

// A deduction flag 贴补核减 (an SQL expression) as generation reads it: 0 keeps the credit out of the bill, and
// anything else, a blank flag too, bills it. Every step that compares flags reads them through this.
QString creditFlag(const QString& flag);

// The archive that left a credit under the deduction flag `flag` on the customer's carried row of `meter`: the
// latest archived sewage order of that flag (not `exceptSewage`) for the meter, one naming none, or one whose meter
// left the customer since; else the latest batch change of that flag that took the meter out or fitted it; else
// the latest archived fault that fitted the meter with a credit.
struct CreditSource {
    enum Kind { None, Sewage, Batch, Fault } kind = None;
    QString name;  // the order number; the master meter of a batch change
};
CreditSource creditSource(Step& step, const QString& customer, const QString& meter, int flag,
                          const QVariant& exceptSewage = QVariant());

// A condition on a row of K_水表示数 that a plan row (alias `planAlias`) of the same customer moves on: the
// carried row holds a meter the customer's register has in place of the plan row's (fitted since the plan
// was made), so the plan's reading is another meter's.
QString fittedSince(const QString& planAlias);

// What a carried credit `waiting` keeps once the plan row's credit `taken` (both SQL expressions) has reached
// its bill: the rest, a positive credit never below 0.
QString creditLeft(const QString& waiting, const QString& taken);

// The credit a plan row (alias `planAlias`, none for bare columns) took off the carried row at generation, as
// an SQL expression: what waited then, billed by the row or kept out by its flag; in a plan made before that
// was kept, what the row bills.
QString startCredit(const QString& planAlias);

// The credit the rows of the plans not yet submitted took at generation for a customer and meter (SQL
// expressions), as an SQL expression: it no longer waits on the carried row for the next plan.
QString openPlansCredit(Step& step, const QString& customer, const QString& meter);
// The same for one customer and meter (values; an empty meter names a row without one).
qlonglong openPlansCreditOf(Step& step, const QString& customer, const QString& meter);

// The question a reading below the meter's latest one asks, in the reading grid and at a survey: "是" prices
// the water over the meter's largest reading (a rollover), "否" takes nothing.
QString customerRolloverQuestion(const QString& customerName);

}  // namespace quorvel::reading
