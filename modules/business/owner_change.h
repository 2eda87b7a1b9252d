#pragma once
// Change of owner (O_B更名营业): application with the new owner's data, then archiving.
#include <QString>

#include "quorvel/outcome.h"
#include "meter_fault.h"

namespace quorvel::business {

QString ownerChangePendingSql();
// The customer's stored work-order number (shown before numbering).
QString storedOrderNo(Connection& connection, const QString& customer);

struct OwnerChange {
    QString orderNo, date, customer, owner, contact, phone, address, kind, reason;
};
Outcome applyOwnerChange(Connection& connection, const OwnerChange& input);
// "同意" copies the new data into H_用户信息 and stores the number; anything else cancels ("撤销").
Outcome archiveOwnerChange(Connection& connection, const BusinessArchive& input);

}  // namespace quorvel::business
