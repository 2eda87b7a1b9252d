#include "list_model.h"

#include <QSqlRecord>

#include "grid_delegate.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

namespace quorvel::datb {

void ListModel::open(Connection* connection, const ListQuery& list) {
    connection_ = connection;
    list_ = list;
    if (!connection_) throw DbError(QStringLiteral("连接没有打开"));
    // Rows arrive as the grid scrolls: the meter register of a large plant is long.
    if (!list.paged.isEmpty())
        setPagedQuery(connection_, list.paged);
    else
        connection_->setModelQuery(this, list.sql, list.params);
}

int ListModel::reopen(int row) {
    // A register scrolled far comes back from its page's bookmark, not by reading from the top.
    if (isPaged()) return refresh(row);
    const int rows = rowCount();
    open(connection_, list_);
    fetchUpTo(rows);
    return row;
}

int ListModel::idColumn() const { return columnOf(QStringLiteral("id")); }

int ListModel::columnOf(const QString& name) const { return record().indexOf(name); }

QString ListModel::text(int row, const QString& column) const {
    const int c = columnOf(column);
    if (row < 0 || row >= rowCount() || c < 0) return {};
    return data(index(row, c)).toString();
}

bool ListModel::editable(int column) const {
    return list_.edits.write && column != idColumn() && idColumn() >= 0 &&
           list_.edits.columns.contains(record().fieldName(column));
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = PagedListModel::flags(index);
    if (index.isValid() && editable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !editable(index.column()) || !connection_) return false;
    // A cell committed as it was writes nothing; 0 typed into an empty cell is a change.
    if (value.toString() == cellEditText(data(index, Qt::EditRole))) return true;
    const Cell cell{data(this->index(index.row(), idColumn())), record().fieldName(index.column()),
                    trimBlanks(value.toString())};
    const Result r = list_.edits.write(*connection_, cell);
    if (!r.done) {
        // Nothing was written: the cell shows what is stored.
        if (!r.error.isEmpty())
            Messages::error(r.error);
        else
            Messages::show(r.notice.caption, r.notice.text, r.notice.icon);
        return false;
    }
    bool key = false;
    for (const PageKey& k : list_.paged.order) key = key || k.column == cell.column;
    // Re-read once the view has finished with its editor.
    QMetaObject::invokeMethod(
        this,
        [this, row = index.row(), key] {
            emit readingAgain();
            try {
                reopen(row);
            } catch (const DbError& e) {
                Messages::error(e.message());
                return;
            }
            emit readAgain(key);
        },
        Qt::QueuedConnection);
    return true;
}

QVariant ListModel::rowId(int row) const {
    if (row < 0 || row >= rowCount() || idColumn() < 0) return {};
    return data(index(row, idColumn()));
}

int ListModel::findRow(const QVariant& id) {
    int now = rowOfId(id, 0);
    while (now < 0 && canFetchMore()) {
        const int from = rowCount();
        fetchMore();
        now = rowOfId(id, from);
    }
    return now;
}

int ListModel::rowOfId(const QVariant& id, int from) const {
    const int c = idColumn();
    for (int r = from; c >= 0 && r < rowCount(); ++r)
        if (data(index(r, c)) == id) return r;
    return -1;
}

}  // namespace quorvel::datb
