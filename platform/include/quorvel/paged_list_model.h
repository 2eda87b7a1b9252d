#pragma once
// A list model that reads a long select in pages by keyset instead of holding one scrollable result:
// Qt's PostgreSQL driver reads a whole scrollable result before its first row, and a cached SQLite result
// keeps every row scrolled past. Each page is one forward-only select "after the last key of the page
// before", in the list's own order; only a window of pages stays in memory and an evicted page is read
// again from its bookmark. Rows appear as the view scrolls (canFetchMore / fetchMore), as they do with
// QSqlQueryModel.
//
// Given a plain select (QSqlQueryModel::setQuery or Connection::setModelQuery) it is a QSqlQueryModel.
#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVector>
#include <unordered_map>

#include "quorvel/dialect.h"
#include "quorvel/export.h"

namespace quorvel {

class Connection;

// One key of a list's order. `expr` is the SQL expression sorted on; `column` names the select's column
// that holds its value (empty: the value is read through a hidden column the model adds).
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
    // Reads the list again from its start; the rows the view had come back (up to `keepRows`).
    void refresh(int keepRows = 0);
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
    };
    // Reads up to pageSize_ rows after `after` (empty: from the start).
    Page readPage(const QVariantList& after, QSqlRecord* columns = nullptr) const;
    const Row* rowAt(int row) const;
    const Row& rowOf(Page& page, int at) const;
    QVariantList keyOf(const Row& row) const;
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
    QVector<int> keyColumns_;   // where each key's value is in a row
    QVector<int> shown_;        // where each visible column's value is in a row
    int rows_ = 0;
    bool atEnd_ = true;
    QVector<QVariantList> bookmarks_;  // last key of each page read so far
    mutable QMap<int, Page> pages_;
    mutable int heldPage_ = -1;  // the page whose rows are still in its statement, if any
    mutable std::unordered_map<QString, Kept> statements_;
    mutable int pagesRead_ = 0;
    bool settingColumns_ = false;
};

}  // namespace quorvel
