#pragma once
// What the five master-meter businesses share: voucher numbers, the alias read back out of them, the
// voucher and staff lookups of the step dialogs and the master-meter search.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "mstm_outcome.h"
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

// The vouchers of `table` in `state`, in number order.
QList<Choice> vouchersInState(Connection& conn, const QString& table, const QString& state);
// The trimmed first column of every row of a lookup select (employee names, stock meters).
QStringList lookupTexts(Connection& conn, const QString& sql);

// The keys the search dialog offers.
QStringList searchColumns();
struct SqlText {
    QString sql;
    QVariantList params;
};
// The master-meter search's select; nothing when the column is not one the dialog offers.
std::optional<SqlText> masterMeterSearch(const Dialect& dialect, const QString& column, const QString& value, bool exact, bool everyColumn);

// A typed text that is not a whole number (readings, volumes; see quorvel::wholeNumber).
Outcome notWholeNumber(const QString& text);

// The voucher `id` of `table` in `state` exists (read inside the step).
bool voucherInState(Step& step, const QString& table, qint64 id, const QString& state);

}  // namespace quorvel::mstm
