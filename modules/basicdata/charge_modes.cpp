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

namespace {

bool complete(const ChargeModeSelection& s) {
    return !s.key.isEmpty() && !s.value.isEmpty() && chargeModeKeys().contains(s.key);
}

// The customers of the selection, in a condition on H_用户信息 a and G_抄表信息 b, with its parameter.
QString selected(Connection& connection, const ChargeModeSelection& s, QVariantList* params) {
    const QString column = QStringLiteral("b.") + s.key;  // one of the offered columns
    *params << (s.fuzzy ? QVariant(QLatin1Char('%') + s.value + QLatin1Char('%')) : QVariant(s.value));
    return QStringLiteral("a.用户编号 = b.用户编号 and ") +
           (s.fuzzy ? connection.dialect().likeInsensitive(column, QStringLiteral("?")) : column + QStringLiteral(" = ?"));
}

void listCustomers(Step& step, const QString& condition, const QVariantList& params, Result& result) {
    step.exec(QStringLiteral("delete from G_本组序号修改"));
    step.exec(QStringLiteral("insert into G_本组序号修改(用户编号, 户主姓名, 总表名称, 收费方式) "
                             "select a.用户编号, a.户主姓名, b.总表名称, b.收费方式 from H_用户信息 a, G_抄表信息 b where ") +
                  condition,
              params);
    result.rows += step.rowsAffected();
}

}  // namespace

Result selectChargeModeCustomers(Connection& connection, const ChargeModeSelection& selection) {
    if (!complete(selection))
        return refusal(info(QStringLiteral("提示"), QStringLiteral("原用户信息没有输入完整，请检查并输入完整!")));
    QVariantList params;
    const QString condition = selected(connection, selection, &params);
    return runUnit(connection, [&](Step& step, Result& result) { listCustomers(step, condition, params, result); });
}

Result writeChargeMode(Connection& connection, const QString& mode, const ChargeModeSelection& selection) {
    // The work table is shared: what another desk or an earlier run left in it is not this window's list.
    if (!complete(selection))
        return refusal(info(QStringLiteral("提示"), QStringLiteral("没有列出要修改收费方式的用户,请先确认用户!")));
    if (!chargeModes().contains(mode))
        return refusal(info(QStringLiteral("提示"), QStringLiteral("收费方式只能是%1！").arg(chargeModes().join(QStringLiteral("、")))));
    QVariantList params;
    const QString condition = selected(connection, selection, &params);
    return runUnit(connection, [&](Step& step, Result& result) {
        QVariantList bound{mode};
        bound += params;
        // Every meter of a listed customer takes the one mode.
        step.exec(QStringLiteral("update G_抄表信息 set 收费方式 = ? where 用户编号 in "
                                 "(select a.用户编号 from H_用户信息 a, G_抄表信息 b where ") +
                      condition + QLatin1Char(')'),
                  bound);
        result.rows = step.rowsAffected();
        Result listed;
        listCustomers(step, condition, params, listed);
    });
}

}  // namespace quorvel::datb
