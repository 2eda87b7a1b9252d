#include "sewage.h"

#include <QSqlQuery>

#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::mstm {

namespace {
const QString kHint = QStringLiteral("提示");
const QString kTable = QStringLiteral("R_D总表排污");
}  // namespace

QString requireApplication(Step& step, const QString& table, const MasterApplication& in)
{
    const std::pair<QString, const QString*> boxes[] = {{QStringLiteral("传票编号"), &in.number},
                                                        {QStringLiteral("总表名称"), &in.name},
                                                        {QStringLiteral("总表别名"), &in.alias}};
    for (const auto& [column, value] : boxes)
        fields::requireFits(step, table, column, *value, column);
    return dateText(fields::requireDate(in.date, QStringLiteral("申请日期")));
}

Outcome applySewage(Connection& conn, const MasterApplication& in)
{
    if (in.reason.isEmpty())
        return Outcome::refused(kHint, QStringLiteral("请填写申请理由!"), MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        const QString applied = requireApplication(s, kTable, in);
        s.exec(QStringLiteral("insert into R_D总表排污(传票编号,申请日期,总表名称,总表别名,申请理由,传票状态) "
                              "values(?,?,?,?,?,'2')"),
               {in.number, applied, in.name, in.alias, in.reason});
    });
}

Outcome surveySewage(Connection& conn, const Choice& voucher, const QString& startReading, const QString& endReading,
                     const QString& surveyor, bool deduct)
{
    if (voucher.empty() || startReading.isEmpty() || endReading.isEmpty() || surveyor.isEmpty())
        return Outcome::refused(kHint, QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"),
                                MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        const qlonglong start = requireCount(startReading, QStringLiteral("开始示数"));
        const qlonglong end = requireCount(endReading, QStringLiteral("结束示数"));
        s.exec(QStringLiteral("update R_D总表排污 set 开始示数=?, 结束示数=?, 勘查人员=?, 是否核减=?, 传票状态='3' "
                              "where id=? and 传票状态='2'"),
               {start, end, surveyor, deduct ? 1 : 0, voucher.id});
        requireVoucherMoved(s);
    });
}

Outcome archiveSewage(Connection& conn, const Choice& voucher, const QString& alias, const QString& remark)
{
    return archiveFilledIn(conn, kTable, voucher, {alias, remark}, QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("总表名称, 总表别名, 开始示数, 结束示数, 是否核减"), [&](Step& s, QSqlQuery& v) {
        s.exec(QStringLiteral("update R_D总表排污 set 入库说明=? where id=?"), {remark, voucher.id});
        const QString name = v.value(0).toString();
        const QString voucherAlias = v.value(1).toString();
        const qint64 credit = v.value(3).toLongLong() - v.value(2).toLongLong();
        const int deduct = v.value(4).toInt();
        // A voucher without alias matches no row by alias (null equals nothing).
        const QVariant byAlias = voucherAlias.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                                  : QVariant(voucherAlias);
        // Names repeat between master meters, aliases do not: the row is found by its alias, and by the
        // name only for a row without alias whose name no other master meter carries.
        s.exec(QStringLiteral(
                   "update N_总抄示数 set 贴补水量=?, 是否核减=?, 贴补说明='排污' "
                   "where 总表别名=? or (coalesce(总表别名,'')='' and 总表名称=? "
                   "and (select count(*) from N_总抄示数 n where n.总表名称=?)=1 "
                   "and (select count(*) from D_总表信息 where 总表名称=?)<=1)"),
               {credit, deduct, byAlias, name, name, name});
    });
}

}  // namespace quorvel::mstm
