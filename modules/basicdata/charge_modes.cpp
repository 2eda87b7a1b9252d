#include "charge_modes.h"

namespace quorvel::datb {

QStringList chargeModeKeys() {
    return {QStringLiteral("用户编号"), QStringLiteral("用户性质"), QStringLiteral("用水性质"), QStringLiteral("总表名称")};
}

QStringList chargeModes() {
    return {QStringLiteral("(基数+用水量)*用水单价"), QStringLiteral("用水量*用水单价"), QStringLiteral("基数*用水单价")};
}

ListQuery emptyChargeModeList() {
    return {QStringLiteral("select a.用户编号, a.户主姓名, b.总表名称, b.收费方式 from H_用户信息 a, G_抄表信息 b "
                           "where a.用户编号 = b.用户编号 and a.用户编号 is null"),
            {},
            {}};
}

ListQuery chargeModeWorkList() {
    // A loose selection can list the whole register, so the list reads in pages; the id tells rows of one
    // number apart.
    const QString columns = QStringLiteral("用户编号, 户主姓名, 总表名称, 收费方式"), table = QStringLiteral("G_本组序号修改");
    return {QStringLiteral("select %1 from %2 order by 用户编号").arg(columns, table),
            {},
            {},
            {columns, table, {}, {}, {{QStringLiteral("用户编号"), QStringLiteral("用户编号")}, PagedSelect::id()}}};
}

Result selectChargeModeCustomers(Connection& connection, const QString& key, const QString& value, bool fuzzy) {
    if (key.isEmpty() || value.isEmpty() || !chargeModeKeys().contains(key))
        return refusal(info(QStringLiteral("提示"), QStringLiteral("原用户信息没有输入完整，请检查并输入完整!")));
    const QString column = QStringLiteral("b.") + key;  // one of the offered columns
    const QString match = fuzzy ? connection.dialect().likeInsensitive(column, QStringLiteral("?"))
                                : column + QStringLiteral(" = ?");
    const QVariant bound = fuzzy ? QVariant(QLatin1Char('%') + value + QLatin1Char('%')) : QVariant(value);
    return runUnit(connection, [&](Step& step, Result& result) {
        step.exec(QStringLiteral("delete from G_本组序号修改"));
        step.exec(QStringLiteral("insert into G_本组序号修改(用户编号, 户主姓名, 总表名称, 收费方式) "
                                 "select a.用户编号, a.户主姓名, b.总表名称, b.收费方式 from H_用户信息 a, G_抄表信息 b "
                                 "where a.用户编号 = b.用户编号 and ") +
                      match,
                  {bound});
        result.rows = step.rowsAffected();
    });
}

Result writeChargeMode(Connection& connection, const QString& mode) {
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFits(step, QStringLiteral("G_抄表信息"), QStringLiteral("收费方式"), mode, QStringLiteral("收费方式"));
        step.exec(QStringLiteral("update G_本组序号修改 set 收费方式 = ?"), {mode});
        // Every listed customer takes the one mode just written.
        step.exec(QStringLiteral("update G_抄表信息 set 收费方式 = ? where 用户编号 in (select 用户编号 from G_本组序号修改)"),
                  {mode});
        result.rows = step.rowsAffected();
    });
}

}  // namespace quorvel::datb
