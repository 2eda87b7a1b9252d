#include "inrb_list_model.h"

#include <QSqlRecord>

#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

namespace quorvel::mstm {

void InrbListModel::open(Connection* connection, const QString& table, const QString& sql, const QVariantList& params)
{
    connection_ = connection;
    table_ = table;
    sql_ = sql;
    params_ = params;
    connection->setModelQuery(this, sql, params);
    while (canFetchMore())
        fetchMore();
}

void InrbListModel::reopen()
{
    if (connection_)
        open(connection_, table_, sql_, params_);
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

Qt::ItemFlags InrbListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    if (index.isValid() && index.column() > 0 && !table_.isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

bool InrbListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() == 0 || !connection_ || table_.isEmpty() ||
        record().fieldName(index.column()) == QLatin1String("id"))
        return false;
    const QString column = record().fieldName(index.column());
    const qint64 id = rowId(index.row());
    const QString typed = trimBlanks(value.toString());
    // An emptied cell stores nothing (a number column cannot take "").
    const QVariant stored = typed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(typed);
    // The table is one of the window's own names; the column comes from the select.
    const Dialect& d = connection_->dialect();
    const bool ok = connection_->runStepOrReport([&](Step& s) {
        s.exec(QStringLiteral("update %1 set %2=? where id=?").arg(table_, d.quote(column)), {stored, id});
    });
    try {
        reopen();
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    return ok;
}

}  // namespace quorvel::mstm
