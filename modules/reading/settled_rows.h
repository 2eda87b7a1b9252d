#pragma once
// A plan row once settled (票据状态 set: "未分配", "未打印" or "已打印") keeps what it was billed: its reading
// and charge items change only through finance's reading correction, which settles it again. Reading
// entry, invoice numbering, printing and plan deletion ask here which rows they may touch.
#include <QString>
#include <QVariant>

namespace quorvel::reading {

inline const QString kBillUnallocated = QStringLiteral("未分配");
inline const QString kBillUnprinted = QStringLiteral("未打印");
inline const QString kBillPrinted = QStringLiteral("已打印");

// The state 票据状态 as read from a row: settled when it is one of the three texts (blanks around ignored).
bool isSettled(const QVariant& billState);
bool isPrinted(const QVariant& billState);

// Conditions on the customer table's 票据状态 (qualified by `alias` when given), with no parameters.
QString settledWhere(const QString& alias = QString());
QString unsettledWhere(const QString& alias = QString());
QString printedWhere(const QString& alias = QString());

// What the clerk is told when a settled row's reading is typed over.
QString settledReadingText(const QString& customer);

}  // namespace quorvel::reading
