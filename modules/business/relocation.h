#pragma once
// Meter relocation (O_D移表营业): the customer moves to another first-level master meter, book and position.
#include <QList>
#include <QString>

#include "quorvel/outcome.h"
#include "meter_fault.h"
#include "new_connection.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::business {

// The panel's first list: the relocations not marked 已执行, which the archive never writes, so every one.
PagedSelect relocationOpenerList();
enum class RelocationList { Survey, SurveyOpen, Payment, Construction, AfterConstruction, Archive, AfterArchive };
QString relocationListSql(RelocationList list);

Outcome applyRelocation(Connection& connection, const FaultApplication& input);
struct RelocationSurvey {
    QString orderNo, customer, reading, master, book, position, surveyor;
    QList<MaterialRow> materials;
    QVariant rowId;  // the order chosen (invalid: the first of the number)
    QString meter{};  // chosen where the order names none of the customer's several meters
    bool rollover = false;  // the clerk answered the rollover question "是"
};
// A reading below the meter's latest one is refused with the rollover question (`question` set); asked again
// with `rollover` it is priced over the meter's largest reading.
Outcome surveyRelocation(Connection& connection, const RelocationSurvey& input, bool* question = nullptr);
QString relocationMaterialList(Connection& connection, const QString& orderNo, const QVariant& rowId = QVariant());
// Empty fees count as 0.
Outcome payRelocation(Connection& connection, const QString& orderNo, const QString& opening, const QString& material,
                      const QString& other, const QVariant& rowId = QVariant());
Outcome buildRelocation(Connection& connection, const QString& orderNo, const QString& fitter,
                        const QVariant& rowId = QVariant());
Outcome archiveRelocation(Connection& connection, const BusinessArchive& input);

}  // namespace quorvel::business
