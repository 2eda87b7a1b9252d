#include "sewage.h"

#include <QSqlQuery>

#include "run_step.h"

namespace quorvel::mstm {

namespace {
const QString kHint = QStringLiteral("提示");
}

Outcome applySewage(Connection& conn, const MasterApplication& in)
{
    if (in.reason.isEmpty())
        return Outcome::refusal(kHint, QStringLiteral("请填写申请理由!"));
    return runVoucherStep(conn, [&](Step& s) {
        s.exec(QStringLiteral("insert into R_D总表排污(传票编号,申请日期,总表名称,总表别名,申请理由,传票状态) "
                              "values(?,?,?,?,?,'2')"),
               {in.number, in.date, in.name, in.alias, in.reason});
        return 1;
    });
}

Outcome surveySewage(Connection& conn, const Choice& voucher, const QString& startReading, const QString& endReading,
                     const QString& surveyor, bool deduct)
{
    if (voucher.empty() || startReading.isEmpty() || endReading.isEmpty() || surveyor.isEmpty())
        return Outcome::refusal(kHint, QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    const auto start = wholeNumber(startReading);
    if (!start)
        return notWholeNumber(startReading);
    const auto end = wholeNumber(endReading);
    if (!end)
        return notWholeNumber(endReading);
    return runVoucherStep(conn, [&](Step& s) {
        s.exec(QStringLiteral("update R_D总表排污 set 开始示数=?, 结束示数=?, 勘查人员=?, 是否核减=?, 传票状态='3' "
                              "where id=? and 传票状态='2'"),
               {*start, *end, surveyor, deduct ? 1 : 0, voucher.id});
        return s.rowsAffected();
    });
}

Outcome archiveSewage(Connection& conn, const Choice& voucher, const QString& alias, const QString& remark)
{
    if (voucher.empty() || alias.isEmpty() || remark.isEmpty())
        return Outcome::refusal(kHint, QStringLiteral("你的有关设置还没有完成,请检查并设置完整"));
    return runVoucherStep(conn, [&](Step& s) {
        QSqlQuery v = s.exec(QStringLiteral("select 总表名称, 总表别名, 开始示数, 结束示数, 是否核减 from R_D总表排污 "
                                            "where id=? and 传票状态='3'"),
                             {voucher.id});
        if (!v.next())
            return 0;
        const QString name = v.value(0).toString();
        const QString voucherAlias = v.value(1).toString();
        const qint64 credit = v.value(3).toLongLong() - v.value(2).toLongLong();
        const int deduct = v.value(4).toInt();
        // The reading row of the master meter: by its name, or by its alias where the row carries one.
        s.exec(QStringLiteral("update N_总抄示数 set 贴补水量=?, 是否核减=?, 贴补说明='排污' "
                              "where 总表名称=? or (总表别名 is not null and 总表别名<>'' and 总表别名=?)"),
               {credit, deduct, name, voucherAlias});
        s.exec(QStringLiteral("update R_D总表排污 set 传票状态='4', 入库说明=? where id=? and 传票状态='3'"),
               {remark, voucher.id});
        return s.rowsAffected();
    });
}

}  // namespace quorvel::mstm
