/*
 * Keeps the list of meter model names, a table whose only key is the name itself. Adding refuses
 * an empty or existing name under a table lock before inserting. Renaming does the same, then
 * carries the new name into the meter register's 规格型号 and into the capacity-fee table in the same
 * unit. Deleting removes the name with no check at all.
 */
#include "meter_models.h"

namespace quorvel::datb {

namespace {

Notice modelExists() { return info(QStringLiteral("提示"), QStringLiteral("你输入的水表型号已经存在,请重新输入水表型号!")); }

Notice emptyName() { return info(QStringLiteral("提示"), QStringLiteral("水表型号没有输入，请输入再添加!")); }

}  // namespace

// The list is unpaged, ordered by name, and offers no cell edits.
ListQuery meterModelList() { return {QStringLiteral("select * from E_水表型号 order by 水表型号"), {}, {}}; }

Result addMeterModel(Connection& connection, const QString& name) {
    if (name.isEmpty()) return refusal(emptyName());
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFits(step, QStringLiteral("E_水表型号"), QStringLiteral("水表型号"), name, QStringLiteral("水表型号"));
        lockForInsert(step, QStringLiteral("E_水表型号"));
        if (step.exec(QStringLiteral("select 水表型号 from E_水表型号 where 水表型号 = ?"), {name}).next()) {
            result.refuseDuplicate(modelExists());
            return;
        }
        step.exec(QStringLiteral("insert into E_水表型号(水表型号) values(?)"), {name});
        result.rows = step.rowsAffected();
    });
}

Result renameMeterModel(Connection& connection, const QString& oldName, const QString& name) {
    if (name.isEmpty()) return refusal(emptyName());
    return runUnit(connection, [&](Step& step, Result& result) {
        const QString table = QStringLiteral("E_水表型号"), column = QStringLiteral("水表型号");
        requireFits(step, table, column, name, column);
        // An unchanged name has still had its width checked, but nothing is written and rows stays
        // zero.
        if (name == oldName) return;
        lockForInsert(step, table);
        // The model list has no id: the name the dialog loaded is its key.
        if (step.exec(QStringLiteral("select 水表型号 from E_水表型号 where 水表型号 = ?"), {name}).next())
            refuse(modelExists());
        step.exec(QStringLiteral("update E_水表型号 set 水表型号 = ? where 水表型号 = ?"), {name, oldName});
        result.rows = step.rowsAffected();
        // Zero rows means the loaded name vanished after the dialog was filled, so nothing is
        // carried into the other tables.
        if (result.rows == 0) refuse(info(QStringLiteral("提示"), QStringLiteral("该记录已被其他操作员删除!")));
        // The name is carried only after the model row itself was renamed, all inside the one
        // unit.
        carryRename(step, result, QStringLiteral("E_水表信息"), QStringLiteral("规格型号"), oldName, name);
        carryRename(step, result, QStringLiteral("I_容量水费"), column, oldName, name);
    });
}

Result deleteMeterModel(Connection& connection, const QString& name) {
    return runStatement(connection, QStringLiteral("delete from E_水表型号 where 水表型号 = ?"), {name});
}

}  // namespace quorvel::datb
