#pragma once
// Lists of the finance window that can hold a whole plan or table: each reads in pages (PagedSelect), in
// the list's own order with the row's id to tell equal rows apart.
#include <QString>

#include "quorvel/paged_list_model.h"

namespace quorvel::finance {

// The order of a plan's customer rows: master meter, book and position, then the row's surrogate id
// (`id`: as the select reads it). Their index serves it.
QList<PageKey> positionOrder(const PageKey& id = PagedSelect::id());

// A master meter's customers in the plan (every column but the id), by book and position. Throws std::invalid_argument for a plan
// name that cannot name a table.
PagedSelect masterRows(const QString& plan, const QString& master);
// The master meter's customers without a reading, in the same order.
PagedSelect unreadRows(const QString& plan, const QString& master);

}  // namespace quorvel::finance
