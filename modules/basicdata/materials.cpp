/*
 * Keeps the material price list, where each row is a name, a 规格 and a price, and the pair of name
 * and 规格 picks out one row. Adding and editing a grid cell check both texts for the survey's list
 * marks and for the column widths, lock the table and test the pair before writing. Modifying
 * rewrites the row by the name and the 规格 the dialog loaded. Deleting removes by the pair once
 * neither half is empty.
 */
#include "materials.h"

#include "quorvel/fields.h"

namespace quorvel::datb {

namespace {

const QString kTable = QStringLiteral("C_材料设置");

// A survey stores its materials as "名称-规格(price*quantity=amount)#": neither may hold those marks.
void requireListable(const QString& text, const QString& label) {
    // An empty problem means the text may be stored; otherwise the message names the mark found.
    const QString problem = fields::materialNameProblem(text, label);
    if (!problem.isEmpty()) refuse(info(fields::kCaption, problem));
}

// The list marks are tested before the column widths, so a text failing both gets the list-mark
// message.
void requireFitsMaterial(Step& step, const QString& name, const QString& spec) {
    requireListable(name, QStringLiteral("名称"));
    requireListable(spec, QStringLiteral("规格"));
    requireFits(step, kTable, QStringLiteral("材料"), name, QStringLiteral("名称"));
    requireFits(step, kTable, QStringLiteral("规格"), spec, QStringLiteral("规格"));
}

QVariant priceValue(Step& step, const QString& price) {
    return optionalNumberValue(step, kTable, QStringLiteral("单价"), price, QStringLiteral("单价"));
}

Notice materialExists() { return info(QStringLiteral("提示"), QStringLiteral("你输入的材料已经存在,请重新输入!")); }

}  // namespace

// Only 规格 and 单价 can be edited in the grid; the list is read in pages, ordered by 材料.
ListQuery materialList() {
    // The name cannot change (the modify dialog shows it read-only); a 规格 must leave the pair unique.
    const QList<CellColumn> columns{
        {QStringLiteral("规格"),
         [](Step& step, Result&, const Cell& cell) {
             requireListable(cell.text, QStringLiteral("规格"));
             requireFits(step, kTable, cell.column, cell.text, QStringLiteral("规格"));
             // The table is locked before the pair is tested, so the test and the later write see
             // the same rows.
             lockForInsert(step, kTable);
             // The grid edits only 规格, so the name of the pair comes from the row being edited.
             const QVariant name = storedValue(step, kTable, QStringLiteral("材料"), cell);
             // The edited row itself is passed, so retyping a row's own 规格 does not count as a
             // clash.
             if (heldByAnother(step, kTable, QStringLiteral("材料 = ? and 规格 = ?"), {name, cell.text}, cell))
                 refuse(materialExists());
             return QVariant(cell.text);
         }},
        {QStringLiteral("单价"), [](Step& step, Result&, const Cell& cell) { return priceValue(step, cell.text); }}};
    return pagedList(kTable, {QStringLiteral("材料")}, cellEdits(kTable, columns));
}

Result addMaterial(Connection& connection, const QString& name, const QString& spec, const QString& price) {
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsMaterial(step, name, spec);
        const QVariant value = priceValue(step, price);
        lockForInsert(step, QStringLiteral("C_材料设置"));
        if (step.exec(QStringLiteral("select id from C_材料设置 where 材料 = ? and 规格 = ?"), {name, spec}).next()) {
            // The refusal is marked as a duplicate; the add dialog tests that mark to decide
            // whether to empty its boxes.
            result.refuseDuplicate(materialExists());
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
        // The row is found by the name and the loaded 规格, so if that pair no longer exists nothing
        // is written and rows stays zero.
        step.exec(QStringLiteral("update C_材料设置 set 单价 = ?, 规格 = ? where 材料 = ? and 规格 = ?"),
                  {priceValue(step, price), spec, name, loadedSpec});
        result.rows = step.rowsAffected();
    });
}

// Both halves are needed because the delete matches by the whole pair; an empty notice means
// deleting may go on.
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
