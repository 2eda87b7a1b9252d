#include "fault.h"

#include <QSqlQuery>

#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/dialect.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::mstm {

namespace {
const QString kHint = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");
const QString kTable = QStringLiteral("R_C总表故障");

// The master meter's rows in the open plans `plans` (as reading::holdOpenPlans gave them) start the new meter
// from its fitted reading. A plan that has read the master meter already read the old meter: its submission
// would carry that reading on to the new one, so the archive waits for it.
void startOpenPlansFrom(Connection& conn, Step& s, const QStringList& plans, const QVariant& name,
                        const QVariant& newMeter, const QVariant& reading)
{
    const bool server = conn.backend() == Backend::Postgres;
    if (plans.isEmpty())
        return;
    QStringList tables;
    {
        QSqlQuery q = s.exec(conn.dialect().listTablesSql());
        while (q.next())
            tables << q.value(0).toString().toLower();
    }
    const QString lock = server ? QStringLiteral(" for update") : QString();
    for (const QString& plan : plans) {
        if (!tables.contains(reading::masterTable(plan).toLower()))
            continue;
        const QString b = reading::masterTable(plan);
        bool read = false;
        QSqlQuery rows = s.exec(QStringLiteral("select 本期示数 from %1 where 总表名称=?%2").arg(b, lock), {name});
        while (rows.next())
            read = read || !rows.value(0).isNull();
        if (read)
            refuse(kHint, QStringLiteral("总表[%1]在计划[%2]中已经抄表,请先提交该计划再归档!")
                              .arg(trimBlanks(name.toString()), plan));
        s.exec(QStringLiteral("update %1 set 水表编号=?, 上期示数=? where 总表名称=? and 本期示数 is null").arg(b),
               {newMeter, reading, name});
    }
}
}  // namespace

QStringList replacementMeters(Connection& conn)
{
    return lookupTexts(conn, stockMeterSelect());
}

Outcome applyFault(Connection& conn, const MasterApplication& in)
{
    if (in.reason.isEmpty())
        return Outcome::refused(kHint, kIncomplete, MsgIcon::Information);
    // The meter being replaced is the master meter's meter when the fault is reported.
    return runRefusable(conn, [&](Step& s) {
        const QString applied = requireApplication(s, kTable, in);
        s.exec(QStringLiteral("insert into R_C总表故障(传票编号,申请日期,总表名称,总表别名,故障事由,传票状态,原表编号,是否核减) "
                              "values(?,?,?,?,?,'2',"
                              "(select min(水表编号) from D_总表信息 where 总表名称=? and 总表别名=?),0)"),
               {in.number, applied, in.name, in.alias, in.reason, in.name, in.alias});
    });
}

Outcome surveyFault(Connection& conn, const Choice& voucher, const QString& volume, const QString& surveyor,
                    const QString& remark)
{
    if (voucher.empty() || volume.isEmpty() || surveyor.isEmpty())
        return Outcome::refused(kHint, kIncomplete, MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        const qlonglong credited = requireCount(volume, QStringLiteral("贴补水量"));
        s.exec(QStringLiteral("update R_C总表故障 set 贴补水量=?, 勘查人员=?, 勘查备注=?, 传票状态='3' "
                              "where id=? and 传票状态='2'"),
               {credited, surveyor, remark, voucher.id});
        requireVoucherMoved(s);
    });
}

Outcome buildFault(Connection& conn, const Choice& voucher, const QString& meter, const QString& reading,
                   const QString& fitter, const QString& remark)
{
    if (voucher.empty() || meter.isEmpty() || reading.isEmpty() || fitter.isEmpty())
        return Outcome::refused(kHint, QStringLiteral("数据收集不全,请检查输入!"), MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        const qlonglong newReading = requireCount(reading, QStringLiteral("示数"));
        s.exec(QStringLiteral("update R_C总表故障 set 新表编号=?, 新表示数=?, 施工人员=?, 施工备注=?, 传票状态='4' "
                              "where id=? and 传票状态='3'"),
               {meter, newReading, fitter, remark, voucher.id});
        requireVoucherMoved(s);
    });
}

Outcome archiveFault(Connection& conn, const Choice& voucher, const QString& remark, const QString& alias)
{
    return archiveFilledIn(conn, kTable, voucher, {remark, alias}, QStringLiteral("4"), QStringLiteral("5"),
                           QStringLiteral("总表名称, 原表编号, 新表编号, 新表示数, 贴补水量, 是否核减"), [&](Step& s, QSqlQuery& v) {
        // The open plans before the master meter's row that submission writes and before their rows; a plan
        // being generated meanwhile reads the master meter's reading after this step.
        const QStringList plans = reading::holdOpenPlans(s);
        const QVariant name = v.value(0), oldMeter = v.value(1), newMeter = v.value(2);
        const QVariant reading = v.value(3), volume = v.value(4), deduct = v.value(5);
        // The plans' rows before the master meter's row, which submission writes after them.
        startOpenPlansFrom(conn, s, plans, name, newMeter, reading);
        // Every row is found by the old meter before anything changes it. No master meter carries it any
        // more when an earlier fault of the same master meter replaced it: nothing may change then.
        s.exec(QStringLiteral("update D_总表信息 set 水表编号=? where 水表编号=? and 总表名称=?"), {newMeter, oldMeter, name});
        if (s.rowsAffected() == 0)
            refuse(kHint, QStringLiteral("没有找到使用原表[%1]的总表,不能归档!").arg(trimBlanks(oldMeter.toString())));
        s.exec(QStringLiteral("update N_总表示数 set 水表编号=? where 总表名称=? and 水表编号=?"), {newMeter, name, oldMeter});
        s.exec(QStringLiteral("update N_总抄示数 set 水表编号=?, 抄表示数=?, 贴补水量=?, 是否核减=? "
                              "where 总表名称=? and 水表编号=?"),
               {newMeter, reading, volume, deduct, name, oldMeter});
        s.exec(QStringLiteral("update E_水表信息 set 水表状态='待校' where 水表编号=?"), {oldMeter});
        takeStockMeter(s, newMeter.toString());
        // The next plan starts the new meter from its fitted reading, never from the old meter's last one.
        s.exec(QStringLiteral("update D_总表信息 set 抄表示数=? where 总表名称=? and 水表编号=?"), {reading, name, newMeter});
    });
}

}  // namespace quorvel::mstm
