#pragma once
// The usage-feature query: customers of one master meter whose billed volume jumped between two
// consecutive chosen plans. The work table U_用水查询 is shared by every desk, so it is emptied, filled
// and read back inside one transaction (locked on the server) and the rows returned to the caller.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "quorvel/outcome.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
}

namespace quorvel::query {

struct UsageQueryInput {
    QStringList plans;  // ticked plans, top to bottom
    bool atLeast = false;  // sRadBox_C21 with x
    bool atMost = false;   // sRadBox_C22 with y
    bool exactly = false;  // sRadBox_C23 with z
    QString x, y, z;       // percentages as typed
    QString master;        // as typed or chosen
    bool descending = false;
};

struct UsageQueryResult {
    Outcome outcome;
    QStringList columns;
    std::vector<QVariantList> rows;
};

// The work table's columns in order.
const QStringList& usageColumns();

UsageQueryResult runUsageQuery(Connection& connection, const UsageQueryInput& input);

}  // namespace quorvel::query
