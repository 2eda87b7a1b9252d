#pragma once
// Account closing (O_C销户营业): application, survey, construction, archiving. The customer's row and
// reading record stay; the reading record's meter number becomes "销户".
#include <QString>

#include "quorvel/outcome.h"
#include "meter_fault.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::business {

// The panel's first list: every closing not archived, the refused ones (未入库) of every year among them.
PagedSelect closingOpenerList();
enum class ClosingList { Survey, Construction, Archive, ArchiveAfter };
QString closingListSql(ClosingList list);

Outcome applyClosing(Connection& connection, const FaultApplication& input);
// `rowId`: the order chosen in the step's list (invalid: the first of the number). The reading is the
// order's meter's: `meter` is chosen where the order names none of the customer's several meters.
Outcome surveyClosing(Connection& connection, const QString& orderNo, const QString& reading, const QString& amount,
                      const QString& surveyor, const QVariant& rowId = QVariant(), const QString& meter = QString());
Outcome buildClosing(Connection& connection, const QString& orderNo, const QString& fitter,
                     const QVariant& rowId = QVariant());
Outcome archiveClosing(Connection& connection, const BusinessArchive& input);

}  // namespace quorvel::business
