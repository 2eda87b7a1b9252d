/*
 * Lists and moves forward the account-closing orders kept in O_C销户营业, which are the rows with
 * 申请种类='销户'. closingListSql chooses each step's rows by their 执行情况. Application, construction and
 * archiving are passed to the shared order steps, and the survey and the archive add their own
 * writes. The survey checks all its inputs before it opens a transaction, then moves the chosen
 * 待勘查 row to 待施工 together with its reading, amount and surveyor. The archive closes the order's
 * meter and sets the meter number of the customer's reading record to 销户.
 */
#include "account_closing.h"

#include <QSqlQuery>

#include "new_connection.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"
#include "shared_steps.h"

namespace quorvel::business {

namespace {
const QString kTable = QStringLiteral("O_C销户营业");
const QString kKind = QStringLiteral("申请种类='销户'");
const QString kIncomplete = QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!");

// Builds the from/where tail for one 执行情况. For example, where("待施工") gives " from O_C销户营业 where
// 申请种类='销户' and 执行情况='待施工'". Its kind filter repeats the text of kKind, so the two must change
// together.
QString where(const char* state)
{
    return QStringLiteral(" from O_C销户营业 where 申请种类='销户' and 执行情况='%1'").arg(QString::fromUtf8(state));
}
}  // namespace

PagedSelect closingOpenerList()
{
    // Every closing order not yet 已入库, whatever its other state.
    return orderListById(kTable, QStringLiteral("传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话,水表编号"),
                         QStringLiteral("申请种类='销户' and not(执行情况='已入库')"));
}

QString closingListSql(ClosingList list)
{
    // The row id is aliased to kOrderRowColumn so each list carries the id that the steps receive
    // as rowId.
    const QString head = QStringLiteral("select id as %1,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话")
                             .arg(QLatin1String(kOrderRowColumn));
    switch (list) {
    case ClosingList::Survey: return head + QStringLiteral(",申请种类,申请理由,水表编号,水表示数,应缴水费,勘查人员") + where("待勘查");
    case ClosingList::Construction: return head + QStringLiteral(",申请种类,申请理由,水表编号,施工人员") + where("待施工");
    case ClosingList::Archive: return head + QStringLiteral(",申请种类,申请理由,水表编号,施工人员") + where("待入库");
    // Archive and ArchiveAfter both list the 待入库 rows. ArchiveAfter only leaves out the 施工人员
    // column.
    case ClosingList::ArchiveAfter: return head + QStringLiteral(",申请种类,申请理由,水表编号") + where("待入库");
    }
    // Only reached for a value outside the enum, which gives an empty query text.
    return QString();
}

Outcome applyClosing(Connection& connection, const FaultApplication& a)
{
    return applyOrder(connection, kTable, a);
}

Outcome surveyClosing(Connection& connection, const QString& orderNo, const QString& reading, const QString& amount,
                      const QString& surveyor, const QVariant& rowId, const QString& meter)
{
    // The checks run in this order: any empty box, the amount's problem, the reading's problem,
    // and then the numeric reading. The reading is read at scale 0 and the amount at scale 2.
    if (anyEmpty({orderNo, reading, amount, surveyor}))
        return Outcome::refused(kTipCaption, kIncomplete, MsgIcon::Information);
    if (const auto problem = amountProblem(amount, QStringLiteral("应缴水费")))
        return *problem;
    if (const auto problem = readingProblem(reading, QStringLiteral("水表示数")))
        return *problem;
    const auto whole = numericOrNull(reading, 0);
    const auto money = numericOrNull(amount, 2);
    // When both values fail to read, the message names the reading, because it is tested first.
    if (!whole || !money)
        return Outcome::failed(quorvel::notFloatText(trimBlanks(!whole ? reading : amount)));
    return runRefusable(connection, [&](Step& step) {
        const QString waiting = QStringLiteral("待勘查");
        const ChosenOrder row = chosenOrder(step, kTable, rowId, orderNo, waiting, kKind);
        // An invalid id from chosenOrder ends the step without any write.
        if (!row.id.isValid())
            return;
        orderRowMeter(step, kClosingOrderMeter, row.id, row.customer, meter);
        moveOrderRow(step, kTable, QStringLiteral("水表示数=?, 应缴水费=?, 勘查人员=?, 执行情况='待施工'"),
                     {*whole, *money, trimBlanks(surveyor)}, row.id, waiting);
    });
}

Outcome buildClosing(Connection& connection, const QString& orderNo, const QString& fitter, const QVariant& rowId)
{
    return buildOrder(connection, kTable, kKind, orderNo, fitter, rowId);
}

Outcome archiveClosing(Connection& connection, const BusinessArchive& a)
{
    return archiveOrder(connection, kTable, kKind, a, [&a](Step& step, const ChosenOrder& row) {
        // The order's meter is closed; another meter of the customer stays in use. It is found through the
        // number that the next statement overwrites.
        const QString meter = orderRowMeter(step, kClosingOrderMeter, row.id, row.customer, a.meter);
        setCustomerMeterState(step, row.customer, meter, QStringLiteral("待校"));
        const MeterRows register_ = registerRows(row.customer, meter);
        step.exec(QStringLiteral("update G_抄表信息 set 水表编号='销户' where ") + register_.where, register_.params);
    });
}

}  // namespace quorvel::business
