#include "use_types.h"

namespace quorvel::datb {

namespace {

const char* const kAddCaption = "添加提示";

// Price, sewage rate and resource fee, each checked against its column (inside the step).
QVariantList typePrices(Step& step, const UseTypeInput& in) {
    const QString t = QStringLiteral("B_用水性质");
    return {numberValue(step, t, QStringLiteral("水费单价"), in.price, QStringLiteral("用水单价")),
            numberValue(step, t, QStringLiteral("排污水费"), in.sewage, QStringLiteral("排污水费")),
            numberValue(step, t, QStringLiteral("水资源费"), in.resourceFee, QStringLiteral("水资源费"))};
}

// The first box the dialog left empty, as its refusal (empty when none is): the name (said by
// `noName`), the price, the sewage rate and, where `withResourceFee`, the resource fee.
Notice missingInput(const UseTypeInput& in, const QString& noName, bool withResourceFee) {
    const QString caption = QString::fromUtf8(kAddCaption);
    if (in.name.isEmpty()) return info(caption, noName);
    if (in.price.isEmpty()) return info(caption, QStringLiteral("你没有输入用水单价,请输入用水单价"));
    if (in.sewage.isEmpty()) return info(caption, QStringLiteral("你没有输入排污水费,请输入排污水费"));
    if (withResourceFee && in.resourceFee.isEmpty())
        return info(caption, QStringLiteral("你没有输入水资源费,请输入水资源费"));
    return {};
}

}  // namespace

ListQuery useTypeList() {
    return {QStringLiteral("select * from B_用水性质 order by 用水性质"), {}, QStringLiteral("B_用水性质")};
}

Result addUseType(Connection& connection, const UseTypeInput& in) {
    const Notice missing = missingInput(in, QStringLiteral("你没有输入用水性质名称,请输入用水性质"), true);
    if (!missing.empty()) return refusal(missing);
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFits(step, QStringLiteral("B_用水性质"), QStringLiteral("用水性质"), in.name, QStringLiteral("用水性质"));
        const QVariantList prices = typePrices(step, in);
        lockForInsert(step, QStringLiteral("B_用水性质"));
        if (step.exec(QStringLiteral("select id from B_用水性质 where 用水性质 = ?"), {in.name}).next()) {
            result.refuseDuplicate(info(QStringLiteral("提示"), QStringLiteral("该用水性质已经设置,请重新设置!")));
            return;
        }
        step.exec(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values(?,?,?,?)"),
                  {in.name, prices[0], prices[1], prices[2]});
        result.rows = step.rowsAffected();
    });
}

Result modifyUseType(Connection& connection, const QString& oldName, const UseTypeInput& in) {
    const Notice missing = missingInput(in, QStringLiteral("你没有输入新用水性质名称,请输入用水性质"), false);
    if (!missing.empty()) return refusal(missing);
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFits(step, QStringLiteral("B_用水性质"), QStringLiteral("用水性质"), in.name, QStringLiteral("现用水性质"));
        const QVariantList prices = typePrices(step, in);
        if (in.name != oldName) {
            step.exec(QStringLiteral("update G_抄表信息 set 用水性质 = ? where 用水性质 = ?"), {in.name, oldName});
            result.rows += step.rowsAffected();
        }
        step.exec(QStringLiteral("update I_容量水费 set 用水性质 = ? where 用水性质 = ?"), {in.name, oldName});
        result.rows += step.rowsAffected();
        step.exec(QStringLiteral("update B_用水性质 set 用水性质 = ?, 排污水费 = ?, 水费单价 = ?, 水资源费 = ? "
                                 "where 用水性质 = ?"),
                  {in.name, prices[1], prices[0], prices[2], oldName});
        result.rows += step.rowsAffected();
    });
}

Result deleteUseType(Connection& connection, const QString& name) {
    return runStatement(connection, QStringLiteral("delete from B_用水性质 where 用水性质 = ?"), {name});
}

}  // namespace quorvel::datb
