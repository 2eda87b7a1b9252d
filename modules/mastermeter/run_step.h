#pragma once
// One step in one transaction; the body returns the voucher rows it wrote.
#include <functional>

#include "mstm_outcome.h"
#include "quorvel/connection.h"

namespace quorvel::mstm {

inline Outcome runVoucherStep(Connection& conn, const std::function<int(Step&)>& body)
{
    int rows = 0;
    QString error;
    if (!conn.runStep([&](Step& s) { rows = body(s); }, &error))
        return Outcome::failed(error);
    return Outcome::ok(rows);
}

}  // namespace quorvel::mstm
