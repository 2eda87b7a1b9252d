#pragma once
// Batch meter change: the work list P_批量换表 of one master meter's customers, completed in the grid and
// applied to the register in one step.
#include <QString>

#include "quorvel/outcome.h"

namespace quorvel::business {

enum class MeterChangeList { Current, Started, Missing, Fitted, Unfinished, NoReading };
// Lists with the hidden row id first, then 用户编号 … 贴补核减, then the old meter 水表编号 titled 老表编号, then
// the hidden 换表状态.
QString meterChangeListSql(MeterChangeList list);
// Rows of the work list that carry a state (a new batch starts only without them).
int meterChangeRowsWithState(Connection& connection);
// Fills the batch from the master meter's customers whose account is not closed.
Outcome fillMeterChange(Connection& connection, const QString& master);
// Takes the row `id` off the work list, only in the state `shownState` the clerk's list showed it in: a row
// of the current batch ("待换表") is deleted, one of an applied batch ("已入库") kept "已归档". A row another
// desk applied meanwhile stays, and the clerk is told (meterChangeRowChangedText); one another desk removed
// is left as it is.
Outcome removeMeterChangeRow(Connection& connection, const QVariant& id, const QString& shownState);
QString meterChangeRowChangedText(const QString& owner);
// The refusal of a cell typed into a row of the work list that another desk applied since it was listed.
QString meterChangeAppliedText();

enum class MeterChangeCheck { Ready, MissingMeter, MissingReading, NotInStock, MeterTwice, MeterChanged };
MeterChangeCheck checkMeterChange(Connection& connection);
// The refusal text of a check that failed (empty for Ready).
QString meterChangeCheckText(MeterChangeCheck check);
// The rows a failed check shows.
QString meterChangeCheckListSql(MeterChangeCheck check);
// The rows whose new meter is not a stock meter.
QString meterChangeNotInStockSql();
// Old meters to "待校", reading records to the new meters, carried state: the old reading − the old meter's
// latest reading (its row's reading in an open plan, else the carried one) added to the credit waiting there,
// then the new meter, the new reading and the flag; the rows of open plans not yet read read the new meter
// from its reading, a row read keeps the old meter's reading and bill; new meters "在用"; rows "已入库".
// Each row acts on its customer's old meter only. The checks run again inside the step, each new meter
// must still be in stock and each old meter still in the register.
// A row is left out, still "待换表", and the outcome names it, where its meter has an open fault, closing,
// relocation, suspension or resumption order, where its old reading is below that latest reading (else the
// stock's initial reading), and where its flag differs from that of a credit still waiting on the carried
// row (beyond what plans not yet submitted took).
Outcome applyMeterChange(Connection& connection);
// What the clerk is told of the rows left out: one line per row, under the words of its reason.
QString belowCarriedLine(const QString& customer, qlonglong oldReading, qlonglong carried);
QString belowCarriedText(const QStringList& lines);
QString openOrderLine(const QString& customer, const QString& meter, const QString& order);
QString openOrderSetAsideText(const QStringList& lines);
QString creditFlagLine(const QString& customer, const QString& meter, qlonglong waiting, bool deducted);
QString creditFlagSetAsideText(const QStringList& lines);

}  // namespace quorvel::business
