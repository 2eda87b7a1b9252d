#include "owner_change.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::business {

QString ownerChangePendingSql()
{
    return QStringLiteral("select 传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话,申请种类,申请理由 from O_B更名营业 "
                          "where (申请种类='更名' or 申请种类='过户') and 执行情况='待入库'");
}

QString storedOrderNo(Connection& connection, const QString& customer)
{
    QSqlQuery q = connection.exec(QStringLiteral("select 传票号 from F_报装申请 where 用户编号=? order by id"), {customer});
    return q.next() ? trimBlanks(q.value(0).toString()) : QString();
}

Outcome applyOwnerChange(Connection& connection, const OwnerChange& a)
{
    if (anyEmpty({a.owner, a.contact, a.phone, a.address, a.kind, a.reason}))
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"),
                                MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        step.exec(QStringLiteral("insert into O_B更名营业 (传票号, 申请日期, 用户编号, 户主姓名, 联系人, 联系电话, 联系地址, 申请种类, "
                                 "申请理由, 执行情况) values (?,?,?,?,?,?,?,?,?,'待入库')"),
                  {trimBlanks(a.orderNo), trimBlanks(a.date), trimBlanks(a.customer), trimBlanks(a.owner),
                   trimBlanks(a.contact), trimBlanks(a.phone), trimBlanks(a.address), trimBlanks(a.kind),
                   trimBlanks(a.reason)});
    });
}

Outcome archiveOwnerChange(Connection& connection, const BusinessArchive& a)
{
    const QString orderNo = trimBlanks(a.orderNo);
    if (orderNo.isEmpty())
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("请选择你要入库的传票号!"), MsgIcon::Information);
    const QString remark = trimBlanks(a.remark);
    return runRefusable(connection, [&](Step& step) {
        // The pending order of the number: an archived or cancelled one of the same number stays as it is.
        QSqlQuery q = step.exec(QStringLiteral("select id, 用户编号, 户主姓名, 联系人, 联系电话, 联系地址 from O_B更名营业 "
                                               "where 传票号=? and 执行情况='待入库' order by id"),
                                {orderNo});
        if (!q.next())
            return;
        const QVariant id = q.value(0);
        if (trimBlanks(a.decision) != QStringLiteral("同意")) {
            step.exec(QStringLiteral("update O_B更名营业 set 执行情况='撤销', 执行说明=? where id=?"), {remark, id});
            return;
        }
        const QString orderCustomer = q.value(1).toString();
        const QVariantList data{q.value(2), q.value(3), q.value(4), q.value(5), orderCustomer};
        step.exec(QStringLiteral("update O_B更名营业 set 执行情况='已入库', 执行说明=? where id=?"), {remark, id});
        step.exec(QStringLiteral("update H_用户信息 set 户主姓名=?, 联系人=?, 联系电话=?, 家庭住址=? where 用户编号=?"), data);
        storeLatestOrder(step, trimBlanks(a.customer), orderNo);
    });
}

}  // namespace quorvel::business
