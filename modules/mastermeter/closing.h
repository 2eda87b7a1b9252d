#pragma once
// Closing a master meter: application, construction, archive (R_B总表销户).
#include "sewage.h"

namespace quorvel::mstm {

// The checks before the question "确实要把该总表销户?": the reason, then the customers of the master meter.
// `customersRemain` tells the window to refill its list and close the dialog before the message.
struct ClosingCheck {
    Outcome outcome = Outcome::ok();
    bool customersRemain = false;
};
ClosingCheck checkClosing(Connection& conn, const MasterApplication& in);
Outcome applyClosing(Connection& conn, const MasterApplication& in);
Outcome buildClosing(Connection& conn, const Choice& voucher, const QString& fitter);
Outcome archiveClosing(Connection& conn, const Choice& voucher, const QString& remark);

}  // namespace quorvel::mstm
