#pragma once
// Charge statistics of an unfinished plan (what was to be charged against what was charged, a printed
// invoice counting as charged), the revert of a customer's printed row, and the account-opening totals
// of the archived new-connection work orders.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "quorvel/outcome.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
}

namespace quorvel::finance {

// A list computed in a step and shown as it was read: titles and each row's values as text ("" for no
// value; amounts with two places).
struct StatisticsList {
    QStringList titles;
    QList<QStringList> rows;
};

// The cashiers the revert dialog offers: employees with 系统管理 or 开票人员.
QStringList cashiers(Connection& connection);

// Empties S_D收费统计 and returns the select that shows it (its titles, no row).
Outcome clearChargeStatistics(Connection& connection);
QString chargeStatisticsSql();

enum class ChargeGrouping {
    ByMasterMeter,  // 按总表应收、已收统计
    ByCashier,      // 按 收费人员、收费时间统计
};

struct ChargeStatistics {
    Outcome outcome;
    StatisticsList list;
};

// Builds the statistics of the plan in S_D收费统计 and reads them back in the same transaction, which
// leaves the table empty again: another desk never sees or mixes in these rows.
ChargeStatistics runChargeStatistics(Connection& connection, const QString& plan, ChargeGrouping grouping);

// A list select and its bound values, and the same rows page by page.
struct ListSelect {
    QString sql;
    QVariantList params;
    PagedSelect paged;  // a plan's whole table can match
};

// The plan's rows in all 33 billing columns, ordered by master meter, book and position (paged: and the
// row id): those printed, or (after a revert) those whose state is set and not printed. Throws
// std::invalid_argument for a plan name that cannot name a table.
ListSelect printedRows(const QString& plan);
ListSelect notPrintedRows(const QString& plan);

struct ChargedCustomer {
    QString master;  // 所属总表
    QString name;    // 用户姓名
    QString amount;  // 开票金额, whole units ("" when it has none)
    QString meter;   // 水表编号 of the row found ("" for a row without one)
};
// The revert dialog's look-up: the customer's row of `meter`, else (a number typed by hand) the customer's
// first printed row, then the first by meter number; a customer with several meters has a row for each.
// Nothing when the plan has no row of the customer. Throws DbError.
std::optional<ChargedCustomer> lookUpChargedCustomer(Connection& connection, const QString& plan,
                                                     const QString& customer, const QString& meter);

// 保存为未收费: the printed row of the customer and `meter` (empty for a row without one) becomes "未打印"
// with the cashier and today's date; the invoice number and the amounts stay, and the customer's other
// meters keep their state. Refused (nothing written) when the cashier is not one of cashiers() or that row
// is not printed.
Outcome revertToUnprinted(Connection& connection, const QString& plan, const QString& customer,
                          const QString& meter, const QString& cashier, const QDate& today);

// The totals of the archived new-connection work orders ("6"), overall or archived from `from` to `to`
// (date texts, both included). Sums over no rows are empty.
struct AccountTotals {
    QString count;
    QString openingFees;
    QString materialFees;
    QString otherFees;
};
AccountTotals accountTotals(Connection& connection, const std::optional<std::pair<QString, QString>>& range = {});

// The lines the panel shows when it opens, and those each range adds.
QStringList overallAccountLines(const AccountTotals& totals);
QStringList rangeAccountLines(const QString& from, const QString& to, const AccountTotals& totals);

}  // namespace quorvel::finance
