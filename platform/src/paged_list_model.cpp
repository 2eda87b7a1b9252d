#include "quorvel/paged_list_model.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>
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

// The base model's columns (its record() and headers) without asking the database again: a result with the
// list's columns and no rows.
class ColumnsOnly final : public QSqlResult {
public:
    ColumnsOnly(const QSqlDriver* driver, const QSqlRecord& columns) : QSqlResult(driver), columns_(columns) {
        setSelect(true);
        setActive(true);
    }

protected:
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    bool reset(const QString&) override { return false; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return 0; }
    int numRowsAffected() override { return 0; }
    QSqlRecord record() const override { return columns_; }

private:
    QSqlRecord columns_;
};

}  // namespace

QString PagedSelect::plainSql() const {
    QString sql = QStringLiteral("select %1 from %2").arg(columns, from);
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    return sql + QStringLiteral(" order by ") + orderBy(order);
}

PageKey PagedSelect::id(const QString& table) {
    return {table.isEmpty() ? QStringLiteral("id") : table + QStringLiteral(".id"), QString(), false, false};
}

PagedSelect PagedSelect::wholeTable(const QString& table, const QString& where, const QVariantList& params) {
    return {QStringLiteral("*"), table, where, params, {{QStringLiteral("id"), QStringLiteral("id"), false, false, true}}};
}

PagedListModel::PagedListModel(QObject* parent) : QSqlQueryModel(parent) {}

PagedListModel::~PagedListModel() = default;

void PagedListModel::resetPaging() {
    dropHeld();
    paged_ = false;
    rows_ = 0;
    atEnd_ = true;
    bookmarks_.clear();
    pages_.clear();
    keyColumns_.clear();
    shown_.clear();
    record_ = QSqlRecord();
}

void PagedListModel::forgetStatements() {
    dropHeld();
    statements_.clear();
}

void PagedListModel::setPagedQuery(Connection* connection, const PagedSelect& select) {
    if (!connection || !connection->isOpen()) throw DbError(QStringLiteral("连接没有打开"));
    // The rows the list showed so far are not wanted again; its statements are, for the same select on the
    // server. Qt's SQLite driver fails on a kept statement whose table was made anew, and preparing costs
    // SQLite little.
    dropHeld();
    if (connection->backend() == Backend::Sqlite || connection_ != connection ||
        select_.columns != select.columns || select_.from != select.from || select_.where != select.where ||
        orderBy(select_.order) != orderBy(select.order))
        forgetStatements();
    connection_ = connection;
    select_ = select;

    // The first page decides the columns; the keys not among them are read through hidden columns.
    QSqlRecord all;
    Page first;
    try {
        first = readPage({}, &all);
    } catch (const DbError&) {
        beginResetModel();
        resetPaging();
        endResetModel();
        throw;
    }
    QSqlRecord visible = all;
    QVector<int> keys;
    QVector<int> hidden;
    for (int i = 0; i < select_.order.size(); ++i) {
        const PageKey& k = select_.order[i];
        keys << all.indexOf(k.column.isEmpty() ? hiddenName(i) : k.column);
        if (k.column.isEmpty() || k.hidden) hidden << keys.back();
    }
    QVector<int> shown;
    for (int i = 0; i < all.count(); ++i)
        if (!hidden.contains(i)) shown << i;
    for (int i = all.count() - 1; i >= 0; --i)
        if (hidden.contains(i)) visible.remove(i);

    resetPaging();
    paged_ = true;
    record_ = visible;
    keyColumns_ = keys;
    shown_ = shown;
    rows_ = int(first.rows.size());
    atEnd_ = rows_ < pageSize_;
    if (rows_ > 0) {
        keep(0, std::move(first));
        bookmarks_.append(keyOf(rowOf(pages_[0], rows_ - 1)));
    }
    pagesRead_ = 1;
    settingColumns_ = true;  // the base model asks for more rows of its own select there
    QSqlQueryModel::setQuery(QSqlQuery(new ColumnsOnly(connection_->database().driver(), record_)));
    settingColumns_ = false;
    if (connection_) connection_->registerModel(this);
}

void PagedListModel::refresh(int keepRows) {
    if (!paged_ || !connection_) return;
    setPagedQuery(connection_, select_);
    fetchUpTo(keepRows);
}

PagedListModel::Kept& PagedListModel::statement(const QString& sql) const {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QSqlQuery q(connection_->database());
        if (!q.prepare(sql)) throw DbError(errorText(q.lastError()));
        it = statements_.emplace(sql, Kept{std::move(q), QSqlRecord()}).first;
    }
    return it->second;
}

PagedListModel::Page PagedListModel::readPage(const QVariantList& after, QSqlRecord* columns) const {
    // A statement about to run again must not still hold a page's rows.
    settleHeld();
    QString hidden;
    for (int i = 0; i < select_.order.size(); ++i)
        if (select_.order[i].column.isEmpty())
            hidden += QStringLiteral(", %1 as %2").arg(select_.order[i].expr, hiddenName(i));
    const QList<Segment> segments =
        after.isEmpty() ? QList<Segment>{Segment{}} : segmentsAfter(select_.order, after, connection_->backend());
    const bool server = connection_->backend() == Backend::Postgres;
    Page page;
    for (int s = 0; s < segments.size(); ++s) {
        QStringList conditions;
        if (!select_.where.isEmpty()) conditions << QStringLiteral("(%1)").arg(select_.where);
        if (!segments[s].condition.isEmpty()) conditions << segments[s].condition;
        const QString sql = QStringLiteral("select %1%2 from %3%4 order by %5 limit ?")
                                .arg(select_.columns, hidden, select_.from,
                                     conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")),
                                     orderBy(select_.order));
        const int wanted = pageSize_ - int(page.rows.size());
        QSqlQuery* q = nullptr;
        bool scrollable = false;
        for (int attempt = 0;; ++attempt) {
            Kept& kept = statement(sql);
            q = &kept.query;
            // Forward only, the server sends the rows one by one and SQLite caches nothing. A page of the
            // server is otherwise read whole, which is cheaper; but its first run stays forward only, where
            // the driver reads the columns without asking for each one's table.
            scrollable = server && !kept.columns.isEmpty();
            q->setForwardOnly(!scrollable);
            // The list's own values as every statement binds them; the keys are values read back.
            for (const QVariant& p : select_.params) q->addBindValue(withoutNul(p));
            for (const QVariant& p : segments[s].params) q->addBindValue(p);
            q->addBindValue(wanted);
            if (q->exec()) {
                // A kept statement's columns do not change: the server refuses to run it if they would.
                if (!scrollable) kept.columns = q->record();
                if (columns) *columns = kept.columns;
                page.width = int(kept.columns.count());
                break;
            }
            const QString text = errorText(q->lastError());
            q->finish();
            // A kept statement may fail where a fresh one would not: a table of its select made again.
            if (attempt > 0 || kept.columns.isEmpty()) throw DbError(text);
            statements_.erase(sql);
        }
        // A page that is this one result stays in it, its rows copied out as they are shown.
        const bool whole = q->size() >= wanted || s == segments.size() - 1;
        if (scrollable && page.rows.isEmpty() && q->size() >= 0 && whole) {
            page.rows.resize(std::min(q->size(), wanted));
            if (page.rows.isEmpty()) {
                q->finish();
            } else {
                page.source = q;
            }
            break;
        }
        while (q->next()) {
            Row row(page.width);
            for (int c = 0; c < page.width; ++c) row[c] = q->value(c);
            page.rows.append(row);
        }
        q->finish();
        if (page.rows.size() >= pageSize_) break;
    }
    ++pagesRead_;
    return page;
}

const PagedListModel::Row& PagedListModel::rowOf(Page& page, int at) const {
    Row& row = page.rows[at];
    if (row.isEmpty() && page.source) {
        page.source->seek(at);
        row.resize(page.width);
        for (int c = 0; c < page.width; ++c) row[c] = page.source->value(c);
    }
    return row;
}

QVariantList PagedListModel::keyOf(const Row& row) const {
    QVariantList key;
    for (int c : keyColumns_) key << row.value(c);
    return key;
}

void PagedListModel::keep(int number, Page&& page) const {
    const bool held = page.source != nullptr;
    pages_.insert(number, std::move(page));
    if (held) heldPage_ = number;
}

void PagedListModel::settleHeld() const {
    if (heldPage_ < 0) return;
    const auto it = pages_.find(heldPage_);
    if (it != pages_.end() && it->source) {
        for (int i = 0; i < it->rows.size(); ++i) rowOf(*it, i);
        it->source->finish();
        it->source = nullptr;
    }
    heldPage_ = -1;
}

void PagedListModel::dropHeld() const {
    if (heldPage_ < 0) return;
    const auto it = pages_.find(heldPage_);
    if (it != pages_.end() && it->source) {
        it->source->finish();
        it->source = nullptr;
    }
    heldPage_ = -1;
}

void PagedListModel::evictAround(int page) const {
    while (pages_.size() > windowPages_) {
        // The page farthest from the one in use goes.
        const int firstKey = pages_.firstKey();
        const int lastKey = pages_.lastKey();
        const int gone = std::abs(firstKey - page) >= std::abs(lastKey - page) ? firstKey : lastKey;
        if (gone == heldPage_) dropHeld();
        pages_.remove(gone);
    }
}

const PagedListModel::Row* PagedListModel::rowAt(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const int page = row / pageSize_;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // Read again from the page before's last key.
        Page read;
        try {
            read = readPage(page == 0 ? QVariantList() : bookmarks_[page - 1]);
        } catch (const DbError&) {
            return nullptr;
        }
        keep(page, std::move(read));
        evictAround(page);
        it = pages_.find(page);
    }
    const int at = row - page * pageSize_;
    if (at >= it->rows.size()) return nullptr;
    const Row& values = rowOf(*it, at);
    return values.isEmpty() ? nullptr : &values;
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
    return row ? row->at(shown_[item.column()]) : QVariant();
}

QSqlRecord PagedListModel::record() const { return paged_ ? record_ : QSqlQueryModel::record(); }

QSqlRecord PagedListModel::record(int row) const {
    if (!paged_) return QSqlQueryModel::record(row);
    QSqlRecord out = record_;
    const Row* values = rowAt(row);
    if (!values) return out;
    for (int c = 0; c < out.count(); ++c) out.setValue(c, values->at(shown_[c]));
    return out;
}

bool PagedListModel::canFetchMore(const QModelIndex& parent) const {
    if (!paged_) return QSqlQueryModel::canFetchMore(parent);
    return !parent.isValid() && !atEnd_ && !settingColumns_;
}

void PagedListModel::fetchMore(const QModelIndex& parent) {
    if (!paged_) return QSqlQueryModel::fetchMore(parent);
    if (parent.isValid() || atEnd_ || settingColumns_) return;
    Page read;
    try {
        read = readPage(bookmarks_.back());
    } catch (const DbError& e) {
        atEnd_ = true;
        setLastError(QSqlError(e.message(), {}, QSqlError::StatementError));
        return;
    }
    const int count = int(read.rows.size());
    atEnd_ = count < pageSize_;
    if (count == 0) return;
    const int page = int(bookmarks_.size());
    beginInsertRows({}, rows_, rows_ + count - 1);
    keep(page, std::move(read));
    bookmarks_.append(keyOf(rowOf(pages_[page], count - 1)));
    rows_ += count;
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
    forgetStatements();
    resetPaging();
    QSqlQueryModel::setQuery(std::move(query));
}

void PagedListModel::clear() {
    // Prepared statements go before the connection closes.
    forgetStatements();
    if (paged_) {
        beginResetModel();
        resetPaging();
        endResetModel();
    }
    QSqlQueryModel::clear();
}

}  // namespace quorvel
