#pragma once
// The plant-wide fee settings: late fee (T_滞纳设置), account-opening fee (T_开户费用) and the bulk change
// of the customers' minimum quantity.
#include "datb_common.h"

namespace quorvel::datb {

struct LateFeeSetting {
    QString rate;       // 收取标准 as text
    QString startDate;  // 收取日期, yyyy-MM-dd
    bool charged = false;  // 收取与否 is anything but "0"
};
// The setting's first row (all empty when the table has none). Throws DbError.
LateFeeSetting readLateFee(Connection& connection);
// Sets every row of the table.
Result saveLateFee(Connection& connection, const LateFeeSetting& setting);

// The opening fee as text (the table's first row; empty when none). Throws DbError.
QString readOpeningFee(Connection& connection);
Result saveOpeningFee(Connection& connection, const QString& fee);

// Gives every customer whose minimum quantity is `oldValue` the minimum `newValue`.
Result changeMinimumQuantity(Connection& connection, const QString& oldValue, const QString& newValue);

}  // namespace quorvel::datb
