#include "inrb_list_model.h"

#include <QSqlRecord>

#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"
#include "vouchers.h"

namespace quorvel::mstm {

void InrbListModel::open(Connection* connection, const QString& table, const ListSelect& select)
{
    connection_ = connection;
    table_ = table;
    rule_ = EditRule();
    forgetWritten();
    if (!select.paged.isEmpty()) {
        setPagedQuery(connection, select.paged);
        return;
    }
    connection->setModelQuery(this, select.sql, select.params);
    while (canFetchMore())
        fetchMore();
}

int InrbListModel::columnOf(const QString& name) const
{
    return record().indexOf(name);
}

QString InrbListModel::text(int row, const QString& column) const
{
    const int c = columnOf(column);
    if (row < 0 || row >= rowCount() || c < 0)
        return QString();
    return trimBlanks(data(index(row, c)).toString());
}

qint64 InrbListModel::rowId(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return data(index(row, 0)).toLongLong();
}

bool InrbListModel::editable(const QString& column) const
{
    return rule_.textColumns.contains(column) || rule_.wholeColumns.contains(column);
}

Qt::ItemFlags InrbListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = PagedListModel::flags(index);
    if (index.isValid() && editable(record().fieldName(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool InrbListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !connection_)
        return false;
    const QString column = record().fieldName(index.column());
    if (!editable(column))
        return false;
    const qint64 id = rowId(index.row());
    const QString typed = trimBlanks(value.toString());
    const bool whole = rule_.wholeColumns.contains(column);
    // An emptied cell stores nothing.
    QVariant stored = QVariant(QMetaType(whole ? QMetaType::LongLong : QMetaType::QString));
    // The table and the state column are the window's own names; the column is one the step named.
    const Dialect& d = connection_->dialect();
    const Outcome o = runRefusable(*connection_, [&](Step& s) {
        if (!typed.isEmpty()) {
            if (whole) {
                stored = requireCount(typed, column);
            } else {
                fields::requireFits(s, table_, column, typed, column);
                stored = typed;
            }
        }
        s.exec(QStringLiteral("update %1 set %2=? where id=? and %3=?").arg(table_, d.quote(column), rule_.stateColumn),
               {stored, id, rule_.state});
        requireVoucherMoved(s);
    });
    if (!o.done()) {
        o.show();
        return false;
    }
    keepWritten(index, stored);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

}  // namespace quorvel::mstm
