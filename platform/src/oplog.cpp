/*
 * Records an employee's operation, stamped with the current time from nowText(), as one insert
 * through the given step.
 */
#include "quorvel/oplog.h"

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel {

void writeOperationLog(Step& step, const QString& employeeName, const QString& operation) {
    step.exec(QStringLiteral("insert into V_系统日志(姓名,时间,操作) values(?,?,?)"), {employeeName, nowText(), operation});
}

}  // namespace quorvel
