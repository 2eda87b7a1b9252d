#pragma once
// A list model that reads a long select in pages by keyset instead of holding one scrollable result:
// Qt's PostgreSQL driver reads a whole scrollable result before its first row, and a cached SQLite result
// keeps every row scrolled past. Each page is one forward-only select "after the last key of the page
// before", in the list's own order; only a window of pages stays in memory and an evicted page is read
// again from its bookmark. Rows appear as the view scrolls (canFetchMore / fetchMore), as they do with
// QSqlQueryModel.
//
// A page read again holds the rows between its neighbours' bookmarks, however many there are now: no row
// shows twice or is skipped where other writes moved the rows. When that count differs from the one the
// view was told, the rows in between follow as inserted or removed rows once the view is done painting.
//
// Given a plain select (QSqlQueryModel::setQuery or Connection::setModelQuery) it is a QSqlQueryModel.
#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <unordered_map>

#include "quorvel/dialect.h"
#include "quorvel/export.h"

namespace quorvel {

class Connection;

// One key of a list's order. `expr` is the SQL expression sorted on; `column` names the select's column
// that holds its value (empty: the value is read through a hidden column the model adds). In a join, a key
// names its table or alias ("H_用户信息.id"): the keys of two tables are bounded each in a condition of its own.
struct PageKey {
    QString expr;
    QString column;
    bool descending = false;
    bool nullable = true;
    bool hidden = false;  // `column` comes with the select's columns (a surrogate id in "*") but is not shown
};

// A select in parts, so that the model can add its keyset condition, order and limit. The keys together
// must be unique and an update must not move them: end them with a key column or the table's surrogate
// id (PagedSelect::id). An index that serves the order lets each page stop after its rows.
struct QUORVEL_API PagedSelect {
    QString columns;  // "*" or "a, b, c"
    QString from;     // tables (and joins)
    QString where;    // condition without "where"; empty: every row
    QVariantList params;
    QList<PageKey> order;

    bool isEmpty() const { return from.isEmpty(); }
    // The same rows as one ordinary select (the list's order with its tie-breakers; a hidden key's column
    // is among its columns).
    QString plainSql() const;
    // The surrogate key `id` of `table` (a name or alias of the from; empty: the only table), read through
    // a hidden column.
    static PageKey id(const QString& table = QString());
    // Every column of a table but its surrogate id, in id order; `where` and `params` narrow the rows.
    static PagedSelect wholeTable(const QString& table, const QString& where = QString(),
                                  const QVariantList& params = {});
};

class QUORVEL_API PagedListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit PagedListModel(QObject* parent = nullptr);
    ~PagedListModel() override;

    // Opens the list on its first page. Throws DbError when the select fails.
    void setPagedQuery(Connection* connection, const PagedSelect& select);
    // An ordinary select, as QSqlQueryModel::setQuery (Connection::setModelQuery comes here).
    void setPlainQuery(QSqlQuery&& query);
    // Reads the list again after a write, back where the clerk was: the page of `row` now, from its
    // bookmark; the pages above and below when they are shown again. Every row stays reachable. Rows that
    // left the list go, rows that came in appear where the order puts them (a row whose key changed does
    // both); the view keeps its place and its current row, or on a row that went the row in its place.
    // Returns where the row at `row` is now, or the row in its place (-1 when the list is empty).
    // Throws DbError.
    int refresh(int row = 0);
    bool isPaged() const { return paged_; }
    const PagedSelect& pagedSelect() const { return select_; }

    // Fetches pages until `rows` rows are there or the list ends.
    void fetchUpTo(int rows);

    // Tuning and what the tests look at.
    void setPageSize(int rows) { pageSize_ = rows; }
    void setWindowPages(int pages) { windowPages_ = pages; }
    int pageSize() const { return pageSize_; }
    int pagesHeld() const { return int(pages_.size()); }
    int pagesRead() const { return pagesRead_; }

    // The visible columns (without the hidden keys), and one row of them.
    QSqlRecord record() const;
    QSqlRecord record(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    void clear() override;

private:
    using Row = QVector<QVariant>;
    // A statement kept for the pages of one select, with the columns its first run gave.
    struct Kept {
        QSqlQuery query;
        QSqlRecord columns;
    };
    // A page's rows. On the server the rows of the page read last may still sit in its statement's result
    // (`source`) and are copied out as they are shown: a list opens on what the view asks for.
    struct Page {
        QList<Row> rows;  // an empty row: not copied out yet
        QSqlQuery* source = nullptr;
        int width = 0;
        bool full = false;  // the read stopped at its limit, short of its bound and of the list's end
    };
    // A page as the view knows it: the last key it held (the bound of its rows) and how many rows it shows.
    struct Span {
        QVariantList last;
        int rows = 0;
    };
    // Reads up to `limit` rows (0: a page) after `after` (empty: from the start), none past `upTo`.
    Page readPage(const QVariantList& after, QSqlRecord* columns = nullptr, const QVariantList* upTo = nullptr,
                  int limit = 0) const;
    // Every row of a page known before, read again between its bookmark and the one before.
    Page readSpan(int page, QSqlRecord* columns = nullptr) const;
    int pageOf(int row) const;
    void setSpanRows(int page, int rows);
    void removeSpanRows(int page, int first, int last);
    // Gives the page `rows` rows, its first ones keeping their places: the rest go or come at its end.
    void resizeSpan(int page, int rows);
    void dropSpan(int page);
    void noteDrift(int page, int rows) const;
    void settleDrift();
    const Row* rowAt(int row) const;
    const Row& rowOf(Page& page, int at) const;
    QVariantList keyOf(const Row& row) const;
    QVariantList keyAt(Page& page, int at) const;
    // Copies a page's rows out of its statement's result and lets the result go.
    void copyOut(Page& page) const;
    void keep(int number, Page&& page) const;
    void settleHeld() const;
    void dropHeld() const;
    void forgetStatements();
    void evictAround(int page) const;
    Kept& statement(const QString& sql) const;
    void resetPaging();

    Connection* connection_ = nullptr;
    PagedSelect select_;
    bool paged_ = false;
    int pageSize_ = 100;
    int windowPages_ = 10;
    QSqlRecord record_;         // visible columns
    QStringList readColumns_;   // every column a page read gives (the visible ones and the hidden keys)
    QVector<int> keyColumns_;   // where each key's value is in a row
    QVector<int> shown_;        // where each visible column's value is in a row
    int rows_ = 0;
    bool atEnd_ = true;
    QVector<Span> spans_;   // each page read so far, in order
    QVector<int> starts_;   // the first row of each page
    mutable QMap<int, Page> pages_;
    mutable QMap<int, int> drift_;  // pages read again with another number of rows, not yet told
    mutable bool driftQueued_ = false;
    mutable int heldPage_ = -1;  // the page whose rows are still in its statement, if any
    mutable std::unordered_map<QString, Kept> statements_;
    mutable int pagesRead_ = 0;
    bool settingColumns_ = false;
};

}  // namespace quorvel
