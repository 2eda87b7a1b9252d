#pragma once
// The plant-operations report (a plan's master table recomputed from its customers), the master-meter
// revenue report (S_B收益报表) and the meter-reader wage report (S_C水工工资).
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "quorvel/outcome.h"

namespace quorvel {
class Connection;
}

namespace quorvel::finance {

// True when `plan` names a plan of J_抄表计划 (whose tables exist).
bool isKnownPlan(Connection& connection, const QString& plan);
// The plan's master table ordered by name. Throws std::invalid_argument for a plan name that cannot name
// a table.
QString operationsListSql(const QString& plan);
// Its master meters without a reading (none, or 0).
QString unreadMastersSql(const QString& plan);

// 报表结算: refused while a master meter of the plan has no reading; otherwise, in one transaction, the
// per-type volumes and charges, the subsidies, the supply grouped by alias, the customers' sums, the
// totals and the loss of every master row. A use type without columns in the plan's master table (added
// after the plan was made) is left out.
Outcome recomputeOperationsReport(Connection& connection, const QString& plan);

// The master meters the subsidy editor offers, by name.
QStringList masterMeterNames(Connection& connection);
// 修改贴补 → 确定: the subsidy volume and whether it is deducted, on the master meters of that name.
// An empty volume stores 0; a volume that is not a whole number of 0 or more is refused, naming the field.
Outcome storeMasterSubsidy(Connection& connection, const QString& master, const QString& volume, bool deducted);

// The plan's revenue rows; one parameter, the plan.
QString revenueRowsSql();
// 报表制据: the first run copies the plan's master rows; every run computes the nine figures of the plan's
// rows from the master table and the quotas of D_总表信息.
Outcome makeRevenueReport(Connection& connection, const QString& plan);

// The plan's wage rows, in the database's order or by employee; one parameter, the plan.
QString wageRowsSql(bool byEmployee);
// 工资结算: the first run makes a row per revenue row of the plan and manager who is an employee; every
// run computes 本期工资 again from the stored figures.
Outcome makeWageReport(Connection& connection, const QString& plan);

}  // namespace quorvel::finance
