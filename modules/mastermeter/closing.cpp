#include "closing.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::mstm {

namespace {
const QString kCustomers = QStringLiteral("select count(*) from G_抄表信息 where 总表名称=?");
const QString kCustomersRemain = QStringLiteral("该总表下有用户,不可以销户!");
}  // namespace

ClosingCheck checkClosing(Connection& conn, const MasterApplication& in)
{
    ClosingCheck out;
    if (in.reason.isEmpty()) {
        out.outcome = Outcome::refused(QStringLiteral("提示"), QStringLiteral("请填写申请理由!"), MsgIcon::Information);
        return out;
    }
    // Refused before the clerk is asked to confirm, as the application itself would refuse it.
    if (!fields::strictDate(in.date)) {
        out.outcome = Outcome::refused(kTipCaption, fields::notDateText(QStringLiteral("申请日期")));
        return out;
    }
    // Every customer record naming the master meter counts, closed accounts included.
    const bool any = conn.scalar(kCustomers, {in.name}).toInt() > 0;
    if (any) {
        out.customersRemain = true;
        out.outcome =
            Outcome::refused(QStringLiteral("申请提示"), kCustomersRemain, MsgIcon::Information);
    }
    return out;
}

Outcome applyClosing(Connection& conn, const MasterApplication& in)
{
    return runRefusable(conn, [&](Step& s) {
        const QString applied = requireApplication(s, QStringLiteral("R_B总表销户"), in);
        // A customer may have joined the master meter while the clerk answered the question.
        if (s.scalar(kCustomers, {in.name}).toInt() > 0)
            refuse(QStringLiteral("申请提示"), kCustomersRemain);
        s.exec(QStringLiteral("insert into R_B总表销户(传票编号,申请日期,总表名称,总表别名,销户理由,传票状态) "
                              "values(?,?,?,?,?,'1')"),
               {in.number, applied, in.name, in.alias, in.reason});
    });
}

Outcome buildClosing(Connection& conn, const Choice& voucher, const QString& fitter)
{
    if (voucher.empty())
        return Outcome::ok();
    return runRefusable(conn, [&](Step& s) {
        s.exec(QStringLiteral("update R_B总表销户 set 施工人员=?, 传票状态='2' where id=? and 传票状态='1'"),
               {fitter, voucher.id});
        requireVoucherMoved(s);
    });
}

Outcome archiveClosing(Connection& conn, const Choice& voucher, const QString& remark)
{
    if (voucher.empty())
        return Outcome::refused(QStringLiteral("归档提示"), QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!"),
                                MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        QSqlQuery v = archiveVoucher(s, QStringLiteral("R_B总表销户"), voucher.id, QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("总表名称, 总表别名"));
        // A remark typed into the list stays unless the dialog's memo has one.
        if (!remark.isEmpty())
            s.exec(QStringLiteral("update R_B总表销户 set 归档备注=? where id=?"), {remark, voucher.id});
        const QVariantList master{v.value(0).toString(), v.value(1).toString()};
        // A customer may have moved onto the master meter since the application (a relocation, a data
        // change): the register is held still while it is looked at again.
        if (conn.backend() == Backend::Postgres)
            s.exec(QStringLiteral("lock table G_抄表信息 in share mode"));
        if (s.scalar(kCustomers, {master.first()}).toInt() > 0)
            refuse(QStringLiteral("归档提示"), kCustomersRemain);
        const QString where = QStringLiteral("总表名称=? and 总表别名=?");
        s.exec(QStringLiteral("update E_水表信息 set 水表状态='待拆' "
                              "where 水表编号 in (select 水表编号 from D_总表信息 where %1)").arg(where),
               master);
        s.exec(QStringLiteral("insert into E_水表日志(水表编号,用户编号,操作状态,操作时间,操作备注) "
                              "select 水表编号, 总表别名, '待拆', ?, '总表销户水表待拆校验或报废' "
                              "from D_总表信息 where %1").arg(where),
               QVariantList{todayText()} + master);
        s.exec(QStringLiteral("update D_总表信息 set 总表性质='销户' where %1").arg(where), master);
    });
}

}  // namespace quorvel::mstm
