#pragma once
// The bill of one customer at the counter: its late fee and amounts recomputed when it is loaded, and
// the values the invoice shows. No widgets.
#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <optional>

#include "charging.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel {
class Connection;
}

namespace quorvel::counter {

// An amount of a bill as the cashier was shown it: nothing for an empty one.
struct ShownAmount {
    QString column;
    int scale = 2;
    std::optional<Decimal> value;
};

// The bill on display: which row it is and what its invoice shows.
struct Bill {
    QString plan;      // the plan table the row lives in
    QString customer;  // 用户编号 the row was loaded by
    QString meter;     // 水表编号 of the row (empty for none): a customer with two meters has two bills
    bool found = false;
    QString state;     // 票据状态 as stored
    QSqlRecord record;  // the row as stored after the recomputation (empty when no row)
    std::optional<Decimal> invoiceAmount;  // 开票金额; nothing when the row holds none
    bool printed() const { return state == kPrinted; }
    // The charge items, the arrears, 滞纳金, 本期金额, 开票金额 and 累积欠费 of `record`: what the booking
    // expects to find still stored.
    QList<ShownAmount> amounts() const;
};

// A customer click: the bill of `plan` with the factor of the charging panel, dated today. The late fee
// and amounts are the shared ones of settlement, and a master meter not yet settled gets settlement's
// charge-mode rule first. A row already "已打印" is shown as stored. The row is the customer's of `meter`;
// without a meter, the customer's first row by meter number that is not yet paid (else the first). Throws
// DbError (nothing written) and std::invalid_argument for a plan name that cannot name a table.
Bill loadCurrentBill(Connection& connection, const QString& plan, const QString& customer, const Decimal& factor,
                     const QDate& today, const std::optional<QString>& meter = std::nullopt);

// A history click: the earlier bill of `plan`, its factor from `lateSince` (the row's 滞纳时间) and the
// late-fee setting's switch and rate, as for the current bill (off or a factor of 0: no fee), its date left
// alone; the row is chosen as by loadCurrentBill. Throws DbError when a date does not read or a statement
// fails (nothing written).
Bill loadEarlierBill(Connection& connection, const QString& plan, const QString& customer, const QString& lateSince,
                     const QDate& today, const std::optional<QString>& meter = std::nullopt);

// The bill of the customer's row of `meter` as stored, nothing recomputed. Throws DbError.
Bill readStoredBill(Connection& connection, const QString& plan, const QString& customer, const QString& meter);

// The customer's rows of the unpaid list S_E未交用户: 用户编号, 未交计划, 滞纳时间 and the bill's 水表编号
// (empty in rows listed before the list named the meter). Throws DbError.
GridData unpaidBills(Connection& connection, const QString& customer);

}  // namespace quorvel::counter
