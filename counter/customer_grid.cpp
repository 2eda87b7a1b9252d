/*
 * Presents a PagedListModel as the customer search table. It adds an empty marker column 0 and
 * shows one blank row when the list is empty. The constructor forwards the list's insert, remove,
 * change and reset signals to this model, shifting columns by one. reset and open wrap the list's
 * own reset in a reset of this model, and resetting_ keeps the forwarded reset from nesting.
 * Scrolling fetches further pages through canFetchMore and fetchMore.
 */
#include "customer_grid.h"

#include <algorithm>

namespace quorvel::counter {

CustomerGrid::CustomerGrid(QObject* parent) : QAbstractTableModel(parent)
{
    // Rows of a further page, and the list emptied when its connection closes.
    connect(&list_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
    connect(&list_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    // Rows gone from a page read again (the last one leaves the blank row), and values read again.
    connect(&list_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        // Removing every list row leaves rowCount at 1 because of the blank row, so announcing a
        // removal would not match the count. A reset is sent instead. For example, removing rows
        // 0..2 of a three-row list sets emptying_.
        emptying_ = last - first + 1 == list_.rowCount();
        if (emptying_)
            beginResetModel();
        else
            beginRemoveRows({}, first, last);
    });
    connect(&list_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (emptying_)
            endResetModel();
        else
            endRemoveRows();
    });
    connect(&list_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Column numbers are shifted by one to skip the marker column.
        emit dataChanged(index(from.row(), from.column() + 1), index(to.row(), to.column() + 1));
    });
    connect(&list_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // resetting_ is set while reset or open already hold an outer reset open, so the list's
        // own reset is not announced a second time.
        if (!resetting_)
            beginResetModel();
    });
    connect(&list_, &QAbstractItemModel::modelReset, this, [this] {
        if (!resetting_)
            endResetModel();
    });
}

void CustomerGrid::reset(const QStringList& headers)
{
    beginResetModel();
    resetting_ = true;
    list_.clear();
    resetting_ = false;
    headers_ = headers;
    endResetModel();
}

void CustomerGrid::open(Connection* connection, const PagedSelect& select)
{
    beginResetModel();
    resetting_ = true;
    // If opening throws, the reset already begun is ended before the rethrow, keeping begin and
    // end paired. The titles stay as they were.
    try {
        list_.setPagedQuery(connection, select);
    } catch (...) {
        resetting_ = false;
        endResetModel();
        throw;
    }
    resetting_ = false;
    // The titles come from the columns of the list's query.
    const QSqlRecord columns = list_.record();
    headers_.clear();
    for (int c = 0; c < columns.count(); ++c)
        headers_ << columns.fieldName(c);
    endResetModel();
}

QString CustomerGrid::text(int row, int column) const
{
    return data(index(row, column)).toString();
}

int CustomerGrid::rowCount(const QModelIndex& parent) const
{
    // Never fewer than one row, so an empty result still shows the blank row.
    return parent.isValid() ? 0 : std::max(list_.rowCount(), 1);
}

int CustomerGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(headers_.size()) + 1;
}

QVariant CustomerGrid::data(const QModelIndex& index, int role) const
{
    // The marker column and the blank row have no data.
    if (!index.isValid() || index.column() == 0 || index.row() >= list_.rowCount())
        return {};
    return list_.data(list_.index(index.row(), index.column() - 1), role);
}

QVariant CustomerGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The marker column has no title.
    return section >= 1 && section <= headers_.size() ? headers_[section - 1] : QString();
}

bool CustomerGrid::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && list_.canFetchMore();
}

void CustomerGrid::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        list_.fetchMore();
}

}  // namespace quorvel::counter
