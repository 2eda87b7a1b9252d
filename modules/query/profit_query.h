#pragma once
// The business and profit query of one plan: its master-meter table and the revenue report, for every
// master meter ("全部...") or one.
#include <QString>
#include <QVariantList>

#include "quorvel/outcome.h"

namespace quorvel::query {

inline const QString kAllMasters = QStringLiteral("全部...");

struct ProfitStatements {
    Outcome outcome;
    QString masterSql;  // the plan's master-meter table
    QVariantList masterParams;
    QString reportSql;  // S_B收益报表
    QVariantList reportParams;
};

// The two selects for `plan` and `master` as typed (trimmed here). An empty plan is refused; a plan name
// that cannot name a table fails.
ProfitStatements profitStatements(const QString& plan, const QString& master);

}  // namespace quorvel::query
