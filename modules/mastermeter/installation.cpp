#include "installation.h"

#include <QSqlQuery>

#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::mstm {

namespace {
const QString kMissing = QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!");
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

Outcome applyInstallation(Connection& conn, const InstallationApplication& in, QString* number)
{
    if (in.name.isEmpty() || in.alias.isEmpty() || in.kind.isEmpty() || in.address.isEmpty())
        return Outcome::refused(kTipCaption, kMissing, MsgIcon::Information);
    const bool postgres = conn.backend() == Backend::Postgres;
    QString given;
    const Outcome o = runRefusable(conn, [&](Step& s) {
        fields::requireFits(s, kTable, QStringLiteral("总表名称"), in.name, QStringLiteral("总表名称"));
        fields::requireFits(s, kTable, QStringLiteral("总表别名"), in.alias, QStringLiteral("总表别名"));
        fields::requireFits(s, kTable, QStringLiteral("安装地址"), in.address, QStringLiteral("安装地址"));
        fields::requireFits(s, kTable, QStringLiteral("总表性质"), in.kind, QStringLiteral("总表性质"));
        const QString applied = dateText(fields::requireDate(in.date, QStringLiteral("申请日期")));
        // The count gives the number and the alias test reads the pending vouchers: no other application
        // may slip in between.
        if (postgres)
            s.exec(QStringLiteral("lock table Q_总表申请 in exclusive mode"));
        const bool aliasTaken =
            s.scalar(QStringLiteral("select count(*) from D_总表信息 where 总表别名=?"), {in.alias}).toInt() > 0 ||
            s.scalar(QStringLiteral("select count(*) from Q_总表申请 where 总表别名=? and 传票状态 in ('2','3','4')"),
                     {in.alias})
                    .toInt() > 0;
        if (aliasTaken)
            refuse(kTipCaption, QStringLiteral("水表别名已经存在,请重新设置水表别名!"));
        given = installationNumber(in.prefix, s.scalar(QStringLiteral("select count(*) from Q_总表申请")).toInt());
        s.exec(QStringLiteral("insert into Q_总表申请(申请时间,传票编号,总表名称,总表别名,总表性质,安装地址,传票状态) "
                              "values(?,?,?,?,?,?,'2')"),
               {applied, given, in.name, in.alias, in.kind, in.address});
    });
    if (o.done() && number)
        *number = given;
    return o;
}

Outcome surveyInstallation(Connection& conn, const Choice& voucher, const QString& keeper, const QString& allowedLoss)
{
    if (voucher.empty() || keeper.isEmpty() || allowedLoss.isEmpty())
        return Outcome::refused(kTipCaption, kMissing, MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        fields::requireFits(s, kTable, QStringLiteral("水损定额"), allowedLoss, QStringLiteral("水损定额"));
        s.exec(QStringLiteral("update Q_总表申请 set 维护人员=?, 水损定额=?, 传票状态='3' where id=? and 传票状态='2'"),
               {keeper, allowedLoss, voucher.id});
        requireVoucherMoved(s);
    });
}

Outcome buildInstallation(Connection& conn, const Choice& voucher, const QString& meter, const QString& date)
{
    if (voucher.empty() || meter.isEmpty() || blankDate(date))
        return Outcome::refused(kOrderHint, kMissing, MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        // The box's separators may be "/" as well.
        const QDate built = fields::requireDate(QString(date).replace(QLatin1Char('/'), QLatin1Char('-')),
                                                QStringLiteral("施工日期"));
        s.exec(QStringLiteral("update Q_总表申请 set 水表编号=?, 施工时间=?, 传票状态='4' where id=? and 传票状态='3'"),
               {meter, built.toString(QStringLiteral("yyyy-MM-dd")), voucher.id});
        requireVoucherMoved(s);
    });
}

Outcome archiveInstallation(Connection& conn, const Choice& voucher)
{
    if (voucher.empty())
        return Outcome::refused(kOrderHint, kMissing, MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        QSqlQuery v = archiveVoucher(s, kTable, voucher.id, QStringLiteral("4"), QStringLiteral("5"),
                                     QStringLiteral("水表编号,总表名称,总表别名,安装地址,维护人员,总表性质"));
        const QString meter = trimBlanks(v.value(0).toString());
        const QVariant name = v.value(1), alias = v.value(2);
        takeStockMeter(s, meter);
        // The first plan starts from the new meter's initial reading.
        const QVariant initial =
            s.scalar(QStringLiteral("select max(初始示数) from E_水表信息 where 水表编号=?"), {meter});
        s.exec(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,总表位置,管理人员,总表性质,抄表示数) "
                              "values(?,?,?,?,?,?,?)"),
               {meter, name, alias, v.value(3), v.value(4), v.value(5), initial});
        // The reading row carries the alias too, so that a sewage credit finds it.
        s.exec(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,总表别名,抄表示数) values(?,?,?,?)"),
               {meter, name, alias, initial});
    });
}

}  // namespace quorvel::mstm
