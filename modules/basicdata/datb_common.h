#pragma once
// What every business unit of the basic-data window shares: the result it hands back to its handler,
// the list a step leaves in the grid, and the conversion of typed numbers.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::datb {

// A message for the handler to show; empty when there is none.
struct Notice {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::Information;
    bool empty() const { return text.isEmpty(); }
};
Notice info(const QString& caption, const QString& text);
Notice plain(const QString& caption, const QString& text);

struct Result {
    bool done = false;     // the step's writes committed
    bool refused = false;  // a check refused the step: nothing written, `notice` says why
    bool duplicate = false;  // refused because the record to be added exists
    int rows = 0;          // rows written
    Notice notice;         // refusal or report
    QString error;         // database error: nothing stays written, the error box shows it

    void refuse(const Notice& why) {
        refused = true;
        notice = why;
    }
    void refuseDuplicate(const Notice& why) {
        refuse(why);
        duplicate = true;
    }
};

// One cell typed into a list grid: the row's hidden `id`, the cell's column and the typed text, trimmed.
struct Cell {
    QVariant id;
    QString column;
    QString text;
};

// What a list grid lets the clerk type: the `columns` named, each checked and written by `write` as the
// panel's dialog checks that box (a unit of one step). No columns leave the grid read-only.
struct CellEdits {
    QStringList columns;
    std::function<Result(Connection&, const Cell&)> write;
};

// A select for the list grid, with what its grid lets the clerk type. A list that can hold a whole register
// also comes as `paged`, the same rows read page by page.
struct ListQuery {
    QString sql;
    QVariantList params;
    CellEdits edits;
    PagedSelect paged;
};

// The rows of `table` (those `where` picks), read in pages in the order of the columns `keys` with the id
// telling equal keys apart: a write to a cell reads back only its page and keeps the clerk's row.
ListQuery pagedList(const QString& table, const QStringList& keys, const CellEdits& edits,
                    const QString& columns = QStringLiteral("*"), const QString& where = QString(),
                    const QVariantList& params = {});

Result refusal(const Notice& notice);
// The meter and master-meter dialogs' refusal of a required box left empty.
Notice meterSettingsIncomplete();
// Runs `body` as one step (one transaction). A DbError thrown by the body or the database rolls the
// step back and lands in Result::error.
Result runUnit(Connection& connection, const std::function<void(Step&, Result&)>& body);
// One statement as a step; Result::rows counts the rows it wrote.
Result runStatement(Connection& connection, const QString& sql, const QVariantList& params);
// Whether a select returns a row (outside any step).
bool exists(Connection& connection, const QString& sql, const QVariantList& params);

// A typed amount for the numeric column `table`.`column`, as exact text. Inside a step only: text that is
// no plain number, has more places or whole digits than the column or is negative refuses the step with
// a message naming `label`, so nothing is written and both backends answer alike.
QVariant numberValue(Step& step, const QString& table, const QString& column, const QString& text, const QString& label,
                     bool allowNegative = false);
// The same, but empty text stores nothing (NULL).
QVariant optionalNumberValue(Step& step, const QString& table, const QString& column, const QString& text,
                             const QString& label, bool allowNegative = false);
// A typed whole number in [low, high], refused like numberValue.
QVariant wholeValue(const QString& text, const QString& label, qlonglong low, qlonglong high);
// A typed count for the numeric column `table`.`column`: whole, not negative, no more digits than it holds.
QVariant countValue(Step& step, const QString& table, const QString& column, const QString& text, const QString& label);
// Refuses text longer than its column holds (inside a step).
void requireFits(Step& step, const QString& table, const QString& column, const QString& value, const QString& label);
// Refuses the step with `why` (rolled back, nothing written).
[[noreturn]] void refuse(const Notice& why);
// Refuses `text` unless it is one of `choices`, naming `label`.
QString requireOneOf(const QString& text, const QString& label, const QStringList& choices);

// How one column of a grid takes what was typed: the value to store, checked inside the cell's step (a
// Refusal stops it). It may also write what the dialog writes with that box.
struct CellColumn {
    QString column;
    std::function<QVariant(Step&, Result&, const Cell&)> value;
};
// The edits of a grid over `table`: a typed cell of one of `columns` is checked by its column's function and
// written to its row alone, in one step; a row deleted since the list was read is refused.
CellEdits cellEdits(const QString& table, const QList<CellColumn>& columns);
// Inside a cell's step: the stored `column` of the cell's row, which stays locked to the step's end; refuses
// the step when the row has gone.
QVariant storedValue(Step& step, const QString& table, const QString& column, const Cell& cell);
// Whether a row of `table` other than the cell's own meets `condition` (inside the step).
bool heldByAnother(Step& step, const QString& table, const QString& condition, QVariantList params, const Cell& cell);

// A dialog writes the row it loaded: `values` (column and value, the columns the dialog changes; one left
// out keeps what is stored) go into the row `id` of `table`, found by that key alone, never by a typed one.
// A row another desk deleted since refuses the step. Returns the rows written.
struct ColumnValue {
    QString column;
    QVariant value;
};
int writeLoadedRow(Step& step, const QString& table, const QVariant& id, const QList<ColumnValue>& values);
// A box of a modify dialog over one column: the value it stores (checked), and its text as the dialog showed
// it when the row was loaded and as it is now. Only a box the clerk changed is written, so a value another
// desk stored meanwhile under an untouched box stays.
struct BoxValue {
    QString column;
    QVariant value;
    QString loaded;
    QString typed;
    bool changed() const { return typed != loaded; }
};
// The key of a loaded row that has no id: a condition on the code's own columns, with its parameters.
struct RowKey {
    QString condition;
    QVariantList params;
};
// The row a dialog loaded takes the boxes that changed; when none did, nothing is written. A row another desk
// deleted since refuses the step (with `gone`, or the common words). Returns the rows written.
int writeLoadedRow(Step& step, const QString& table, const QVariant& id, const QList<BoxValue>& boxes);
int writeLoadedRow(Step& step, const QString& table, const RowKey& key, const QList<BoxValue>& boxes,
                   const Notice& gone = {});
// The same key for a row loaded by the dialog: the stored `column` of row `id`, locked to the step's end.
QVariant storedValue(Step& step, const QString& table, const QString& column, const QVariant& id);
// Whether a row of `table` other than row `id` meets `condition` (inside the step).
bool heldByAnother(Step& step, const QString& table, const QString& condition, QVariantList params, const QVariant& id);

// A rename or delete reaches every row that names what it renames or deletes, or is refused while one does.
// carryRename: the rows of `table` whose `column` names `from` take `to`, in the same step.
void carryRename(Step& step, Result& result, const QString& table, const QString& column, const QVariant& from,
                 const QVariant& to);
// refuseWhileNamed: refuses the step with `why` while a row of `table` names `value` in `column`; on the server
// no desk can add one until the step ends.
void refuseWhileNamed(Step& step, const QString& table, const QString& column, const QVariant& value, const Notice& why);

// A check-then-insert on `table`: on the server, other desks wait until this step ends (the embedded
// backend already holds its write lock from the step's start).
void lockForInsert(Step& step, const QString& table);

// The employee names whose right column holds 1, trimmed, in table order (staff pick lists).
QStringList staffWithRight(Connection& connection, const QString& rightColumn);
// One column of a select, as stored, in the select's order.
QStringList columnValues(Connection& connection, const QString& sql, const QString& column);

}  // namespace quorvel::datb
