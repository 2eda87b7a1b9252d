#include "quorvel/paged_list_model.h"

#include <QSqlError>
#include <QSqlField>
#include <cstdlib>

#include "quorvel/connection.h"

namespace quorvel {

namespace {

QString errorText(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

QString hiddenName(int key) { return QStringLiteral("_pagekey%1").arg(key); }

QString orderBy(const QList<PageKey>& order) {
    QStringList parts;
    for (const PageKey& k : order) parts << (k.descending ? k.expr + QStringLiteral(" desc") : k.expr);
    return parts.join(QStringLiteral(", "));
}

struct Segment {
    QString condition;
    QVariantList params;
};

// The rows after `after` in the list's order, as conditions each of which an index on the keys serves
// with its order; read one after the other they give those rows in order. Rows sharing the longest
// prefix with the bookmark come first; at each key the values past the bookmark's, then the NULLs where
// the engine sorts them last (SQLite sorts NULL first in an ascending order, PostgreSQL last).
QList<Segment> segmentsAfter(const QList<PageKey>& order, const QVariantList& after, Backend backend) {
    QList<Segment> out;
    for (int i = int(order.size()) - 1; i >= 0; --i) {
        QStringList prefix;
        QVariantList params;
        for (int j = 0; j < i; ++j) {
            if (after[j].isNull()) {
                prefix << order[j].expr + QStringLiteral(" is null");
            } else {
                prefix << order[j].expr + QStringLiteral(" = ?");
                params << after[j];
            }
        }
        const PageKey& k = order[i];
        const bool nullsFirst = (backend == Backend::Sqlite) != k.descending;
        const auto add = [&](const QString& test, const QVariantList& more) {
            QStringList all = prefix;
            all << test;
            out.append({all.join(QStringLiteral(" and ")), params + more});
        };
        if (after[i].isNull()) {
            if (nullsFirst) add(k.expr + QStringLiteral(" is not null"), {});
        } else {
            add(k.expr + (k.descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?")), {after[i]});
            if (!nullsFirst && k.nullable) add(k.expr + QStringLiteral(" is null"), {});
        }
    }
    return out;
}

}  // namespace

QString PagedSelect::plainSql(Backend backend) const {
    const PagedSelect s = forBackend(backend);
    QString sql = QStringLiteral("select %1 from %2").arg(s.columns, s.from);
    if (!s.where.isEmpty()) sql += QStringLiteral(" where ") + s.where;
    return sql + QStringLiteral(" order by ") + orderBy(s.order);
}

PageKey PagedSelect::rowId(const QString& table) { return {table, {}, false, false, true}; }

PagedSelect PagedSelect::forBackend(Backend backend) const {
    PagedSelect out = *this;
    for (PageKey& k : out.order) {
        if (!k.rowId) continue;
        k.expr += backend == Backend::Sqlite ? QStringLiteral(".rowid") : QStringLiteral(".ctid");
        k.rowId = false;
    }
    return out;
}

PagedListModel::PagedListModel(QObject* parent) : QSqlQueryModel(parent) {}

PagedListModel::~PagedListModel() = default;

void PagedListModel::resetPaging() {
    paged_ = false;
    rows_ = 0;
    atEnd_ = true;
    bookmarks_.clear();
    pages_.clear();
    keyColumns_.clear();
    record_ = QSqlRecord();
}

void PagedListModel::setPagedQuery(Connection* connection, const PagedSelect& select) {
    if (!connection || !connection->isOpen()) throw DbError(QStringLiteral("连接没有打开"));
    const PagedSelect spelled = select.forBackend(connection->backend());
    if (connection_ != connection || select_.columns != spelled.columns || select_.from != spelled.from ||
        select_.where != spelled.where || orderBy(select_.order) != orderBy(spelled.order))
        statements_.clear();
    connection_ = connection;
    select_ = spelled;

    // The first page decides the columns; the keys not among them are read through hidden columns.
    QSqlRecord all;
    keyColumns_.clear();
    const QList<Row> rows = readPage({}, nullptr, &all);
    QSqlRecord visible = all;
    QVector<int> keys;
    for (int i = 0; i < select_.order.size(); ++i) {
        const PageKey& k = select_.order[i];
        keys << all.indexOf(k.column.isEmpty() ? hiddenName(i) : k.column);
    }
    for (int i = all.count() - 1; i >= 0; --i)
        if (all.fieldName(i).startsWith(QLatin1String("_pagekey"))) visible.remove(i);

    resetPaging();
    paged_ = true;
    record_ = visible;
    keyColumns_ = keys;
    rows_ = int(rows.size());
    atEnd_ = rows_ < pageSize_;
    if (!rows.isEmpty()) {
        QVariantList last;
        for (int c : keyColumns_) last << rows.back()[c];
        bookmarks_.append(last);
        pages_.insert(0, rows);
    }
    pagesRead_ = 1;
    // The base model keeps the visible columns (its record() and headers) from a select of no rows; the
    // same list opened again keeps them without asking the database.
    const QString columnsOf = select_.columns + QLatin1Char('\n') + select_.from;
    if (baseColumns_ == columnsOf && QSqlQueryModel::record().count() > 0) {
        beginResetModel();
        endResetModel();
    } else {
        QSqlQuery columnsOnly(connection_->database());
        columnsOnly.exec(QStringLiteral("select %1 from %2 where 1 = 0").arg(select_.columns, select_.from));
        settingColumns_ = true;  // the base model asks for more rows of its own select there
        QSqlQueryModel::setQuery(std::move(columnsOnly));
        settingColumns_ = false;
        baseColumns_ = columnsOf;
    }
    if (connection_) connection_->registerModel(this);
}

void PagedListModel::refresh(int keepRows) {
    if (!paged_ || !connection_) return;
    setPagedQuery(connection_, select_);
    fetchUpTo(keepRows);
}

QSqlQuery& PagedListModel::statement(const QString& sql) const {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QSqlQuery q(connection_->database());
        q.setForwardOnly(true);  // the server then sends only this page, and SQLite caches nothing
        if (!q.prepare(sql)) throw DbError(errorText(q.lastError()));
        it = statements_.insert(sql, q);
    }
    return *it;
}

QList<PagedListModel::Row> PagedListModel::readPage(const QVariantList& after, QVariantList* lastKey,
                                                    QSqlRecord* columns) const {
    QString hidden;
    for (int i = 0; i < select_.order.size(); ++i)
        if (select_.order[i].column.isEmpty())
            hidden += QStringLiteral(", %1 as %2").arg(select_.order[i].expr, hiddenName(i));
    const QList<Segment> segments =
        after.isEmpty() ? QList<Segment>{Segment{}} : segmentsAfter(select_.order, after, connection_->backend());
    QList<Row> rows;
    for (const Segment& s : segments) {
        QStringList conditions;
        if (!select_.where.isEmpty()) conditions << QStringLiteral("(%1)").arg(select_.where);
        if (!s.condition.isEmpty()) conditions << s.condition;
        const QString sql = QStringLiteral("select %1%2 from %3%4 order by %5 limit ?")
                                .arg(select_.columns, hidden, select_.from,
                                     conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")),
                                     orderBy(select_.order));
        QSqlQuery& q = statement(sql);
        for (const QVariant& p : select_.params) q.addBindValue(p);
        for (const QVariant& p : s.params) q.addBindValue(p);
        q.addBindValue(pageSize_ - int(rows.size()));
        if (!q.exec()) {
            const QString text = errorText(q.lastError());
            q.finish();
            throw DbError(text);
        }
        const QSqlRecord record = q.record();
        if (columns) *columns = record;
        while (q.next()) {
            Row row(record.count());
            for (int c = 0; c < record.count(); ++c) row[c] = q.value(c);
            rows.append(row);
        }
        q.finish();
        if (rows.size() >= pageSize_) break;
    }
    ++pagesRead_;
    if (lastKey && !rows.isEmpty()) {
        lastKey->clear();
        for (int c : keyColumns_) *lastKey << rows.back()[c];
    }
    return rows;
}

void PagedListModel::evictAround(int page) const {
    while (pages_.size() > windowPages_) {
        // The page farthest from the one in use goes.
        const int firstKey = pages_.firstKey();
        const int lastKey = pages_.lastKey();
        pages_.remove(std::abs(firstKey - page) >= std::abs(lastKey - page) ? firstKey : lastKey);
    }
}

const PagedListModel::Row* PagedListModel::rowAt(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const int page = row / pageSize_;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // Read again from the page before's last key.
        QList<Row> rows;
        try {
            rows = readPage(page == 0 ? QVariantList() : bookmarks_[page - 1], nullptr);
        } catch (const DbError&) {
            return nullptr;
        }
        it = pages_.insert(page, rows);
        evictAround(page);
        it = pages_.find(page);
    }
    const int at = row - page * pageSize_;
    return at < it->size() ? &(*it)[at] : nullptr;
}

int PagedListModel::rowCount(const QModelIndex& parent) const {
    if (!paged_) return QSqlQueryModel::rowCount(parent);
    return parent.isValid() ? 0 : rows_;
}

int PagedListModel::columnCount(const QModelIndex& parent) const {
    if (!paged_) return QSqlQueryModel::columnCount(parent);
    return parent.isValid() ? 0 : record_.count();
}

QVariant PagedListModel::data(const QModelIndex& item, int role) const {
    if (!paged_) return QSqlQueryModel::data(item, role);
    if (!item.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (item.column() < 0 || item.column() >= record_.count()) return {};
    const Row* row = rowAt(item.row());
    return row ? row->at(item.column()) : QVariant();
}

QSqlRecord PagedListModel::record() const { return paged_ ? record_ : QSqlQueryModel::record(); }

QSqlRecord PagedListModel::record(int row) const {
    if (!paged_) return QSqlQueryModel::record(row);
    QSqlRecord out = record_;
    const Row* values = rowAt(row);
    if (!values) return out;
    for (int c = 0; c < out.count(); ++c) out.setValue(c, values->at(c));
    return out;
}

bool PagedListModel::canFetchMore(const QModelIndex& parent) const {
    if (!paged_) return QSqlQueryModel::canFetchMore(parent);
    return !parent.isValid() && !atEnd_ && !settingColumns_;
}

void PagedListModel::fetchMore(const QModelIndex& parent) {
    if (!paged_) return QSqlQueryModel::fetchMore(parent);
    if (parent.isValid() || atEnd_ || settingColumns_) return;
    QVariantList last;
    QList<Row> rows;
    try {
        rows = readPage(bookmarks_.back(), &last);
    } catch (const DbError& e) {
        atEnd_ = true;
        setLastError(QSqlError(e.message(), {}, QSqlError::StatementError));
        return;
    }
    atEnd_ = rows.size() < pageSize_;
    if (rows.isEmpty()) return;
    const int page = int(bookmarks_.size());
    beginInsertRows({}, rows_, rows_ + int(rows.size()) - 1);
    bookmarks_.append(last);
    pages_.insert(page, rows);
    rows_ += int(rows.size());
    evictAround(page);
    endInsertRows();
}

void PagedListModel::fetchUpTo(int rows) {
    while (rowCount() < rows && canFetchMore()) {
        const int before = rowCount();
        fetchMore();
        if (rowCount() == before) break;
    }
}

void PagedListModel::setPlainQuery(QSqlQuery&& query) {
    statements_.clear();
    baseColumns_.clear();
    resetPaging();
    QSqlQueryModel::setQuery(std::move(query));
}

void PagedListModel::clear() {
    // Prepared statements go before the connection closes.
    statements_.clear();
    baseColumns_.clear();
    if (paged_) {
        beginResetModel();
        resetPaging();
        endResetModel();
    }
    QSqlQueryModel::clear();
}

}  // namespace quorvel
