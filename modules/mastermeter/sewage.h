#pragma once
// Sewage discharge credit of a master meter: application, survey, archive (R_D总表排污).
#include "vouchers.h"

namespace quorvel::mstm {

struct MasterApplication {
    QString number, date, name, alias, reason;
};
// Refuses, inside the step, an application box's text longer than its column in `table` and a date that
// is no real date; the date as it is stored.
QString requireApplication(Step& step, const QString& table, const MasterApplication& in);
Outcome applySewage(Connection& conn, const MasterApplication& in);
Outcome surveySewage(Connection& conn, const Choice& voucher, const QString& startReading, const QString& endReading,
                     const QString& surveyor, bool deduct);
Outcome archiveSewage(Connection& conn, const Choice& voucher, const QString& alias, const QString& remark);

}  // namespace quorvel::mstm
