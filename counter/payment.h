#pragma once
// "打印" and the booking of a printed invoice: the checks before printing, and the payment written in one
// transaction (prepaid balance, its log, the bill marked printed) that the ticket is printed in. No widgets.
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "bill.h"
#include "charging.h"
#include "quorvel/outcome.h"
#include "quorvel/decimal.h"

namespace quorvel {
class Connection;
}

namespace quorvel::counter {

struct PrintRequest {
    QString state;         // CurrentBillState
    QString dueText;       // the amount label: 开票金额 + ".00"
    QString invoiceText;   // "票据编号" as typed
    QString receivedText;  // "实收金额" as typed
};

struct PrintCheck {
    Outcome outcome;  // done: print; refused: the message; failed: the error box
    Decimal due;
    Decimal received;
};
// The checks of "打印" in their order.
PrintCheck checkPrint(const PrintRequest& request);

struct Booking {
    Bill bill;            // the bill that was printed, as it was shown
    QString invoiceText;  // "票据编号" as typed
    Decimal due;
    Decimal received;
    QString cashier;      // OperatorName
    QString employeeNo;   // EmployeeNo: whose right to charge the booking tests where it writes
    QDate today;
    // Hands the ticket of the bill to the printer. Called inside the booking once the row has been found
    // as shown and the payment written, before it is committed: false (with the error, if any) books
    // nothing. Without it the booking only writes.
    std::function<bool(QString* error)> handOver = nullptr;
};

// Whether the bill on display is still its stored row as the cashier was shown it: there, unpaid and
// holding the invoice number, state and amounts shown, and, with `invoiceText`, whether that ticket may be
// booked on it. Refused as the booking refuses it (below), `changed` set for the amounts; nothing is written.
Outcome checkBillAsShown(Connection& connection, const Bill& bill, bool* changed = nullptr,
                         const std::optional<QString>& invoiceText = std::nullopt);

// Books the payment of the printed bill, only while the employee logged in holds 开票人员 or 系统管理: the
// bill's row (its customer and meter) is marked "已打印" with the invoice number, today and the cashier, the change (received − due) is added to the customer's
// prepaid balance and logged, and the ticket is handed over — all or nothing. The row stays locked from
// the check to the commit. A bill already paid (another desk booked it first) or gone is refused with
// "该票据已经收费，不能重复收费！"; a bill whose stored amounts, invoice number or state are no longer those
// shown (settled or numbered again meanwhile) with "该用户的水费已经变动，请重新查询！", and `changed` is set. A
// numbered bill is booked with its own number only, the one the stock binds to it. A settled bill without a
// number ("未分配") may take a ticket the stock holds unused: the booking binds it to the bill ("未打印", the
// customer in 打印用户) as allocation does; one the stock has given to another bill, or set aside, is refused,
// and an unsettled bill takes none of the stock. A form outside the stock is booked as typed. A refusal
// writes nothing and hands nothing over.
Outcome bookPayment(Connection& connection, const Booking& booking, bool* changed = nullptr);

// 修改打印状态 → 确定: the rows of the master meter from position `first` to `last` become "未打印" again,
// only while the employee `employeeNo` (the cashier logged in) holds 系统管理. Positions that are not whole
// numbers fail with the conversion error; nothing is written.
Outcome resetPrintState(Connection& connection, const QString& employeeNo, const QString& plan, const QString& master,
                        const QString& first, const QString& last);

}  // namespace quorvel::counter
