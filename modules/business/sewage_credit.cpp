#include "sewage_credit.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {
const QString kTip = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");
}

QString sewageListSql(SewageList list)
{
    const QString head = QStringLiteral("select 传票号,申请日期,用户编号,户主姓名,申请种类,申请理由,开始示数,结束示数,是否核减,勘查人员 "
                                        "from O_A排污营业 where 执行情况=");
    switch (list) {
    case SewageList::Opener: return head + QStringLiteral("'已入库'");
    case SewageList::Open: return head + QStringLiteral("'待勘查'");
    case SewageList::Archive: return head + QStringLiteral("'待入库'");
    }
    return QString();
}

Outcome applySewage(Connection& connection, const SewageApplication& a)
{
    if (anyEmpty({a.kind, a.reason}))
        return Outcome::refused(kTip, kIncomplete, MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        step.exec(QStringLiteral("insert into O_A排污营业 (传票号, 用户编号, 申请日期, 户主姓名, 申请种类, 申请理由, 执行情况) "
                                 "values (?,?,?,?,?,?,'待勘查')"),
                  {trimBlanks(a.orderNo), trimBlanks(a.customer), trimBlanks(a.date), trimBlanks(a.owner),
                   trimBlanks(a.kind), trimBlanks(a.reason)});
    });
}

Outcome surveySewage(Connection& connection, const SewageSurvey& s)
{
    if (anyEmpty({s.orderNo, s.start, s.end, s.surveyor}))
        return Outcome::refused(kTip, kIncomplete, MsgIcon::Information);
    bool okStart = false, okEnd = false;
    const qlonglong start = trimBlanks(s.start).toLongLong(&okStart);
    const qlonglong end = trimBlanks(s.end).toLongLong(&okEnd);
    if (!okStart || !okEnd)
        return Outcome::failed(quorvel::notIntegerText(trimBlanks(okStart ? s.end : s.start)));
    if (!(start < end))
        return Outcome::refused(kTip, QStringLiteral("输入的开始示数必须小于结束示数,请输入正确的数值!"), MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        step.exec(QStringLiteral("update O_A排污营业 set 开始示数=?, 结束示数=?, 是否核减=?, 勘查人员=?, 执行情况='待入库' "
                                 "where 传票号=? and 执行情况='待勘查'"),
                  {start, end, s.deduct ? 1 : 0, trimBlanks(s.surveyor), trimBlanks(s.orderNo)});
    });
}

Outcome archiveSewage(Connection& connection, const BusinessArchive& a)
{
    if (anyEmpty({a.orderNo, a.decision, a.remark}))
        return Outcome::refused(kTip, QStringLiteral("你的有关设置还没有完成,请检查并设置完整"), MsgIcon::Information);
    const QString orderNo = trimBlanks(a.orderNo);
    const QString remark = trimBlanks(a.remark);
    return runRefusable(connection, [&](Step& step) {
        if (trimBlanks(a.decision) != QStringLiteral("同意")) {
            refuseArchive(step, QStringLiteral("O_A排污营业"), orderNo, QStringLiteral("待入库"), remark);
            return;
        }
        QSqlQuery q = step.exec(QStringLiteral("select id, 用户编号, 结束示数 - 开始示数, 是否核减 from O_A排污营业 "
                                               "where 传票号=? and 执行情况='待入库' order by id"),
                                {orderNo});
        if (!q.next())
            return;
        const QVariant id = q.value(0);
        const QString orderCustomer = q.value(1).toString();
        const QVariant volume = q.value(2), deduct = q.value(3);
        step.exec(QStringLiteral("update O_A排污营业 set 执行情况='已入库', 执行说明=? where id=?"), {remark, id});
        step.exec(QStringLiteral("update K_水表示数 set 贴补水量=?, 贴补核减=? where 用户编号=?"), {volume, deduct, orderCustomer});
        storeLatestOrder(step, trimBlanks(a.customer), orderNo);
    });
}

}  // namespace quorvel::business
