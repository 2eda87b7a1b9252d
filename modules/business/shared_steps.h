#pragma once
// What the businesses on an existing customer share: the next work-order number, the customer number
// inside a work-order number and the customer search.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <initializer_list>
#include <optional>

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::business {

// The column under which a step list carries its rows' ids (hidden in the grid).
inline constexpr const char* kOrderRowColumn = "order_row";

struct NextNumber {
    bool ok = false;
    QString number;
    QString error;  // the conversion error when the stored number is missing or ends in no digit
};
// prefix-customer-n, n one more than the last character of the customer's stored F_报装申请.传票号
// (so 9 is followed by 10 and 10 by 1).
NextNumber nextBusinessOrderNo(Connection& connection, const QString& prefix, const QString& customer);

// Gives a stock meter away inside the step: it must still be "正品" (another desk may have issued it since
// the list was read); it becomes `newState`, otherwise the step is refused.
void takeStockMeter(Step& step, const QString& meter, const QString& newState = QStringLiteral("待装"));
QString meterTakenText(const QString& meter);

// The text between the first and the second "-" (empty with fewer than two "-").
QString orderCustomerNo(const QString& orderText);

// The keys of the search combo.
const QStringList& searchKeys();
struct SearchQuery {
    QString sql;
    QVariantList params;
};
// Exact: every column of H_用户信息 where key = value (closed accounts too). Fuzzy: five columns of the
// customers with a reading record that is not closed, key like %value%. nullopt for a key the combo
// does not offer.
std::optional<SearchQuery> customerSearchQuery(const QString& key, const QString& value, bool exact);

// Refuses, inside the step, the first text longer than its column holds (label: the box's caption).
struct TextForColumn {
    QString value;
    const char* column;
    const char* label = nullptr;  // nullptr: the column's own name
};
void requireTextsFit(Step& step, const QString& table, std::initializer_list<TextForColumn> texts);
// 职工姓名 of the employees holding a right column ('勘察人员' or '施工人员').
QString staffSql(const QString& rightColumn);

}  // namespace quorvel::business
