#include "split.h"


namespace quorvel::mstm {

namespace {
const QString kMissing = QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!");
}

QStringList masterMeterNames(Connection& conn)
{
    return lookupTexts(conn, QStringLiteral("select 总表名称 from D_总表信息 order by 总表名称"));
}

Outcome applySplit(Connection& conn, const QString& oldMaster, const QString& newMaster, int* copied)
{
    if (oldMaster.isEmpty() || newMaster.isEmpty())
        return Outcome::refused(QStringLiteral("申请提示"), kMissing, MsgIcon::Information);
    // One insert-select for the whole customer list, closed accounts left out; the target and the state go
    // in with the copy, so rows of earlier splits are never touched.
    int rows = 0;
    const Outcome o = runRefusable(conn, [&](Step& s) {
        s.exec(QStringLiteral("insert into R_A用户分割(用户编号,户主姓名,原总表,新总表,入库状态) "
                              "select G_抄表信息.用户编号, H_用户信息.户主姓名, G_抄表信息.总表名称, ?, '2' "
                              "from G_抄表信息, H_用户信息 "
                              "where G_抄表信息.用户编号=H_用户信息.用户编号 "
                              "and coalesce(G_抄表信息.水表编号,'')<>'销户' and G_抄表信息.总表名称=?"),
               {newMaster, oldMaster});
        rows = s.rowsAffected();
    });
    if (copied)
        *copied = o.done() ? rows : 0;
    return o;
}

Outcome removeFromSplit(Connection& conn, qint64 rowId)
{
    // A row another desk surveyed or removed meanwhile stays as it is, and the clerk is told.
    return runRefusable(conn, [&](Step& s) {
        s.exec(QStringLiteral("delete from R_A用户分割 where id=? and 入库状态='2'"), {rowId});
        requireVoucherMoved(s);
    });
}

Outcome surveySplit(Connection& conn, const QString& oldMaster, const QString& newMaster)
{
    if (oldMaster.isEmpty() || newMaster.isEmpty())
        return Outcome::refused(QStringLiteral("客户申请提示提示"), kMissing, MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        s.exec(QStringLiteral("update R_A用户分割 set 入库状态='3' where 原总表=? and 新总表=? and 入库状态='2'"),
               {oldMaster, newMaster});
    });
}

Outcome archiveSplit(Connection& conn, const QString& oldMaster, const QString& newMaster)
{
    return runRefusable(conn, [&](Step& s) {
        // Only the register rows under the master meter being split move (a customer's meter under another
        // master meter stays there). The latest surveyed row of the pair decides a customer's book and
        // position; one left untyped keeps the row's own.
        const QString row = QStringLiteral(
            "from R_A用户分割 where R_A用户分割.用户编号=G_抄表信息.用户编号 and 原总表=? and 新总表=? and 入库状态='3'");
        s.exec(QStringLiteral("update G_抄表信息 set 总表名称=?, "
                              "所属账本=coalesce((select nullif(trim(新属账本),'') %1 order by R_A用户分割.id desc limit 1), 所属账本), "
                              "本组序号=coalesce((select 新账序号 %1 order by R_A用户分割.id desc limit 1), 本组序号) "
                              "where 总表名称=? and exists (select 1 %1)")
                   .arg(row),
               {newMaster, oldMaster, newMaster, oldMaster, newMaster, oldMaster, oldMaster, newMaster});
        s.exec(QStringLiteral("update R_A用户分割 set 入库状态='4' where 原总表=? and 新总表=? and 入库状态='3'"),
               {oldMaster, newMaster});
    });
}

}  // namespace quorvel::mstm
