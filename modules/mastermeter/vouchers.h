#pragma once
// What the five master-meter businesses share: voucher numbers, the alias read back out of them, the
// voucher and staff lookups of the step dialogs and the master-meter search.
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <optional>

#include "quorvel/outcome.h"
#include "quorvel/paged_list_model.h"
#include "quorvel/texts.h"

namespace quorvel {
class Connection;
class Dialect;
class Step;
}

namespace quorvel::mstm {

// A voucher row offered in a step's combo box: the number shown and the row it was loaded from.
struct Choice {
    qint64 id = 0;
    QString number;
    bool empty() const { return number.isEmpty(); }
};

// prefix-ZB-(existing + 1001)
QString installationNumber(const QString& prefix, int existingVouchers);
// prefix-alias, the alias trimmed (sewage, closing, fault).
QString voucherNumber(const QString& prefix, const QString& alias);
// The text after the first "-" of the trimmed voucher text; all of it when there is none.
QString aliasFromVoucher(const QString& voucherText);

// A list's select: plain, or in parts to be read in pages (the voucher lists grow with the years).
struct ListSelect {
    ListSelect(const QString& sql, const QVariantList& params = {}) : sql(sql), params(params) {}
    ListSelect(const PagedSelect& paged) : paged(paged) {}
    QString sql;
    QVariantList params;
    PagedSelect paged;
};

// The select of a step's list: id and `columns` of the vouchers of `table` in `state`, in number order
// (the id tells equal numbers apart).
PagedSelect voucherListSelect(const QString& table, const QString& columns, const QString& state);
// The vouchers of `table` in `state`, in number order.
QList<Choice> vouchersInState(Connection& conn, const QString& table, const QString& state);
// The trimmed first column of every row of a lookup select (employee names, stock meters).
QStringList lookupTexts(Connection& conn, const QString& sql);

// The select of the staff names flagged for `duty` (施工人员, 勘察人员, 总表维护), in name order.
QString staffSelect(const QString& duty);
// The select of the meters in stock, in number order.
QString stockMeterSelect();

// The keys the search dialog offers.
QStringList searchColumns();
struct SqlText {
    QString sql;
    QVariantList params;
};
// The master-meter search's select; nothing when the column is not one the dialog offers.
std::optional<SqlText> masterMeterSearch(const Dialect& dialect, const QString& column, const QString& value, bool exact, bool everyColumn);

// Stops a step inside its transaction: nothing of it stays written.
[[noreturn]] void refuse(const QString& caption, const QString& text);
// After an update guarded by the voucher's id and expected state: refuses when another desk moved the
// voucher on (or it has gone) in the meantime.
void requireVoucherMoved(Step& step);
// Moves the voucher `id` of `table` from state `from` to `to` (refused as above) and returns its row's
// `columns`, positioned on the row.
QSqlQuery archiveVoucher(Step& step, const QString& table, qint64 id, const QString& from, const QString& to,
                         const QString& columns);
// The archive of a voucher whose dialog must be filled in whole: refused while the voucher or any of `boxes`
// is empty; else, in one step, archiveVoucher (`from` to `to`) and `rest` with the row it returned.
Outcome archiveFilledIn(Connection& conn, const QString& table, const Choice& voucher, std::initializer_list<QString> boxes,
                        const QString& from, const QString& to, const QString& columns,
                        const std::function<void(Step&, QSqlQuery&)>& rest);
// Puts a stock meter into use, refusing when it is no longer "正品" (another desk gave it away).
void takeStockMeter(Step& step, const QString& meter);
// A reading or volume typed into a box: a whole number the integer columns hold.
qlonglong requireCount(const QString& text, const QString& label);

}  // namespace quorvel::mstm
