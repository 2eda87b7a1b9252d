#pragma once
// Another desk closing a plan while a window still lists it, for the tests of the steps that refuse such a
// plan. Header only: the programs that use it link the plan tables already.
#include <QString>

#include "plan_tables.h"
#include "quorvel/connection.h"

namespace quorvel::test {

// Submits the plan, or deletes it (its row and both tables). Returns the error text, empty when done.
inline QString closePlan(Connection& connection, const QString& plan, bool submitted)
{
    QString error;
    connection.runStep(
        [&](Step& step) {
            if (submitted) {
                step.exec(QStringLiteral("update J_抄表计划 set 计划状态 = '完成' where 计划名称 = ?"), {plan});
                return;
            }
            step.exec(QStringLiteral("delete from J_抄表计划 where 计划名称 = ?"), {plan});
            reading::dropPlanTables(step, plan);
        },
        &error);
    return error;
}

// The words a step refuses such a plan with.
inline QString closedPlanWords(const QString& plan, bool submitted)
{
    return QStringLiteral("计划[") + plan +
           (submitted ? QStringLiteral("]已经提交,该计划不可做任何数据改动！") : QStringLiteral("]已经不存在,请重新选择计划！"));
}

}  // namespace quorvel::test
