#pragma once
// Lists read in pages are compared with their plain select, value for value.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "quorvel/connection.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::test {

// The rows of a select as texts ("<null>" for NULL), in the select's order.
QList<QStringList> selectRows(Connection& connection, const QString& sql, const QVariantList& params = {});
// The rows a paged model shows after reading every page, `pageSize` rows a page and `windowPages` held.
QList<QStringList> pagedRows(Connection& connection, const PagedSelect& select, int pageSize = 2, int windowPages = 2);

// Scrolls a list down as a view does, `pageSize` rows a page, running `between(page)` before each page after
// the first (another desk at work). Returns the rows as they appeared, each as its `columns` joined by "|",
// sorted, so that a row shown twice or never stands out against the rows the list should hold.
QStringList scrolledRows(Connection& connection, const PagedSelect& select, const QStringList& columns,
                         const std::function<void(int page)>& between, int pageSize = 2);
// The same columns of a plain select's rows, sorted as scrolledRows gives them.
QStringList sortedRows(Connection& connection, const QString& sql, const QStringList& columns,
                       const QVariantList& params = {});

// Another desk between two pages: runs each of `updates` with `page` as its one value, if it takes one. With `vacuum` the
// tables are vacuumed as well (SQLite vacuums the whole database and renumbers the rowids of tables without
// an integer primary key), and on the server the updates run again, into the space the vacuum freed.
void updateRows(Connection& desk, const QStringList& updates, const QStringList& tables, int page, bool vacuum);

}  // namespace quorvel::test
