#pragma once
// The customer archive: finding customers by one of seven keys, the six record tabs of the customer and
// his row in every reading plan.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "quorvel/outcome.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
class Dialect;
}

namespace quorvel::query {

// The keys of "查询方式", in the combo's order.
const QStringList& searchKeys();

struct SearchStatement {
    Outcome outcome;
    QString sql;
    QVariantList params;
    PagedSelect paged;  // the same rows page by page: a loose value can match the whole register
};

// The customer search for a key and a value as typed; `exact` is "精确查找", else "模糊查找" (which ignores
// the case of letters on every backend). Only a key of searchKeys() names a column.
SearchStatement customerSearch(const Dialect& dialect, const QString& key, const QString& value, bool exact);

// The six record tabs, 报装信息 to 暂停信息: the select of one customer's rows (one bound parameter).
QString recordTabSql(int tab);
inline constexpr int kRecordTabs = 6;

// The 25 columns of a plan row on the tab "用水信息".
const QStringList& waterUseColumns();

struct WaterUseRows {
    Outcome outcome;  // a failing plan table stops the walk; the rows of the earlier plans stay
    std::vector<QStringList> rows;
};

// The customer's row of every plan, in the order of J_抄表计划.
WaterUseRows waterUseRows(Connection& connection, const QString& customer);

}  // namespace quorvel::query
