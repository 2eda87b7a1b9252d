#include "rights.h"

#include <QSqlQuery>

#include "quorvel/connection.h"

namespace quorvel {

QString rightColumn(Right right)
{
    static const char* const columns[kRightCount] = {"申请人员", "勘察人员", "开票人员", "施工人员", "总表维护",
                                                      "检修人员", "抄表人员", "财务查询", "系统管理"};
    return QString::fromUtf8(columns[static_cast<int>(right)]);
}

bool employeeHoldsRight(Step& step, const QString& employeeNo, Right right)
{
    const bool server = step.database().driverName() == QStringLiteral("QPSQL");
    QSqlQuery row = step.exec(QStringLiteral("select %1 from A_职工信息 where 职工工号 = ? order by id limit 1%2")
                                  .arg(rightColumn(right), server ? QStringLiteral(" for share") : QString()),
                              {employeeNo});
    // An empty value reads 0, as at the login.
    return row.next() && !row.value(0).isNull() && row.value(0).toString().toInt() == 1;
}

}  // namespace quorvel
