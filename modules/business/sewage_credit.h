#pragma once
// The sewage-discharge credit (O_A排污营业): application, survey with construction, archive.
#include <QString>

#include "quorvel/outcome.h"
#include "meter_fault.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::business {

enum class SewageList { Open, Archive };
QString sewageListSql(SewageList list);
// The panel's first list: every credit already archived.
PagedSelect sewageArchivedList();

struct SewageApplication {
    QString orderNo, customer, date, kind, reason, owner;
    QString meter{};  // the meter chosen where the customer has several (empty: its only one)
};
Outcome applySewage(Connection& connection, const SewageApplication& input);
struct SewageSurvey {
    QString orderNo, start, end, surveyor;
    bool deduct = true;
    QVariant rowId;
    QString meter{};  // whose readings: chosen where the order names none of the customer's several meters
};
Outcome surveySewage(Connection& connection, const SewageSurvey& input);
Outcome archiveSewage(Connection& connection, const BusinessArchive& input);

}  // namespace quorvel::business
