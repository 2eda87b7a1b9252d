#pragma once
// The customer register (H_用户信息 with G_抄表信息): search, change of a customer's data and the
// reading-order renumbering within a master meter.
#include <QStringList>

#include "datb_common.h"

namespace quorvel::datb {

// The customer list that never returns a row (it gives the grid its twelve columns).
ListQuery emptyCustomerList();
// The one customer `number`: ordered as every customer list after a save, unordered after a renumbering.
ListQuery customerListFor(const QString& number, bool ordered = true);

// The pages of the search dialog, in page order.
enum class CustomerPage { Number = 0, Name, Contact, Meter, Position };

struct CustomerSearch {
    QString master;  // 总表名称, required
    QString book;    // 所属账本, empty for every book
    CustomerPage page = CustomerPage::Contact;
    QString value;   // the shown page's box; empty adds nothing
};
bool customerSearchList(const CustomerSearch& search, ListQuery* list, Notice* refusal);

struct CustomerInput {
    QString number;   // 用户编号 as typed: it must still be the loaded customer's
    QString name;     // 户主姓名
    QString contact;  // 联系人
    QString phone;    // 联系电话
    QString kind;     // 用户性质
    QString useType;  // 用水性质
    QString minimum;  // 最小需量
    QString book;     // 所属账本
    QString address;  // 家庭住址
};
// Saves, into the customer `loadedNumber` and the register row of its meter `loadedMeter` (the row the dialog
// was filled from), the boxes changed from `loaded` (what the dialog showed). A changed number box, and a
// customer or meter row gone since, are refused.
Result saveCustomer(Connection& connection, const QString& loadedNumber, const QString& loadedMeter,
                    const CustomerInput& loaded, const CustomerInput& input);

// Moves the customer to `newPosition` within its master meter and numbers every customer of the master
// meter 1, 2, 3 … in the new order. A position that is no whole number writes nothing.
Result renumberCustomer(Connection& connection, const QString& number, const QString& master,
                        const QString& newPosition);

}  // namespace quorvel::datb
