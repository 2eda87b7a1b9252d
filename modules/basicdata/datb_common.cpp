/*
 * Shared helpers for the basic-data units: notices and refusals, running a body as one transaction
 * step and turning its outcome into a Result, checking typed text against its column, and writing
 * grid cells or loaded dialog rows back by key. runUnit is the frame for everything that takes a
 * Step: refuse() throws a Refusal, which runUnit records and rethrows out of the step so it ends
 * with nothing written. On the QPSQL driver several helpers add row or table locks, so a check and
 * the writes that depend on it hold until the step ends.
 */
#include "datb_common.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <utility>

#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::datb {

Notice info(const QString& caption, const QString& text) { return {caption, text, MsgIcon::Information}; }

Notice plain(const QString& caption, const QString& text) { return {caption, text, MsgIcon::None}; }

ListQuery pagedList(const QString& table, const QStringList& keys, const CellEdits& edits, const QString& columns,
                    const QString& where, const QVariantList& params) {
    // The paged select orders by each key in turn, then by id.
    PagedSelect paged{columns, table, where, params, {}};
    for (const QString& key : keys) paged.order.append({key, key});
    // The id comes last so rows with equal keys keep a fixed order from page to page.
    paged.order.append({QStringLiteral("id"), QStringLiteral("id"), false, false});
    // The plain sql is the same select read without pages, with the same parameters.
    return {paged.plainSql(), params, edits, paged};
}

Result refusal(const Notice& notice) {
    Result r;
    r.refuse(notice);
    return r;
}

Notice meterSettingsIncomplete() {
    return info(QStringLiteral("提示"), QStringLiteral("水表的有关信息你设置不全,请检查设置!"));
}

Result runUnit(Connection& connection, const std::function<void(Step&, Result&)>& body) {
    Result result;
    QString error;
    Result inside;
    std::optional<Notice> refused;
    // The body fills `inside`; it is copied into the result only when the step succeeded.
    const bool ok = connection.runStep(
        [&](Step& step) {
            try {
                body(step, inside);
            } catch (const Refusal& r) {
                // The refusal is kept before rethrowing, because runStep hands back only success
                // and error text.
                refused = Notice{r.outcome.caption, r.outcome.text, MsgIcon::Information};
                throw;
            }
        },
        &error);
    // A recorded refusal is checked first, so a refused step is reported as refused and never as a
    // database error.
    if (refused) {
        result.refuse(*refused);
    } else if (ok) {
        result = inside;
        // done is set only when the body did not mark its own Result refused.
        result.done = !inside.refused;
    } else {
        // A failure without error text still gets a message to show.
        result.error = error.isEmpty() ? QStringLiteral("数据库操作失败") : error;
    }
    return result;
}

Result runStatement(Connection& connection, const QString& sql, const QVariantList& params) {
    return runUnit(connection, [&](Step& step, Result& result) {
        step.exec(sql, params);
        result.rows = step.rowsAffected();
    });
}

bool exists(Connection& connection, const QString& sql, const QVariantList& params) {
    // Runs on the connection outside any step; true when the select yields at least one row.
    QSqlQuery q = connection.exec(sql, params);
    return q.next();
}

QVariant numberValue(Step& step, const QString& table, const QString& column, const QString& text, const QString& label,
                     bool allowNegative) {
    // Refused beyond the column's places, so the exact text is what the column stores.
    return fields::requireAmount(step, table, column, text, label, allowNegative).toString();
}

QVariant optionalNumberValue(Step& step, const QString& table, const QString& column, const QString& text,
                             const QString& label, bool allowNegative) {
    // Empty text gives a null QVariant, so the column stores NULL without any check.
    if (text.isEmpty()) return QVariant();
    return numberValue(step, table, column, text, label, allowNegative);
}

QVariant wholeValue(const QString& text, const QString& label, qlonglong low, qlonglong high) {
    return fields::requireWhole(text, label, low, high);
}

QVariant countValue(Step& step, const QString& table, const QString& column, const QString& text, const QString& label) {
    return fields::requireCount(step, table, column, text, label);
}

void requireFits(Step& step, const QString& table, const QString& column, const QString& value, const QString& label) {
    fields::requireFits(step, table, column, value, label);
}

void refuse(const Notice& why) { throw Refusal(Outcome::refused(why.caption, why.text, why.icon)); }

QString requireOneOf(const QString& text, const QString& label, const QStringList& choices) {
    if (!choices.contains(text))
        refuse(info(fields::kCaption, QStringLiteral("%1只能是%2！").arg(label, choices.join(QStringLiteral("、")))));
    return text;
}

namespace {

// Only the QPSQL driver counts as the server; on any other driver the lock statements are skipped.
bool onServer(Step& step) { return step.database().driverName() == QLatin1String("QPSQL"); }

void refuseGone() { refuse(info(fields::kCaption, QStringLiteral("该记录已被其他操作员删除!"))); }

}  // namespace

CellEdits cellEdits(const QString& table, const QList<CellColumn>& columns) {
    CellEdits edits;
    for (const CellColumn& c : columns) edits.columns << c.column;
    // The lambda captures table and columns by value because the CellEdits outlives this call.
    edits.write = [table, columns](Connection& connection, const Cell& cell) {
        return runUnit(connection, [&](Step& step, Result& result) {
            for (const CellColumn& c : columns) {
                // The first column entry matching the cell's column handles it, and only one write
                // happens per cell.
                if (c.column != cell.column) continue;
                const QVariant value = c.value(step, result, cell);
                // Table and column are the code's own names, never typed ones.
                step.exec(QStringLiteral("update %1 set %2 = ? where id = ?").arg(table, c.column), {value, cell.id});
                // No row updated means the id no longer exists, so the step is refused.
                if (step.rowsAffected() == 0) refuseGone();
                result.rows += step.rowsAffected();
                return;
            }
            // A column that is not listed as editable is refused by name.
            refuse(info(fields::kCaption, QStringLiteral("%1不能修改！").arg(cell.column)));
        });
    };
    return edits;
}

QVariant storedValue(Step& step, const QString& table, const QString& column, const Cell& cell) {
    return storedValue(step, table, column, cell.id);
}

QVariant storedValue(Step& step, const QString& table, const QString& column, const QVariant& id) {
    // On the server " for update" is appended, locking the row until the step ends.
    QSqlQuery q = step.exec(QStringLiteral("select %1 from %2 where id = ?%3")
                                .arg(column, table, onServer(step) ? QStringLiteral(" for update") : QString()),
                            {id});
    if (!q.next()) refuseGone();
    return q.value(0);
}

bool heldByAnother(Step& step, const QString& table, const QString& condition, QVariantList params, const Cell& cell) {
    return heldByAnother(step, table, condition, std::move(params), cell.id);
}

bool heldByAnother(Step& step, const QString& table, const QString& condition, QVariantList params, const QVariant& id) {
    // The id is appended last to match the trailing "id <> ?", so the condition's own parameters
    // must come first and in placeholder order.
    params << id;
    return step.exec(QStringLiteral("select id from %1 where %2 and id <> ?").arg(table, condition), params).next();
}

namespace {

// Writes `values` into the rows `key` picks; none picked refuses the step with `gone` (the common words when
// empty). No values only checks the row is still there.
int writeKeyedRow(Step& step, const QString& table, const RowKey& key, const QList<ColumnValue>& values,
                  const Notice& gone) {
    QStringList sets;
    // Parameters follow placeholder order: the set values first, then the key's parameters.
    QVariantList params;
    for (const ColumnValue& v : values) {
        // Column names are the code's own, never typed ones.
        sets << v.column + QStringLiteral(" = ?");
        params << v.value;
    }
    params += key.params;
    const QString sql = sets.isEmpty()
                            ? QStringLiteral("select 1 from %1 where %2").arg(table, key.condition)
                            : QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QStringLiteral(", ")), key.condition);
    QSqlQuery q = step.exec(sql, params);
    // With no changed values a select only tests that the row exists; it counts as found but as 0
    // rows written.
    const int rows = sets.isEmpty() ? (q.next() ? 1 : 0) : step.rowsAffected();
    if (rows == 0) {
        // refuse does not return, so the common words are used only when `gone` is empty.
        if (!gone.empty()) refuse(gone);
        refuseGone();
    }
    return sets.isEmpty() ? 0 : rows;
}

RowKey idKey(const QVariant& id) {
    // An invalid id, or one whose text is empty, is refused as gone rather than matching nothing.
    if (!id.isValid() || id.toString().isEmpty()) refuseGone();
    return {QStringLiteral("id = ?"), {id}};
}

QList<ColumnValue> changedValues(const QList<BoxValue>& boxes) {
    QList<ColumnValue> values;
    for (const BoxValue& b : boxes)
        if (b.changed()) values.append({b.column, b.value});
    return values;
}

}  // namespace

int writeLoadedRow(Step& step, const QString& table, const QVariant& id, const QList<ColumnValue>& values) {
    return writeKeyedRow(step, table, idKey(id), values, {});
}

int writeLoadedRow(Step& step, const QString& table, const QVariant& id, const QList<BoxValue>& boxes) {
    return writeKeyedRow(step, table, idKey(id), changedValues(boxes), {});
}

int writeLoadedRow(Step& step, const QString& table, const RowKey& key, const QList<BoxValue>& boxes, const Notice& gone) {
    return writeKeyedRow(step, table, key, changedValues(boxes), gone);
}

void carryRename(Step& step, Result& result, const QString& table, const QString& column, const QVariant& from,
                 const QVariant& to) {
    // An unchanged value writes nothing and adds no rows.
    if (from == to) return;
    // The column appears twice: rows whose column holds `from`, for example 'A', are set to `to`,
    // for example 'B'.
    step.exec(QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(table, column), {to, from});
    result.rows += step.rowsAffected();
}

void refuseWhileNamed(Step& step, const QString& table, const QString& column, const QVariant& value, const Notice& why) {
    // No row may come to name it between the test and the step's writes.
    if (onServer(step)) step.exec(QStringLiteral("lock table %1 in share mode").arg(table));
    // Any single row naming the value refuses the step with `why`.
    if (step.exec(QStringLiteral("select 1 from %1 where %2 = ?").arg(table, column), {value}).next()) refuse(why);
}

void lockForInsert(Step& step, const QString& table) {
    // The table name comes from the code, never from input.
    if (step.database().driverName() == QLatin1String("QPSQL"))
        step.exec(QStringLiteral("lock table %1 in exclusive mode").arg(table));
}

QStringList staffWithRight(Connection& connection, const QString& rightColumn) {
    // The column name comes from the code, never from input.
    QSqlQuery q = connection.exec(QStringLiteral("select 职工姓名 from A_职工信息 where %1 = 1 order by id").arg(rightColumn));
    QStringList names;
    while (q.next()) names << trimBlanks(q.value(0).toString());
    return names;
}

QStringList columnValues(Connection& connection, const QString& sql, const QString& column) {
    QSqlQuery q = connection.exec(sql);
    QStringList values;
    // When the select has no such column, the first column is read instead.
    const int index = q.record().indexOf(column);
    while (q.next()) values << q.value(index < 0 ? 0 : index).toString();
    return values;
}

}  // namespace quorvel::datb
