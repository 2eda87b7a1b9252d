#pragma once
#include <QString>

#include "quorvel/export.h"

namespace quorvel {

class Step;

// Writes the operation-log row (姓名, 时间, 操作) of V_系统日志 inside the step's transaction.
QUORVEL_API void writeOperationLog(Step& step, const QString& employeeName, const QString& operation);

}  // namespace quorvel
