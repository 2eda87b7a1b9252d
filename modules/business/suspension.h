#pragma once
// Suspension (O_E暂停营业) and resumption (O_G暂停恢复) of a customer's meter, and the fee of the water
// since the carried reading that suspension and relocation charge at their survey.
#include <QString>
#include <optional>

#include "quorvel/outcome.h"
#include "meter_fault.h"
#include "quorvel/decimal.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::business {

// d × 水费单价 + 排污水费 + d × 容量水费 × 0.01, d = typed reading − the meter's latest reading (its reading in
// a plan not yet submitted, else the carried one), at least 最小需量, from the register row of the customer's
// `meter` (empty: the customer's, for a customer without a meter), with the rates a plan takes (a missing
// capacity-fee row costs no capacity fee). A reading below the latest one is priced only as a rollover
// (`rollover`: d = 最大示数 + typed − latest). nullopt (with the text of the conversion error) without a
// register row or its use type and for a reading that is no number, and (with no text) for a reading below
// the latest one without `rollover`.
std::optional<Decimal> outstandingWaterFee(Connection& connection, const QString& customer, const QString& meter,
                                           const QString& reading, QString* error = nullptr, bool rollover = false);
// The same inside a step; a missing value fails the step with the conversion error, a reading below the
// latest one without `rollover` refuses it with the reading grid's rollover question (tag kRolloverTag).
// `from`: the reading the fee is priced from, which the survey keeps on its order (上期示数); `fromPlan`: the
// plan not yet submitted whose row holds it, empty for the carried reading or the stock's (上期计划).
inline constexpr int kRolloverTag = 1;
inline const QString kRolloverCaption = QStringLiteral("水表示数提示");
Decimal requireOutstandingWaterFee(Step& step, const QString& customer, const QString& meter, const QString& reading,
                                   bool rollover = false, long long* from = nullptr, QString* fromPlan = nullptr);
// The archive of a survey that priced the meter's water up to its reading (the order `id` of `table`, its
// 水表示数, 上期示数 and 应缴水费): the carried reading moves there and the unread rows of plans not yet submitted start
// from it. A reading a plan has read past since the survey is never carried back: refused while that plan is
// not yet submitted, left as it is once it is. A survey reading below the one it priced from is its rollover.
// `plans` are the open plans the archive holds (reading::holdOpenPlans, taken at the start of its step).
void carrySurveyReading(Step& step, const QStringList& plans, const QString& table, const QVariant& id,
                        const QString& customer, const QString& meter);

// The panel's first list: every suspension not archived, the refused ones (未入库) of every year among them.
PagedSelect suspensionOpenerList();
enum class SuspensionList { Survey, AfterSurvey, Payment, AfterPayment, Construction, AfterConstruction, Archive, AfterArchive };
QString suspensionListSql(SuspensionList list);
Outcome applySuspension(Connection& connection, const FaultApplication& input);
// `rowId`: the order chosen in the step's list (invalid: the first of the number); the fee is the
// order's meter's. `meter`: chosen where the order names none of the customer's several meters.
// A reading below the meter's latest one is refused with the rollover question (`question` set); asked again
// with `rollover` it is priced over the meter's largest reading.
Outcome surveySuspension(Connection& connection, const QString& orderNo, const QString& customer, const QString& reading,
                         const QString& surveyor, const QVariant& rowId = QVariant(), const QString& meter = QString(),
                         bool rollover = false, bool* question = nullptr);
Outcome paySuspension(Connection& connection, const QString& orderNo, const QString& amount,
                      const QVariant& rowId = QVariant());
Outcome buildSuspension(Connection& connection, const QString& orderNo, const QString& fitter,
                        const QVariant& rowId = QVariant());
Outcome archiveSuspension(Connection& connection, const BusinessArchive& input);

// Resumption: states "1" to "5"; the lists join the customer's register and reading record, one row of it
// per order (the meter the order resumes).
QString resumptionListSql(int state, bool afterApplication = false);
// The panel's first list: the orders in every state, in order of their id.
PagedSelect resumptionOpenerList();
// `meter`: where the customer has several meters, the suspended one chosen (empty: its only suspended one).
Outcome applyResumption(Connection& connection, const QString& orderNo, const QString& customer, const QString& date,
                        const QString& kind, const QString& reason, const QString& meter = QString());
Outcome surveyResumption(Connection& connection, const QString& orderNo, const QString& surveyor, const QString& note,
                         const QVariant& rowId = QVariant());
Outcome payResumption(Connection& connection, const QString& orderNo, const QString& fee,
                      const QVariant& rowId = QVariant());
Outcome buildResumption(Connection& connection, const QString& orderNo, const QString& fitter, const QString& meter,
                        const QString& note, const QVariant& rowId = QVariant());
// "同意" resumes the order's meter (of a customer with several, a suspended one: the one it names, else the
// one chosen, else the only one).
Outcome archiveResumption(Connection& connection, const BusinessArchive& input);

}  // namespace quorvel::business
