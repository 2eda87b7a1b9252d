#pragma once
// The reading plan's name and its two billing tables, shared by reading, finance and invoicing.
//
// A plan "2009N12_2010N1" owns CB_2009N12_2010N1_A (one row per customer read in the plan) and
// CB_2009N12_2010N1_B (one row per first-level master meter). The names are written bare in SQL, so a
// plan name must pass isValidPlanName() before it names a table; the table helpers throw otherwise.
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {
class Step;
class Connection;
class Dialect;
}

namespace quorvel::reading {

// ^[0-9]{4}N[0-9]{1,2}_[0-9]{4}N[0-9]{1,2}$
bool isValidPlanName(const QString& plan);

// The plan name from the current year and the month texts as typed: a start month after the end month
// begins in the previous year ("12", "1" in 2010 give 2009N12_2010N1). Empty or non-numeric months give
// no name.
std::optional<QString> planName(int year, const QString& startMonth, const QString& endMonth);
QString planName(int startYear, int startMonth, int endYear, int endMonth);
// Months a plan covers, 1 to 12: end − start + 1, or end + 13 − start across a year end.
int planMonths(int startMonth, int endMonth);
// The plan name with every "N" replaced by "." (2009.12_2010.1).
QString planSpan(const QString& plan);

// The plans not yet submitted (计划状态 other than "完成") whose names may name tables, latest first.
QStringList openPlanNames(Step& step);
QStringList openPlanNames(Connection& connection);
// The same, for a step that writes carried rows (K_水表示数) or rows of the open plans: on the server it
// first takes the open plans' rows for share, in one order, to the end of the step. Submission and deletion
// take their plan row before the plan's tables and K_水表示数, so such a step waits for them (or they for it)
// before either writes, and never holds one of those rows while the other holds its plan. A plan submitted
// while the step waited is no longer among the names; the step's writes to plan rows use these names.
QStringList holdOpenPlans(Step& step);
// Refuses the step (Refusal, caption "提示") while a row of one of the open plans `plans` (customer or master
// meter) names the meter `meter`: the row prices from the meter's model until its plan is submitted. A deletion
// takes `plans` by holdOpenPlans before the meter's own row, which every step that fits a meter into a plan row
// writes, so no plan row can come to name the meter before the step ends.
void refuseWhileInOpenPlan(Step& step, const QStringList& plans, const QString& meter);

// The plan's state (计划状态), its row locked to the end of the step: every step that writes the plan or its
// tables takes the plan row first, then its tables, then the invoice stock, so that none waits for another
// in a circle. Nothing when the plan row is gone (another desk deleted the plan). `shared` takes it for share
// only, so that steps of one plan that do not write the plan row (readings) go on together.
std::optional<QString> lockedPlanState(Connection& connection, Step& step, const QString& name, bool shared = false);
// Refusal of a step in a plan another desk submitted (or deleted) since the window listed it.
QString closedPlanText(const QString& plan, bool submitted);
// Takes the plan row (lockedPlanState) for a step that writes the bills of a plan still open: the refusal
// text when the plan is gone or submitted, empty otherwise.
QString lockedPlanRefusal(Connection& connection, Step& step, const QString& plan, bool shared = false);

// "CB_" + plan + "_A" / "_B". Throw std::invalid_argument for a name that fails isValidPlanName().
QString customerTable(const QString& plan);
QString masterTable(const QString& plan);

// Columns of the customer table in order: the 33 billing columns, then 上期计划, 本期计划, 应收金额, 预存余额.
const QStringList& customerColumns();
// After them and the row id: the credit that waited on the carried row when the plan was made (NULL in plans
// made before it was kept), whether the row bills it or its flag kept it out.
inline constexpr const char* kStartCreditColumn = "期初贴补";

// Creates both tables of a plan with their indexes (用户编号 and 水表编号 among them on the customer table,
// 总表名称 on the master table). `useTypes` are the trimmed water-use types in table order; each gives a volume column
// named after it and a charge column named after it + "水费", quoted by the dialect. Without
// `customerIndexes` the customer table comes without its indexes, for a step that fills it first and then
// calls createCustomerIndexes.
void createPlanTables(Step& step, const Dialect& dialect, const QString& plan, const QStringList& useTypes,
                      bool customerIndexes = true);
// The customer table's indexes. Built over the rows already there, they cost a sort each, where rows
// inserted one by one into random places of an index larger than the page cache cost a page each.
void createCustomerIndexes(Step& step, const QString& plan);
// The customer table's index on 水表编号, where the table has none yet.
void createMeterIndex(Step& step, const QString& plan);
// Drops both tables of a plan; a table that is already gone is passed over.
void dropPlanTables(Step& step, const QString& plan);

// The condition that finds the customer table's row of one customer and meter (a customer with several
// meters has a row for each), with two parameters: 用户编号, then 水表编号 (empty for a row without one).
// `alias` qualifies the columns.
QString customerMeterWhere(const QString& alias = QString());

// The order in which a step that is not given one row of a customer takes its rows: the row of the meter
// asked for (the first parameter; NULL asks for none), then the unpaid rows (with `printedFirst` the
// printed ones; the second parameter is the printed state), then by meter number.
QString customerRowOrder(bool printedFirst);

// The register row `registerAlias` of G_抄表信息 holds its customer's only meter there.
QString soleMeter(const QString& registerAlias);

// The meters archived faults and batch changes of the customer fitted in place of `meter` (both SQL
// expressions), and in place of those in turn, as a select of one column: `meter` first among them.
QString fittedInPlaceOf(const QString& customer, const QString& meter);
// The meters that `meter` of the customer took the place of through archived faults and batch changes, and so
// on back, as a select of one column: `meter` among them.
QString replacedBy(const QString& customer, const QString& meter);

// The join condition of the customer table's rows (alias `planAlias`) to their own rows of the register
// G_抄表信息 (alias `registerAlias`): by customer and meter, so that a customer with several meters is
// counted once per row. A customer with one meter in the register keeps it when the plan row names another
// (a meter changed since the plan was made), as a join by customer alone did; a row whose meter a fault or
// batch change replaced takes the register row of the meter fitted in its place.
QString registerJoin(const QString& planAlias, const QString& registerAlias);

// The master meters of a plan's reading range 抄表范围: each piece before a ";" whose trimmed text is
// not empty, as written; text after the last ";" is not taken.
QStringList splitRange(const QString& range);

}  // namespace quorvel::reading
