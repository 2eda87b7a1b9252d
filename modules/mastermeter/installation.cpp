#include "installation.h"

#include "run_step.h"
#include "quorvel/texts.h"

namespace quorvel::mstm {

namespace {
const QString kMissing = QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!");
const QString kHint = QStringLiteral("提示");
const QString kOrderHint = QStringLiteral("客户申请提示提示");
const QString kTable = QStringLiteral("Q_总表申请");

bool blankDate(const QString& text)
{
    for (const QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}
}  // namespace

int installationVoucherCount(Connection& conn)
{
    return conn.scalar(QStringLiteral("select count(*) from Q_总表申请")).toInt();
}

Outcome applyInstallation(Connection& conn, const InstallationApplication& in)
{
    if (in.name.isEmpty() || in.alias.isEmpty() || in.kind.isEmpty() || in.address.isEmpty())
        return Outcome::refusal(kHint, kMissing);
    return runVoucherStep(conn, [&](Step& s) {
        s.exec(QStringLiteral("insert into Q_总表申请(申请时间,传票编号,总表名称,总表别名,总表性质,安装地址,传票状态) "
                              "values(?,?,?,?,?,?,'2')"),
               {in.date, in.number, in.name, in.alias, in.kind, in.address});
        return 1;
    });
}

Outcome surveyInstallation(Connection& conn, const Choice& voucher, const QString& keeper, const QString& allowedLoss)
{
    if (voucher.empty() || keeper.isEmpty() || allowedLoss.isEmpty())
        return Outcome::refusal(kHint, kMissing);
    return runVoucherStep(conn, [&](Step& s) {
        s.exec(QStringLiteral("update Q_总表申请 set 维护人员=?, 水损定额=?, 传票状态='3' where id=? and 传票状态='2'"),
               {keeper, allowedLoss, voucher.id});
        return s.rowsAffected();
    });
}

Outcome buildInstallation(Connection& conn, const Choice& voucher, const QString& meter, const QString& date)
{
    if (voucher.empty() || meter.isEmpty() || blankDate(date))
        return Outcome::refusal(kOrderHint, kMissing);
    return runVoucherStep(conn, [&](Step& s) {
        s.exec(QStringLiteral("update Q_总表申请 set 水表编号=?, 施工时间=?, 传票状态='4' where id=? and 传票状态='3'"),
               {meter, date, voucher.id});
        return s.rowsAffected();
    });
}

Outcome archiveInstallation(Connection& conn, const Choice& voucher)
{
    if (voucher.empty())
        return Outcome::refusal(kOrderHint, kMissing);
    return runVoucherStep(conn, [&](Step& s) {
        // Another desk may have archived it meanwhile: then nothing is created twice.
        if (!voucherInState(s, kTable, voucher.id, QStringLiteral("4")))
            return 0;
        const QVariantList id{voucher.id};
        s.exec(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,总表位置,管理人员,总表性质) "
                              "select 水表编号,总表名称,总表别名,安装地址,维护人员,总表性质 from Q_总表申请 where id=?"),
               id);
        // The reading row carries the alias too, so that a sewage credit finds it.
        s.exec(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,总表别名,抄表示数) "
                              "select E_水表信息.水表编号, Q_总表申请.总表名称, Q_总表申请.总表别名, E_水表信息.初始示数 "
                              "from Q_总表申请, E_水表信息 "
                              "where E_水表信息.水表编号=Q_总表申请.水表编号 and Q_总表申请.id=?"),
               id);
        s.exec(QStringLiteral("update E_水表信息 set 水表状态='在用' "
                              "where 水表编号 = (select 水表编号 from Q_总表申请 where id=?)"),
               id);
        s.exec(QStringLiteral("update Q_总表申请 set 传票状态='5' where id=?"), id);
        return 1;
    });
}

}  // namespace quorvel::mstm
