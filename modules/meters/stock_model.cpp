#include "stock_model.h"

#include <QSqlRecord>

#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel::mtrm {

bool StockModel::open(Connection* connection, const StockList& list)
{
    connection_ = connection;
    list_ = list;
    return load(0);
}

bool StockModel::reopen(int row)
{
    if (!isPaged())
        return load(rowCount());
    try {
        refresh(row);
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}

bool StockModel::load(int keepRows)
{
    if (!connection_)
        return false;
    try {
        if (!list_.paged.isEmpty())
            setPagedQuery(connection_, list_.paged);
        else
            connection_->setModelQuery(this, list_.sql, list_.params);
        fetchUpTo(keepRows);
        return true;
    } catch (const DbError& e) {
        clear();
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

Qt::ItemFlags StockModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = PagedListModel::flags(index);
    if (index.isValid() && index.column() > 0 && stockColumns().contains(record().fieldName(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool StockModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !connection_)
        return false;
    // The column name comes from the list's own record and is one of the register's columns.
    const QString column = record().fieldName(index.column());
    const QVariant id = rowId(index.row());
    const QString typed = trimBlanks(value.toString());
    const bool numeric = column == QStringLiteral("初始示数") || column == QStringLiteral("示数位数") ||
                         column == QStringLiteral("最大示数");
    QString error;
    const bool ok = connection_->runStep(
        [&](Step& step) {
            QVariant stored = typed;
            if (numeric) {
                if (typed.isEmpty()) {
                    stored = QVariant();
                } else {
                    const auto number = Decimal::parse(typed);
                    if (!number)
                        throw DbError(QStringLiteral("列[%1]不能接受数值[%2]").arg(column, typed));
                    stored = number->toString(0);
                }
            }
            step.exec(QStringLiteral("update E_水表信息 set %1=? where id=?").arg(column), {stored, id});
        },
        &error);
    if (!ok) {
        Messages::error(error);
        return false;
    }
    reopen(index.row());
    return true;
}

}  // namespace quorvel::mtrm
