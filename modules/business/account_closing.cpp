#include "account_closing.h"

#include <QSqlQuery>

#include "new_connection.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"
#include "shared_steps.h"

namespace quorvel::business {

namespace {
const QString kTable = QStringLiteral("O_C销户营业");
const QString kKind = QStringLiteral("申请种类='销户'");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");

QString where(const char* state)
{
    return QStringLiteral(" from O_C销户营业 where 申请种类='销户' and 执行情况='%1'").arg(QString::fromUtf8(state));
}
}  // namespace

QString closingListSql(ClosingList list)
{
    const QString head = QStringLiteral("select id as %1,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话")
                             .arg(QLatin1String(kOrderRowColumn));
    switch (list) {
    case ClosingList::Opener:
        return head + QStringLiteral(" from O_C销户营业 where 申请种类='销户' and not(执行情况='已入库')");
    case ClosingList::Survey: return head + QStringLiteral(",申请种类,申请理由,水表示数,应缴水费,勘查人员") + where("待勘查");
    case ClosingList::Construction: return head + QStringLiteral(",申请种类,申请理由,施工人员") + where("待施工");
    case ClosingList::Archive: return head + QStringLiteral(",申请种类,申请理由,施工人员") + where("待入库");
    case ClosingList::ArchiveAfter: return head + QStringLiteral(",申请种类,申请理由") + where("待入库");
    }
    return QString();
}

Outcome applyClosing(Connection& connection, const FaultApplication& a)
{
    if (anyEmpty({a.kind, a.reason}))
        return Outcome::refused(kTipCaption, kIncomplete, MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        requireTextsFit(step, QStringLiteral("O_C销户营业"),
                        {{trimBlanks(a.orderNo), "传票号"}, {trimBlanks(a.owner.owner), "户主姓名"},
                         {trimBlanks(a.owner.contact), "联系人"}, {trimBlanks(a.owner.phone), "联系电话"},
                         {trimBlanks(a.owner.address), "联系地址"}, {trimBlanks(a.kind), "申请种类"},
                         {trimBlanks(a.reason), "申请理由"}});
        step.exec(QStringLiteral("insert into O_C销户营业 (传票号, 用户编号, 申请日期, 户主姓名, 联系人, 联系电话, 联系地址, 申请种类, "
                                 "申请理由, 执行情况) values (?,?,?,?,?,?,?,?,?,'待勘查')"),
                  {trimBlanks(a.orderNo), trimBlanks(a.customer), trimBlanks(a.date), trimBlanks(a.owner.owner),
                   trimBlanks(a.owner.contact), trimBlanks(a.owner.phone), trimBlanks(a.owner.address),
                   trimBlanks(a.kind), trimBlanks(a.reason)});
    });
}

Outcome surveyClosing(Connection& connection, const QString& orderNo, const QString& reading, const QString& amount,
                      const QString& surveyor, const QVariant& rowId)
{
    if (anyEmpty({orderNo, reading, amount, surveyor}))
        return Outcome::refused(kTipCaption, kIncomplete, MsgIcon::Information);
    if (const auto problem = amountProblem(amount, QStringLiteral("应缴水费")))
        return *problem;
    const auto whole = numericOrNull(reading, 0);
    const auto money = numericOrNull(amount, 2);
    if (!whole || !money)
        return Outcome::failed(QStringLiteral("'%1' is not a valid floating point value").arg(trimBlanks(!whole ? reading : amount)));
    return runRefusable(connection, [&](Step& step) {
        const ChosenOrder row = chosenOrder(step, kTable, rowId, orderNo, QStringLiteral("待勘查"), kKind);
        if (row.id.isValid())
            moveOrderRow(step, kTable, QStringLiteral("水表示数=?, 应缴水费=?, 勘查人员=?, 执行情况='待施工'"),
                         {*whole, *money, trimBlanks(surveyor)}, row.id, QStringLiteral("待勘查"));
    });
}

Outcome buildClosing(Connection& connection, const QString& orderNo, const QString& fitter, const QVariant& rowId)
{
    if (anyEmpty({orderNo, fitter}))
        return Outcome::refused(kTipCaption, QStringLiteral("你没有选择传票号或者确认施工人员!"), MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        const ChosenOrder row = chosenOrder(step, kTable, rowId, orderNo, QStringLiteral("待施工"), kKind);
        if (row.id.isValid())
            moveOrderRow(step, kTable, QStringLiteral("施工人员=?, 执行情况='待入库'"), {trimBlanks(fitter)}, row.id,
                         QStringLiteral("待施工"));
    });
}

Outcome archiveClosing(Connection& connection, const BusinessArchive& a)
{
    if (anyEmpty({a.orderNo, a.decision, a.remark}))
        return Outcome::refused(kTipCaption, QStringLiteral("你的有关设置还没有完成,请检查并设置完整"), MsgIcon::Information);
    const QString orderNo = trimBlanks(a.orderNo);
    const QString remark = trimBlanks(a.remark);
    return runRefusable(connection, [&](Step& step) {
        const ChosenOrder row = chosenOrder(step, kTable, a.rowId, orderNo, QStringLiteral("待入库"), kKind);
        if (!row.id.isValid())
            return;  // nothing of this number waited for its archive
        if (trimBlanks(a.decision) != QStringLiteral("同意")) {
            moveOrderRow(step, kTable, QStringLiteral("执行情况='未入库', 执行说明=?"), {remark}, row.id, QStringLiteral("待入库"));
            return;
        }
        // The customer is the order's, whatever the box shows.
        const QString customer = row.customer;
        if (customer.isEmpty())
            throw Refusal(Outcome::refused(kTipCaption, staleOrderText(), MsgIcon::Information));
        moveOrderRow(step, kTable, QStringLiteral("执行情况='已入库', 执行说明=?"), {remark}, row.id, QStringLiteral("待入库"));
        // The meter is found through the number that the next statement overwrites.
        setCustomerMeterState(step, customer, QStringLiteral("待校"));
        step.exec(QStringLiteral("update G_抄表信息 set 水表编号='销户' where 用户编号=?"), {customer});
        storeLatestOrder(step, customer, orderNo);
    });
}

}  // namespace quorvel::business
