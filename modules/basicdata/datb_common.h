#pragma once
// What every business unit of the basic-data window shares: the result it hands back to its handler,
// the list a step leaves in the grid, and the conversion of typed numbers.
#include <QString>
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

// A select for the list grid. `table` names the table that an edited cell is written to (by the row's
// hidden `id`); empty leaves the grid read-only. A list that can hold a whole register also comes as
// `paged`, the same rows read page by page.
struct ListQuery {
    QString sql;
    QVariantList params;
    QString table;
    PagedSelect paged;
};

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

Result refusal(const Notice& notice);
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
// A check-then-insert on `table`: on the server, other desks wait until this step ends (the embedded
// backend already holds its write lock from the step's start).
void lockForInsert(Step& step, const QString& table);

// The employee names whose right column holds 1, trimmed, in table order (staff pick lists).
QStringList staffWithRight(Connection& connection, const QString& rightColumn);
// One column of a select, as stored, in the select's order.
QStringList columnValues(Connection& connection, const QString& sql, const QString& column);

}  // namespace quorvel::datb
