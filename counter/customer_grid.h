#pragma once
// The rows of the customer search grid as a string grid shows them: an empty marker column before the
// search's columns, and one blank row when nothing matches. The search can match a whole plan, so its
// rows are read in pages as the view scrolls.
#include <QAbstractTableModel>
#include <QStringList>

#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
}

namespace quorvel::counter {

class CustomerGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CustomerGrid(QObject* parent = nullptr);

    // No rows read: the titles and one blank row.
    void reset(const QStringList& headers);
    // Opens the list on its first page; its column names become the titles. Throws DbError.
    void open(Connection* connection, const PagedSelect& select);
    // The text of a cell (empty outside the rows read).
    QString text(int row, int column) const;
    PagedListModel& list() { return list_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

private:
    PagedListModel list_;
    QStringList headers_;
    bool resetting_ = false;  // our own reset wraps the list's
    bool emptying_ = false;   // the list's last rows are going
};

}  // namespace quorvel::counter
