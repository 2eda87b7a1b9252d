#include "materials.h"

namespace quorvel::datb {

namespace {

void requireFitsMaterial(Step& step, const QString& name, const QString& spec) {
    requireFits(step, QStringLiteral("C_材料设置"), QStringLiteral("材料"), name, QStringLiteral("名称"));
    requireFits(step, QStringLiteral("C_材料设置"), QStringLiteral("规格"), spec, QStringLiteral("规格"));
}

}  // namespace

ListQuery materialList() {
    return {QStringLiteral("select * from C_材料设置 order by 材料"), {}, QStringLiteral("C_材料设置")};
}

Result addMaterial(Connection& connection, const QString& name, const QString& spec, const QString& price) {
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsMaterial(step, name, spec);
        const QVariant value = optionalNumberValue(step, QStringLiteral("C_材料设置"), QStringLiteral("单价"), price, QStringLiteral("单价"));
        lockForInsert(step, QStringLiteral("C_材料设置"));
        if (step.exec(QStringLiteral("select id from C_材料设置 where 材料 = ? and 规格 = ?"), {name, spec}).next()) {
            result.refuseDuplicate(info(QStringLiteral("提示"), QStringLiteral("你输入的材料已经存在,请重新输入!")));
            return;
        }
        step.exec(QStringLiteral("insert into C_材料设置(材料, 规格, 单价) values(?, ?, ?)"),
                  {name, spec, value});
        result.rows = step.rowsAffected();
    });
}

Result modifyMaterial(Connection& connection, const QString& name, const QString& loadedSpec, const QString& spec,
                      const QString& price) {
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsMaterial(step, name, spec);
        step.exec(QStringLiteral("update C_材料设置 set 单价 = ?, 规格 = ? where 材料 = ? and 规格 = ?"),
                  {optionalNumberValue(step, QStringLiteral("C_材料设置"), QStringLiteral("单价"), price, QStringLiteral("单价")), spec, name, loadedSpec});
        result.rows = step.rowsAffected();
    });
}

Notice materialDeletionRefusal(const QString& name, const QString& spec) {
    if (name.isEmpty() || spec.isEmpty())
        return info(QStringLiteral("提示"), QStringLiteral("你没有输入材料名称或规格,请输入材料名称或规格!"));
    return {};
}

Result deleteMaterial(Connection& connection, const QString& name, const QString& spec) {
    const Notice refused = materialDeletionRefusal(name, spec);
    if (!refused.empty()) return refusal(refused);
    return runStatement(connection, QStringLiteral("delete from C_材料设置 where 材料 = ? and 规格 = ?"), {name, spec});
}

}  // namespace quorvel::datb
