/*
 * Maintains I_容量水费, which holds one fee for each pair of use type and meter model. Adds and
 * changes run their statements inside runUnit, and deletion goes through runStatement. Fee text
 * always passes through feeValue, which turns an empty fee into "0" before numberValue handles it
 * for the 容量水费 column. The list lets only the fee cell be edited, so the pair that identifies a
 * row never changes there.
 */
#include "capacity_fees.h"

namespace quorvel::datb {

namespace {

// An empty box becomes "0", so a blank fee stores zero instead of being rejected.
QVariant feeValue(Step& step, const QString& fee) {
    return numberValue(step, QStringLiteral("I_容量水费"), QStringLiteral("容量水费"), fee.isEmpty() ? QStringLiteral("0") : fee,
                       QStringLiteral("容量水费"));
}

}  // namespace

ListQuery capacityFeeList() {
    // Only the fee can change, as in the modify dialog whose two lists are disabled.
    const QString table = QStringLiteral("I_容量水费");
    return pagedList(table, {QStringLiteral("用水性质"), QStringLiteral("水表型号")},
                     cellEdits(table, {{QStringLiteral("容量水费"), [](Step& step, Result&, const Cell& cell) {
                                            return feeValue(step, cell.text);
                                        }}}));
}

Result addCapacityFee(Connection& connection, const QString& useType, const QString& model, const QString& fee) {
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFits(step, QStringLiteral("I_容量水费"), QStringLiteral("用水性质"), useType, QStringLiteral("用水性质"));
        requireFits(step, QStringLiteral("I_容量水费"), QStringLiteral("水表型号"), model, QStringLiteral("水表规格"));
        // The fee is handled before the lock and the lookup, so bad input stops the unit before
        // any statement runs.
        const QVariant value = feeValue(step, fee);
        // The lock comes before the duplicate lookup, so the lookup and the insert both follow it
        // within the same unit.
        lockForInsert(step, QStringLiteral("I_容量水费"));
        if (step.exec(QStringLiteral("select id from I_容量水费 where 用水性质 = ? and 水表型号 = ?"), {useType, model})
                .next()) {
            // A pair that already has a fee is refused and nothing is inserted.
            result.refuseDuplicate(plain(QStringLiteral("提示"),
                                QStringLiteral("该用水性质的水表型号的容量水费已经设置,请重新设置!")));
            return;
        }
        step.exec(QStringLiteral("insert into I_容量水费(用水性质,水表型号,容量水费) values(?,?,?)"),
                  {useType, model, value});
        result.rows = step.rowsAffected();
    });
}

Result modifyCapacityFee(Connection& connection, const QString& useType, const QString& model, const QString& fee) {
    return runUnit(connection, [&](Step& step, Result& result) {
        // The row is found by the pair alone, so when no fee exists for the pair nothing changes
        // and result.rows is 0.
        step.exec(QStringLiteral("update I_容量水费 set 容量水费 = ? where 用水性质 = ? and 水表型号 = ?"),
                  {feeValue(step, fee), useType, model});
        result.rows = step.rowsAffected();
    });
}

Result deleteCapacityFee(Connection& connection, const QString& useType, const QString& model) {
    // Deletion is a single statement with no lookup first; when the pair is absent, no row is
    // removed.
    return runStatement(connection, QStringLiteral("delete from I_容量水费 where 用水性质 = ? and 水表型号 = ?"),
                        {useType, model});
}

}  // namespace quorvel::datb
