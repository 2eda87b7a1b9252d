#pragma once
// Fault of a master meter with meter replacement: application, survey, construction, archive (R_C总表故障).
#include "sewage.h"

namespace quorvel::mstm {

// Meters offered for the replacement: the stock meters.
QStringList replacementMeters(Connection& conn);
Outcome applyFault(Connection& conn, const MasterApplication& in);
Outcome surveyFault(Connection& conn, const Choice& voucher, const QString& volume, const QString& surveyor,
                    const QString& remark);
Outcome buildFault(Connection& conn, const Choice& voucher, const QString& meter, const QString& reading,
                   const QString& fitter, const QString& remark);
Outcome archiveFault(Connection& conn, const Choice& voucher, const QString& remark, const QString& alias);

}  // namespace quorvel::mstm
