/*
 * Holds the stock register as a paged list model and keeps the connection and list it was last
 * opened with, so that cell edits can be written back through them. open runs the paged select,
 * text and rowId read cells by column name or position, flags makes only listed columns editable,
 * and setData writes one cell and then reopens at that row.
 */
#include "stock_model.h"

#include <QSqlRecord>

#include "quorvel/texts.h"

namespace quorvel::mtrm {

// The connection and list are stored before the null check, so a later setData with a null
// connection returns false. On a DbError the model is cleared and the message is shown.
bool StockModel::open(Connection* connection, const StockList& list)
{
    connection_ = connection;
    list_ = list;
    if (!connection_)
        return false;
    try {
        setPagedQuery(connection_, list_.paged);
        return true;
    } catch (const DbError& e) {
        clear();
        Messages::error(e.message());
        return false;
    }
}

// Any DbError from refresh is shown and turned into false.
bool StockModel::reopen(int row)
{
    try {
        refresh(row);
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}


QString StockModel::text(int row, const QString& column) const
{
    const int c = record().indexOf(column);
    if (row < 0 || row >= rowCount() || c < 0)
        return QString();
    return data(index(row, c)).toString();
}

QVariant StockModel::rowId(int row) const
{
    if (row < 0 || row >= rowCount())
        return QVariant();
    return data(index(row, 0));
}

// Column 0 is the id and never editable; any other column is editable only if its field name is in
// stockEditColumns().
Qt::ItemFlags StockModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = PagedListModel::flags(index);
    if (index.isValid() && index.column() > 0 && stockEditColumns().contains(record().fieldName(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

// Only an EditRole write to an editable cell with a connection goes on. The outcome is shown
// whether or not the write succeeded; reopen's result is not checked.
bool StockModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !connection_)
        return false;
    // The column name comes from the list's own record and is one of the register's columns.
    const Outcome out =
        writeStockCell(*connection_, rowId(index.row()), record().fieldName(index.column()), trimBlanks(value.toString()));
    out.show();
    if (!out.done)
        return false;
    reopen(index.row());
    return true;
}

}  // namespace quorvel::mtrm
