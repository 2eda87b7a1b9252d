#pragma once
// Lists read in pages are compared with their plain select, value for value.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "quorvel/connection.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::test {

// The rows of a select as texts ("<null>" for NULL), in the select's order.
QList<QStringList> selectRows(Connection& connection, const QString& sql, const QVariantList& params = {});
// The rows a paged model shows after reading every page, `pageSize` rows a page and `windowPages` held.
QList<QStringList> pagedRows(Connection& connection, const PagedSelect& select, int pageSize = 2, int windowPages = 2);

}  // namespace quorvel::test
