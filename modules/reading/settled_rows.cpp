/*
 * Decides from a row's 票据状态 whether it is settled or printed, in code for a value already read and
 * as SQL conditions for queries, so both apply the same three states.
 */
#include "settled_rows.h"

#include "quorvel/texts.h"

namespace quorvel::reading {

namespace {

// Qualifies the column when an alias is given: alias "c" gives c.票据状态, an empty one the bare
// column.
QString column(const QString& alias) {
    return alias.isEmpty() ? QStringLiteral("票据状态") : alias + QStringLiteral(".票据状态");
}

}  // namespace

bool isSettled(const QVariant& billState) {
    if (billState.isNull()) return false;
    const QString state = trimBlanks(billState.toString());
    return state == kBillUnallocated || state == kBillUnprinted || state == kBillPrinted;
}

bool isPrinted(const QVariant& billState) {
    return !billState.isNull() && trimBlanks(billState.toString()) == kBillPrinted;
}

// The states are the system's own constants, never typed, so they stand in the text.
QString settledWhere(const QString& alias) {
    return QStringLiteral("%1 in ('%2', '%3', '%4')").arg(column(alias), kBillUnallocated, kBillUnprinted, kBillPrinted);
}

// A null state counts as unsettled, as in isSettled: SQL's not in yields unknown on null, so the
// explicit is-null test keeps such rows.
QString unsettledWhere(const QString& alias) {
    return QStringLiteral("(%1 is null or %1 not in ('%2', '%3', '%4'))")
        .arg(column(alias), kBillUnallocated, kBillUnprinted, kBillPrinted);
}

QString printedWhere(const QString& alias) {
    return QStringLiteral("%1 = '%2'").arg(column(alias), kBillPrinted);
}

QString settledReadingText(const QString& customer) {
    return QStringLiteral("用户[%1]的水费已经结算,请在财务管理中修改本期示数!").arg(customer);
}

}  // namespace quorvel::reading
