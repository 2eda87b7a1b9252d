#include "printing.h"

#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::invoice {

namespace {

const QString kTip = QStringLiteral("提示");

}  // namespace

PrintLoopResult printRows(Connection& connection, const QString& plan, const QList<QSqlRecord>& rows,
                          const TicketLayout& ticket, const QImage& background, const QString& operatorName,
                          const QDate& today)
{
    PrintLoopResult result;
    if (rows.isEmpty())
        return result;
    if (!reading::isValidPlanName(plan)) {
        result.outcome = Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
        return result;
    }
    // A list that does not hold plan rows prints nothing.
    if (rows.first().indexOf(QStringLiteral("用户编号")) < 0) {
        result.outcome = Outcome::failed(QStringLiteral("MainQuery: Field '用户编号' not found"));
        return result;
    }
    const QString t = reading::customerTable(plan);
    for (const QSqlRecord& row : rows) {
        const TicketValues values = ticketValues(row, operatorName, today);
        PrintTarget target;
        QString error;
        if (!printTicket(ticket, values, background, &target, &error)) {
            result.outcome = Outcome::failed(error);
            return result;
        }
        if (target.isPdf())
            result.pdfFiles << target.pdfPath;
        QString dbError;
        if (!connection.runStep(
                [&](Step& step) {
                    step.exec(QStringLiteral("update %1 set 票据状态='已打印',收费人员=? where 用户编号=?").arg(t),
                              {operatorName, row.value(QStringLiteral("用户编号"))});
                },
                &dbError)) {
            result.outcome = Outcome::failed(dbError);
            return result;
        }
        ++result.printed;
    }
    return result;
}

Outcome resetPrintState(Connection& connection, const QString& plan, const QString& master, const QString& first,
                        const QString& last)
{
    if (master.isEmpty() || first.isEmpty() || last.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请设置完整信息后再修改为未打印"), MsgIcon::Information);
    bool ok1 = false, ok2 = false;
    const qlonglong from = first.toLongLong(&ok1);
    const qlonglong to = last.toLongLong(&ok2);
    if (!ok1 || !ok2)
        return Outcome::failed(quorvel::notIntegerText(ok1 ? last : first));
    if (!reading::isValidPlanName(plan))
        return Outcome::failed(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
    QString error;
    if (!connection.runStep(
            [&](Step& step) {
                step.exec(QStringLiteral("update %1 set 票据状态='未打印' where 所属总表=? and 本组序号>=? and 本组序号<=? "
                                             "and 票据状态='已打印'")
                              .arg(reading::customerTable(plan)),
                          {master, from, to});
            },
            &error))
        return Outcome::failed(error);
    return Outcome::ok();
}

}  // namespace quorvel::invoice
