#pragma once
// Printing the numbered invoices of a plan, and setting printed rows back to "未打印".
#include <QDate>
#include <QImage>
#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <functional>
#include <optional>

#include "quorvel/outcome.h"
#include "invoice_ticket.h"

namespace quorvel {
class Connection;
}

namespace quorvel::invoice {

struct PrintLoopResult {
    Outcome outcome;
    int printed = 0;        // tickets printed (their rows marked, or printed already)
    QStringList pdfFiles;   // tickets that went to PDF files for want of a printer
};

// 开始出票: one ticket per row, in order. A row is marked "已打印" with `operatorName` as 收费人员 only
// after its ticket was handed to the printer (or its file written whole); a row printed already is printed
// again and left as it is. The loop stops at the first failure, and no file is kept for a row left
// unmarked. No rows, no tickets. Tickets for PDF files are painted a few at a time on worker threads;
// printer tickets go out on this thread, in row order.
PrintLoopResult printRows(Connection& connection, const QString& plan, const QList<QSqlRecord>& rows,
                          const TicketLayout& ticket, const QImage& background, const QString& operatorName,
                          const QDate& today);
// The same loop over rows taken one at a time as it goes (none left: an empty optional), so that a list
// read in pages is never held whole.
using RowSource = std::function<std::optional<QSqlRecord>()>;
PrintLoopResult printRowsFrom(Connection& connection, const QString& plan, const RowSource& nextRow,
                              const TicketLayout& ticket, const QImage& background, const QString& operatorName,
                              const QDate& today);

// The print-state reset's refusal for an employee without 系统管理, at its opening and where it writes.
inline const QString kResetRightText = QStringLiteral("你没有操作该功能的权限，对不起啦！");

// 修改打印状态 → 确定: the master meter's printed rows with positions first … last become "未打印" again,
// only while the employee `employeeNo` (the window's) holds 系统管理; rows in any other state (an unnumbered
// "未分配" one above all) are left alone. The texts are used as typed.
Outcome resetPrintState(Connection& connection, const QString& employeeNo, const QString& plan, const QString& master,
                        const QString& first, const QString& last);

}  // namespace quorvel::invoice
