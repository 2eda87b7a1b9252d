#include "list_model.h"

#include <QSqlField>
#include <QSqlRecord>

#include "quorvel/messages.h"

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

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = PagedListModel::flags(index);
    if (index.isValid() && editable() && index.column() != idColumn()) f |= Qt::ItemIsEditable;
    return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !editable() || index.column() == idColumn()) return false;
    const QSqlField field = record().field(index.column());
    const QVariant id = data(this->index(index.row(), idColumn()));
    QVariant stored = value;
    // An emptied number cell stores nothing rather than a text the column refuses.
    const bool number = field.metaType().id() == QMetaType::Double || field.metaType().id() == QMetaType::Int ||
                        field.metaType().id() == QMetaType::LongLong;
    if (number && value.toString().isEmpty()) stored = QVariant();
    const Dialect& dialect = connection_->dialect();
    const bool ok = connection_->runStepOrReport([&](Step& step) {
        step.exec(QStringLiteral("update %1 set %2 = ? where id = ?").arg(list_.table, dialect.quote(field.name())),
                  {stored, id});
    });
    // Re-read once the view has finished with its editor.
    QMetaObject::invokeMethod(
        this,
        [this, row = index.row()] {
            try {
                reopen(row);
            } catch (const DbError& e) {
                Messages::error(e.message());
            }
        },
        Qt::QueuedConnection);
    return ok;
}

}  // namespace quorvel::datb
