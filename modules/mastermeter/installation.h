#pragma once
// Installation of a new master meter: application, survey, construction, archive (Q_总表申请).
#include "vouchers.h"

namespace quorvel::mstm {

int installationVoucherCount(Connection& conn);

struct InstallationApplication {
    QString date, prefix, name, alias, kind, address;
};
// Numbers the voucher inside its step (prefix-ZB-(vouchers + 1001)); the number given goes to `number`.
Outcome applyInstallation(Connection& conn, const InstallationApplication& in, QString* number = nullptr);
Outcome surveyInstallation(Connection& conn, const Choice& voucher, const QString& keeper, const QString& allowedLoss);
// `date` is the date box's text; a box whose digits are all blank counts as empty.
Outcome buildInstallation(Connection& conn, const Choice& voucher, const QString& meter, const QString& date);
Outcome archiveInstallation(Connection& conn, const Choice& voucher);

}  // namespace quorvel::mstm
