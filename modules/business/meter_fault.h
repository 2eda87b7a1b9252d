#pragma once
// The meter-fault business (O_F故障营业): application, survey, payment, construction, archive.
#include <QString>
#include <QVariant>
#include <optional>

#include "quorvel/outcome.h"

namespace quorvel::business {

// The owner's data copied into a work order: the customer's H_用户信息 row that the list shows.
struct OwnerData {
    QString owner, contact, phone, address;
};

enum class FaultList { Opener, Survey, Payment, Construction, ConstructionAfter, Archive, ArchiveAfter };
QString faultListSql(FaultList list);

struct FaultApplication {
    QString orderNo, customer, date, kind, reason;
    OwnerData owner;
    QString meter{};  // the meter chosen where the customer has several (empty: its only one)
};
Outcome applyFault(Connection& connection, const FaultApplication& input);
// `rowId` is the order chosen in the step's list (invalid: the first of the number); the step moves it
// only while it is still in the step's state.
Outcome surveyFault(Connection& connection, const QString& orderNo, const QString& volume, const QString& surveyor,
                    const QVariant& rowId = QVariant());
Outcome payFault(Connection& connection, const QString& orderNo, const QString& material, const QString& labour,
                 const QVariant& rowId = QVariant());
struct FaultConstruction {
    QString orderNo, customer, meter, reading, fitter, today;
    QVariant rowId;
    QString replaced{};  // the meter replaced, chosen where the order names none of the customer's several
};
Outcome buildFault(Connection& connection, const FaultConstruction& input);
struct BusinessArchive {
    QString orderNo, customer, decision, remark, today;
    QVariant rowId;
    QString meter{};  // chosen where the order names none of the customer's several meters
};

// A chosen order that is no longer in the state its list showed.
QString staleOrderText();
// The order a step acts on, locked: the chosen row (refused when it left `state`), else the first row of
// the number in `state` (invalid when there is none). `condition` narrows the table's rows.
struct ChosenOrder {
    QVariant id;
    QString customer;
};
ChosenOrder chosenOrder(Step& step, const QString& table, const QVariant& rowId, const QString& orderNo,
                     const QString& state, const QString& condition = QString());
// Updates that row while it is still in `state`; refused when another desk moved it meanwhile.
void moveOrderRow(Step& step, const QString& table, const QString& set, QVariantList values, const QVariant& id,
                  const QString& state);
Outcome archiveFault(Connection& connection, const BusinessArchive& input);

// A typed fee: an amount of at most two places, not negative; the refusal names the field.
std::optional<Outcome> amountProblem(const QString& text, const QString& label);
// A typed meter reading for a whole-number column: a number with a fraction (stored, it would be rounded) or
// more digits than the column holds is refused, naming the field. Empty text and text that is no number
// pass: the step reads them as it always did.
std::optional<Outcome> readingProblem(const QString& text, const QString& label);

// Shared by the businesses: a required input is empty.
bool anyEmpty(std::initializer_list<QString> texts);
// The state update of a business archive that is not accepted.
void refuseArchive(Step& step, const QString& table, const QString& orderNo, const QString& state, const QString& remark,
                   const QString& extraCondition = QString());
// Meter-log rows, one per register row of the customer's `meter` (every row of the customer for an empty
// one; none for a closed account's mark "销户" or an empty meter).
void logCustomerMeters(Step& step, const QString& customer, const QString& meter, const QString& state,
                       const QString& today, const QString& remark);
// The customer's `meter` (every meter of its register rows for an empty one) takes a state.
void setCustomerMeterState(Step& step, const QString& customer, const QString& meter, const QString& state);
// Adds an archived credit of `volume` m³ to the carried rows of the customer's `meter`. A sewage credit
// (`deduct` given) sets the deduction flag, refused while a credit under the other flag (a blank flag bills, as
// generation reads it) still waits there beyond what plans not yet submitted took, naming the archive that left
// it: another sewage order (`sewageId`: the order being archived, not that one), the batch change or the fault.
// The next plan takes that credit, and the archive goes through after its generation. A fault's credit leaves
// the flag as it is.
void addCarriedCredit(Step& step, const QString& customer, const QString& meter, qlonglong volume,
                      std::optional<bool> deduct = std::nullopt, const QVariant& sewageId = QVariant());
QString creditFlagClashText(const QString& order, bool waitingDeducted);
// The same where the waiting credit is a batch change's or a fault's (`order`: batchChangeName, faultOrderName).
QString waitingCreditClashText(const QString& order, qlonglong waiting, bool waitingDeducted);
// The customer's latest work-order number in F_报装申请: the rows of his archived connections take it, one
// not yet archived keeps the number its advance is stored under.
void storeLatestOrder(Step& step, const QString& customer, const QString& orderNo);

}  // namespace quorvel::business
