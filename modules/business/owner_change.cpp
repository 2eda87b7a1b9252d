/*
 * Runs the owner-change orders of O_B更名营业: a pending list, a lookup of the customer's stored
 * number, an application that inserts a row as '待入库', and an archiving step that either cancels
 * the row or copies its owner data into H_用户信息. Both writes run inside runRefusable. The shared
 * checks and row moves work on the same Step there. Archiving takes the new owner data from the
 * stored row, not from the form.
 */
#include "owner_change.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/texts.h"
#include "shared_steps.h"

namespace quorvel::business {

QString ownerChangePendingSql()
{
    // The row id is aliased to kOrderRowColumn so that the panel can return the chosen row; only
    // pending 更名 and 过户 orders are listed.
    return QStringLiteral("select id as %1,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话,申请种类,申请理由 "
                          "from O_B更名营业 where (申请种类='更名' or 申请种类='过户') and 执行情况='待入库'")
        .arg(QLatin1String(kOrderRowColumn));
}

QString storedOrderNo(Connection& connection, const QString& customer)
{
    // Ordered by id, so the customer's earliest new-connection row gives the number; with no row
    // the result is empty.
    QSqlQuery q = connection.exec(QStringLiteral("select 传票号 from F_报装申请 where 用户编号=? order by id"), {customer});
    return q.next() ? trimBlanks(q.value(0).toString()) : QString();
}

Outcome applyOwnerChange(Connection& connection, const OwnerChange& a)
{
    // Every listed field must be non-empty before any database work; the date and the customer are
    // passed on to requireApplicationDate and requireApplicable.
    if (anyEmpty({a.owner, a.contact, a.phone, a.address, a.kind, a.reason}))
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"),
                                MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        // Texts are trimmed here in the same way as in the insert below, so the length check sees
        // the values that are stored.
        requireTextsFit(step, QStringLiteral("O_B更名营业"),
                        {{trimBlanks(a.orderNo), "传票号"}, {trimBlanks(a.owner), "户主姓名", "新户主名"},
                         {trimBlanks(a.contact), "联系人", "新联系人"}, {trimBlanks(a.phone), "联系电话", "新电话"},
                         {trimBlanks(a.address), "联系地址", "新地址"}, {trimBlanks(a.kind), "申请种类"},
                         {trimBlanks(a.reason), "申请理由"}});
        const QString date = requireApplicationDate(a.date);
        requireApplicable(step, a.orderNo, a.customer, QString(), false);
        step.exec(QStringLiteral("insert into O_B更名营业 (传票号, 申请日期, 用户编号, 户主姓名, 联系人, 联系电话, 联系地址, 申请种类, "
                                 "申请理由, 执行情况) values (?,?,?,?,?,?,?,?,?,'待入库')"),
                  {trimBlanks(a.orderNo), date, trimBlanks(a.customer), trimBlanks(a.owner),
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
        const ChosenOrder row = chosenOrder(step, QStringLiteral("O_B更名营业"), a.rowId, orderNo, QStringLiteral("待入库"));
        // With no pending row of the number, the step changes nothing.
        if (!row.id.isValid())
            return;
        const QVariant id = row.id;
        // Any decision other than 同意, including an empty one, cancels the order and stores the
        // remark as its explanation.
        if (trimBlanks(a.decision) != QStringLiteral("同意")) {
            moveOrderRow(step, QStringLiteral("O_B更名营业"), QStringLiteral("执行情况='撤销', 执行说明=?"), {remark}, id,
                         QStringLiteral("待入库"));
            return;
        }
        // Everything comes from the order, the customer too.
        QSqlQuery q = step.exec(QStringLiteral("select 户主姓名, 联系人, 联系电话, 联系地址 from O_B更名营业 where id=?"), {id});
        // The row was just chosen by id in this step, so next() is expected to land on it.
        q.next();
        const QString orderCustomer = row.customer;
        // The order matches the update's placeholders, with the customer last for its where
        // clause.
        const QVariantList data{q.value(0), q.value(1), q.value(2), q.value(3), orderCustomer};
        // The order row is marked 已入库 before the customer data is overwritten, with 待入库 given as
        // the state it is expected to be in.
        moveOrderRow(step, QStringLiteral("O_B更名营业"), QStringLiteral("执行情况='已入库', 执行说明=?"), {remark}, id,
                     QStringLiteral("待入库"));
        step.exec(QStringLiteral("update H_用户信息 set 户主姓名=?, 联系人=?, 联系电话=?, 家庭住址=? where 用户编号=?"), data);
        storeLatestOrder(step, orderCustomer, orderNo);
    });
}

}  // namespace quorvel::business
