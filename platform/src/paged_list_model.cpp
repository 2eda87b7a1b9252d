#include "quorvel/paged_list_model.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>
#include <algorithm>
#include <cstdlib>

#include "quorvel/connection.h"

namespace quorvel {

namespace {

QString errorText(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

QString hiddenName(int key) { return QStringLiteral("_pagekey%1").arg(key); }

// The column that tells a row past a page's bound from the page's own.
const QString kPastName = QStringLiteral("_pagepast");

// A key as text, to find it among a page's keys: each value's type, whether it is null and its text.
QString keyText(const QVariantList& key) {
    QString out;
    for (const QVariant& v : key) {
        const QString text = v.toString();
        out += QStringLiteral("%1%2").arg(v.typeId()).arg(v.isNull() ? QLatin1Char('~') : QLatin1Char(','));
        out += QString::number(text.size()) + QLatin1Char(':') + text;
    }
    return out;
}

// Whether two keys are columns of one table: both qualified by the same name or alias, or both bare.
bool sameTable(const QString& a, const QString& b) {
    static const QRegularExpression column(QStringLiteral("^(?:(\\w+)\\.)?\\w+$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch ma = column.match(a), mb = column.match(b);
    return ma.hasMatch() && mb.hasMatch() && ma.captured(1) == mb.captured(1);
}

QString orderBy(const QList<PageKey>& order) {
    QStringList parts;
    for (const PageKey& k : order) parts << (k.descending ? k.expr + QStringLiteral(" desc") : k.expr);
    return parts.join(QStringLiteral(", "));
}

struct Segment {
    QString condition;
    QVariantList params;
    int level = -1;      // the key where its rows leave the bookmark's values
    bool nulls = false;  // its rows hold NULL at that key
};

// The rows after `after` in the list's order, as conditions each of which an index on the keys serves
// with its order; read one after the other they give those rows in order. Rows sharing the longest
// prefix with the bookmark come first; at each key the values past the bookmark's, then the NULLs where
// the engine sorts them last (SQLite sorts NULL first in an ascending order, PostgreSQL last).
QList<Segment> segmentsAfter(const QList<PageKey>& order, const QVariantList& after, Backend backend) {
    QList<Segment> out;
    const int keys = int(order.size());
    for (int i = keys - 1; i >= 0; --i) {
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
        const auto add = [&](const QString& test, const QVariantList& more, int level, bool nulls) {
            QStringList all = prefix;
            all << test;
            out.append({all.join(QStringLiteral(" and ")), params + more, level, nulls});
        };
        if (after[i].isNull()) {
            if (nullsFirst) add(k.expr + QStringLiteral(" is not null"), {}, i, false);
            continue;
        }
        const QString past = k.descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
        const PageKey& last = order[keys - 1];
        if (i == keys - 2 && !last.nullable && !after[i + 1].isNull() && last.descending == k.descending) {
            // The rows after the bookmark's own tie-breaker, mostly none, and those past its value of this
            // key are one range of the index from the bookmark on: one statement where there were two.
            out.clear();
            if (sameTable(k.expr, last.expr)) {
                add(QStringLiteral("(%1, %2)%3(?, ?)").arg(k.expr, last.expr, past), {after[i], after[i + 1]}, i + 1,
                    false);
            } else {
                // A row comparison over two tables bounds neither table's index on the server, which then
                // reads from the list's start: the key is bounded alone and only its ties are filtered.
                add(QStringLiteral("%1 %2= ? and (%1%3? or %4%3?)").arg(k.expr, past.trimmed(), past, last.expr),
                    {after[i], after[i], after[i + 1]}, i + 1, false);
            }
        } else {
            add(k.expr + past + QStringLiteral("?"), {after[i]}, i, false);
        }
        if (!nullsFirst && k.nullable) add(k.expr + QStringLiteral(" is null"), {}, i, true);
    }
    return out;
}

// Of the conditions after `after`, those that can hold rows up to `upTo`: the ones before the condition
// that holds `upTo`, and that one.
QList<Segment> upToBound(const QList<Segment>& segments, const QVariantList& after, const QVariantList& upTo) {
    // The first key where the bound leaves the bookmark's values.
    int leaves = 0;
    while (leaves < after.size() && leaves < upTo.size() &&
           (after[leaves].isNull() ? upTo[leaves].isNull() : !upTo[leaves].isNull() && after[leaves] == upTo[leaves]))
        ++leaves;
    if (after.isEmpty() || leaves >= after.size()) return segments;
    QList<Segment> out;
    for (const Segment& g : segments) {
        if (g.level < leaves || (g.level == leaves && g.nulls && !upTo[leaves].isNull())) break;
        out << g;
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
    spans_.clear();
    starts_.clear();
    pages_.clear();
    drift_.clear();
    keyColumns_.clear();
    shown_.clear();
    readColumns_.clear();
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
    for (int i = 0; i < all.count(); ++i) readColumns_ << all.fieldName(i);
    rows_ = int(first.rows.size());
    atEnd_ = rows_ < pageSize_;
    if (rows_ > 0) {
        keep(0, std::move(first));
        spans_.append({keyOf(rowOf(pages_[0], rows_ - 1)), rows_});
        starts_.append(0);
    }
    pagesRead_ = 1;
    settingColumns_ = true;  // the base model asks for more rows of its own select there
    QSqlQueryModel::setQuery(QSqlQuery(new ColumnsOnly(connection_->database().driver(), record_)));
    settingColumns_ = false;
    if (connection_) connection_->registerModel(this);
}

int PagedListModel::refresh(int row) {
    if (!paged_ || !connection_) return row;
    settleDrift();
    if (spans_.isEmpty()) {
        // Nothing was shown: the list opens again on its first page.
        setPagedQuery(connection_, select_);
        return rows_ > 0 ? 0 : -1;
    }
    row = std::clamp(row, 0, std::max(0, rows_ - 1));
    const int page = pageOf(row);
    // The keys the page showed, to tell the rows that stayed from those that went or came.
    QList<QVariantList> shown;
    const auto held = pages_.find(page);
    if (held != pages_.end() && held->rows.size() == spans_[page].rows)
        for (int i = 0; i < held->rows.size(); ++i) shown << keyAt(*held, i);
    // Every page goes; the others are read again, from their bookmarks, when they are shown.
    dropHeld();
    pages_.clear();
    drift_.clear();
    QSqlRecord columns;
    Page fresh = readSpan(page, &columns);
    QStringList names;
    for (int i = 0; i < columns.count(); ++i)
        if (columns.fieldName(i) != kPastName) names << columns.fieldName(i);
    if (names != readColumns_) {
        // The table was made again with other columns: the list opens anew.
        setPagedQuery(connection_, select_);
        fetchUpTo(row + 1);
        return std::min(row, rows_ - 1);
    }
    // Rows may have come after the last page read.
    atEnd_ = false;

    const int start = starts_[page];
    QList<QVariantList> now;
    for (int i = 0; i < fresh.rows.size(); ++i) now << keyAt(fresh, i);
    // The page's new rows are in place while the view hears of the changes.
    keep(page, std::move(fresh));
    int at = row - start;  // the row's place in the page afterwards
    if (now == shown) {
        // The same rows (the usual edit of a cell): only their values change.
    } else if (shown.isEmpty() && spans_[page].rows > 0) {
        // What the page showed is gone from memory: it keeps its first rows' places.
        at = std::min(at, int(now.size()));
        resizeSpan(page, int(now.size()));
    } else {
        // Where each row shown is now (-1: gone), and which rows are new.
        QHash<QString, int> nowAt;
        for (int k = 0; k < now.size(); ++k) nowAt.insert(keyText(now[k]), k);
        QVector<int> stayedAt(shown.size(), -1);
        QVector<bool> came(now.size(), true);
        for (int i = 0; i < shown.size(); ++i) {
            const auto found = nowAt.constFind(keyText(shown[i]));
            if (found == nowAt.constEnd()) continue;
            stayedAt[i] = *found;
            came[*found] = false;
        }
        // Rows gone, in runs from the last up.
        for (int i = int(shown.size()) - 1; i >= 0; --i) {
            if (stayedAt[i] >= 0) continue;
            int first = i;
            while (first > 0 && stayedAt[first - 1] < 0) --first;
            removeSpanRows(page, start + first, start + i);
            i = first;
        }
        // Rows come, in runs in the page's order: the rows that stayed keep their order among them.
        for (int k = 0; k < now.size(); ++k) {
            if (!came[k]) continue;
            int last = k;
            while (last + 1 < now.size() && came[last + 1]) ++last;
            beginInsertRows({}, start + k, start + last);
            setSpanRows(page, spans_[page].rows + (last - k + 1));
            endInsertRows();
            k = last;
        }
        // The row's own place, or the place of the first row after it that stayed.
        at = int(now.size());
        for (int i = row - start; i < shown.size(); ++i)
            if (stayedAt[i] >= 0) {
                at = stayedAt[i];
                break;
            }
    }
    if (spans_[page].rows == 0) dropSpan(page);
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, record_.count() - 1));
    return rows_ > 0 ? std::min(start + at, rows_ - 1) : -1;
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

PagedListModel::Page PagedListModel::readPage(const QVariantList& after, QSqlRecord* columns, const QVariantList* upTo,
                                              int limit) const {
    // A statement about to run again must not still hold a page's rows.
    settleHeld();
    QString hidden;
    for (int i = 0; i < select_.order.size(); ++i)
        if (select_.order[i].column.isEmpty())
            hidden += QStringLiteral(", %1 as %2").arg(select_.order[i].expr, hiddenName(i));
    // Rows past the bound are marked by the same conditions that read on after a bookmark (the mark is the
    // last column).
    QString mark;
    QVariantList pastParams;
    if (upTo) {
        QStringList past;
        for (const Segment& s : segmentsAfter(select_.order, *upTo, connection_->backend())) {
            past << QStringLiteral("(%1)").arg(s.condition);
            pastParams += s.params;
        }
        mark = QStringLiteral(", case when %1 then 1 else 0 end as %2")
                      .arg(past.isEmpty() ? QStringLiteral("1 = 0") : past.join(QStringLiteral(" or ")), kPastName);
    }
    if (limit <= 0) limit = pageSize_;
    QList<Segment> segments =
        after.isEmpty() ? QList<Segment>{Segment{}} : segmentsAfter(select_.order, after, connection_->backend());
    if (upTo) segments = upToBound(segments, after, *upTo);
    const bool server = connection_->backend() == Backend::Postgres;
    // A page read again on the server is one statement over all its conditions, each read as far as the
    // page goes and the whole in the list's order: one round trip where there would be one a condition,
    // most of them with no rows.
    const bool together = server && upTo && segments.size() > 1 && !keyColumns_.isEmpty();
    const auto branch = [&](const Segment& g) {
        QStringList conditions;
        if (!select_.where.isEmpty()) conditions << QStringLiteral("(%1)").arg(select_.where);
        if (!g.condition.isEmpty()) conditions << g.condition;
        return QStringLiteral("select %1%2 from %3%4 order by %5 limit ?")
            .arg(select_.columns, hidden + mark, select_.from,
                 conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")),
                 orderBy(select_.order));
    };
    Page page;
    bool past = false;
    for (int s = 0; s < segments.size(); ++s) {
        QString sql;
        if (together) {
            // Ordered by the keys' places among the columns: their names may repeat in a join.
            QStringList branches, order;
            for (const Segment& g : segments) branches << QStringLiteral("(%1)").arg(branch(g));
            for (int k = 0; k < select_.order.size(); ++k)
                order << QString::number(keyColumns_[k] + 1) +
                             (select_.order[k].descending ? QStringLiteral(" desc") : QString());
            sql = QStringLiteral("select * from (%1) as _pageunion order by %2 limit ?")
                      .arg(branches.join(QStringLiteral(" union all ")), order.join(QStringLiteral(", ")));
        } else {
            sql = branch(segments[s]);
        }
        const int wanted = limit - int(page.rows.size());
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
            const int first = together ? 0 : s, last = together ? int(segments.size()) - 1 : s;
            for (int g = first; g <= last; ++g) {
                for (const QVariant& p : pastParams) q->addBindValue(p);
                for (const QVariant& p : select_.params) q->addBindValue(withoutNul(p));
                for (const QVariant& p : segments[g].params) q->addBindValue(p);
                q->addBindValue(wanted);
            }
            if (together) q->addBindValue(wanted);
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
        // Of a result read whole, the rows before the first one past the bound (the marks run 0 … 0 1 … 1),
        // found by halves without copying the rows out.
        int before = q->size();
        if (upTo && scrollable && before > 0) {
            int lo = 0, hi = before;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                q->seek(mid);
                if (q->value(page.width - 1).toInt() != 0)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            past = lo < before;
            before = lo;
            q->seek(QSql::BeforeFirstRow);
        }
        // A page that is this one result stays in it, its rows copied out as they are shown.
        const bool whole = together || past || q->size() >= wanted || s == segments.size() - 1;
        if (scrollable && page.rows.isEmpty() && q->size() >= 0 && whole) {
            page.rows.resize(std::min(before, wanted));
            if (page.rows.isEmpty()) {
                q->finish();
            } else {
                page.source = q;
            }
            break;
        }
        while (q->next()) {
            if (upTo && q->value(page.width - 1).toInt() != 0) {
                past = true;
                break;
            }
            Row row(page.width);
            for (int c = 0; c < page.width; ++c) row[c] = q->value(c);
            page.rows.append(row);
        }
        q->finish();
        if (together || past || page.rows.size() >= limit) break;
    }
    page.full = !past && page.rows.size() >= limit;
    ++pagesRead_;
    return page;
}

PagedListModel::Page PagedListModel::readSpan(int page, QSqlRecord* columns) const {
    const QVariantList& upTo = spans_[page].last;
    const QVariantList after = page == 0 ? QVariantList() : spans_[page - 1].last;
    // Two rows more than it had: the first past its bound ends it, and a row that came in costs no second read.
    Page read = readPage(after, columns, &upTo, spans_[page].rows + 2);
    while (read.full) {
        // The statement may run again for the rest: the rows read so far leave its result first.
        copyOut(read);
        Page more = readPage(keyOf(read.rows.back()), nullptr, &upTo);
        copyOut(more);
        read.rows += more.rows;
        read.full = more.full;
    }
    return read;
}

int PagedListModel::pageOf(int row) const {
    // The last page starting at or before the row (an empty page starts where the next one does).
    return int(std::upper_bound(starts_.begin(), starts_.end(), row) - starts_.begin()) - 1;
}

void PagedListModel::setSpanRows(int page, int rows) {
    const int change = rows - spans_[page].rows;
    spans_[page].rows = rows;
    for (int p = page + 1; p < starts_.size(); ++p) starts_[p] += change;
    rows_ += change;
}

void PagedListModel::removeSpanRows(int page, int first, int last) {
    // An index on a row that goes (the view's current row) moves to the row that takes its place, as a
    // window going back to its remembered row finds it; at the list's end, to the row before.
    if (last + 1 < rows_)
        for (const QModelIndex& i : persistentIndexList())
            if (i.row() >= first && i.row() <= last) changePersistentIndex(i, index(last + 1, i.column()));
    beginRemoveRows({}, first, last);
    setSpanRows(page, spans_[page].rows - (last - first + 1));
    endRemoveRows();
}

void PagedListModel::resizeSpan(int page, int rows) {
    const int was = spans_[page].rows, start = starts_[page];
    if (rows < was) {
        removeSpanRows(page, start + rows, start + was - 1);
    } else if (rows > was) {
        beginInsertRows({}, start + was, start + rows - 1);
        setSpanRows(page, rows);
        endInsertRows();
    }
}

void PagedListModel::dropSpan(int page) {
    // An empty page's rows, if any come, belong to the page after it (or the pages still to be fetched).
    if (heldPage_ == page) dropHeld();
    QMap<int, Page> pages;
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
        if (it.key() != page) pages.insert(it.key() > page ? it.key() - 1 : it.key(), std::move(*it));
    pages_ = std::move(pages);
    QMap<int, int> drift;
    for (auto it = drift_.cbegin(); it != drift_.cend(); ++it)
        if (it.key() != page) drift.insert(it.key() > page ? it.key() - 1 : it.key(), *it);
    drift_ = std::move(drift);
    if (heldPage_ > page) --heldPage_;
    spans_.remove(page);
    starts_.remove(page);
    if (page == spans_.size()) atEnd_ = false;
}

void PagedListModel::noteDrift(int page, int rows) const {
    drift_.insert(page, rows);
    if (driftQueued_) return;
    driftQueued_ = true;
    // Not while the view paints: it hears of the rows once its event comes back.
    auto* self = const_cast<PagedListModel*>(this);
    QMetaObject::invokeMethod(self, [self] { self->settleDrift(); }, Qt::QueuedConnection);
}

void PagedListModel::settleDrift() {
    driftQueued_ = false;
    while (!drift_.isEmpty()) {
        const int page = drift_.firstKey(), rows = drift_.take(page);
        if (page >= spans_.size()) continue;
        resizeSpan(page, rows);
        if (spans_[page].rows == 0) dropSpan(page);
    }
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

QVariantList PagedListModel::keyAt(Page& page, int at) const {
    // A row still in its statement's result gives its keys alone.
    if (page.rows[at].isEmpty() && page.source) {
        page.source->seek(at);
        QVariantList key;
        for (int c : keyColumns_) key << page.source->value(c);
        return key;
    }
    return keyOf(page.rows[at]);
}

void PagedListModel::copyOut(Page& page) const {
    if (!page.source) return;
    for (int i = 0; i < page.rows.size(); ++i) rowOf(page, i);
    page.source->finish();
    page.source = nullptr;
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
    if (it != pages_.end()) copyOut(*it);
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
    const int page = pageOf(row);
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // Read again between the page before's last key and its own.
        Page read;
        try {
            read = readSpan(page);
        } catch (const DbError&) {
            return nullptr;
        }
        // Rows came or went there since the view was told: until it hears of them the page keeps its
        // places, its first rows in them.
        if (read.rows.size() != spans_[page].rows)
            noteDrift(page, int(read.rows.size()));
        else
            drift_.remove(page);
        keep(page, std::move(read));
        evictAround(page);
        it = pages_.find(page);
    }
    const int at = row - starts_[page];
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
    // A table made again under the list may give fewer columns.
    return row ? row->value(shown_[item.column()]) : QVariant();
}

QSqlRecord PagedListModel::record() const { return paged_ ? record_ : QSqlQueryModel::record(); }

QSqlRecord PagedListModel::record(int row) const {
    if (!paged_) return QSqlQueryModel::record(row);
    QSqlRecord out = record_;
    const Row* values = rowAt(row);
    if (!values) return out;
    for (int c = 0; c < out.count(); ++c) out.setValue(c, values->value(shown_[c]));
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
        read = readPage(spans_.isEmpty() ? QVariantList() : spans_.back().last);
    } catch (const DbError& e) {
        atEnd_ = true;
        setLastError(QSqlError(e.message(), {}, QSqlError::StatementError));
        return;
    }
    const int count = int(read.rows.size());
    atEnd_ = count < pageSize_;
    if (count == 0) return;
    const int page = int(spans_.size());
    beginInsertRows({}, rows_, rows_ + count - 1);
    keep(page, std::move(read));
    spans_.append({keyOf(rowOf(pages_[page], count - 1)), count});
    starts_.append(rows_);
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
