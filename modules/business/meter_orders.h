#pragma once
// Every cubic metre a meter registers is priced once, by a plan or by a survey: a survey prices from the
// meter's latest reading, and a meter has at most one open order of the businesses that price its water or
// replace, move, suspend or resume it. Every survey, application and archive of those businesses asks here.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::business {

struct LatestReading {
    std::optional<long long> reading;  // none: never read, and the stock knows no initial reading
    QString plan;  // the plan not yet submitted whose row holds the reading; empty: the carried reading
};
// The meter's latest reading: its row's typed reading in a plan not yet submitted (unless an archived survey
// priced from it: the archive carried a later one), else its carried reading (K_水表示数, the meter's own row
// first), else its stock's initial reading.
LatestReading latestReading(Connection& connection, const QString& customer, const QString& meter);
// `pastArchives` false: a plan's reading counts even where an archived survey priced from it (an archive
// carrying its own survey compares with the reading that survey priced from).
LatestReading latestReading(Step& step, const QString& customer, const QString& meter, bool pastArchives = true);
// The same reading for many rows at once, as an SQL expression: the typed reading of the row of `customer`
// and `meter` (SQL expressions) in a plan not yet submitted, the latest plan first, else `otherwise`.
QString latestReadingSql(Step& step, const QString& customer, const QString& meter, const QString& otherwise);

// Inside a survey's step, before it reads the meter's latest reading: the meter's rows of every plan not yet
// submitted stay locked to the step's end. Reading entry and finance's correction hold the row they write
// before they look for a surveyed order, so one of them waits and sees what the other did: a reading typed
// meanwhile is priced by the survey or refused, never both.
void holdOpenPlanRows(Step& step, const QString& customer, const QString& meter);
// The same for an archive, in the plans `plans` it holds (reading::holdOpenPlans): it takes the meter's plan
// rows before its carried row, as submission takes the plan's table before K_水表示数.
void holdOpenPlanRows(Step& step, const QStringList& plans, const QString& customer, const QString& meter);

// An archive moved the meter's carried reading to `reading`: the rows of the open plans `plans` (as
// reading::holdOpenPlans gave them) that have not read the meter start from it; where it fitted `fitted` in
// the meter's place, those rows read that one.
void startOpenPlanRows(Step& step, const QStringList& plans, const QString& customer, const QString& meter,
                       long long reading, const QString& fitted = QString());
// The refusal of an archive whose survey reading a plan not yet submitted has read past since the survey.
QString planReadPastText(const QString& meter, const QString& plan, long long planReading, long long surveyed);

struct OpenOrder {
    QVariant id;       // invalid: none
    QString business;  // as the clerk names it: "故障", "销户", "移表", "暂停", "暂停恢复"
    QString orderNo;
    bool found() const { return id.isValid(); }
};
// The open order (neither archived nor refused) of a meter fault, closing, relocation, suspension or
// resumption that names `meter`, or names none and is the customer's. The caller holds the customer's
// register rows locked (orderMeter does), so that two desks do not both find none.
OpenOrder openMeterOrder(Step& step, const QString& customer, const QString& meter);
QString openOrderText(const QString& meter, const OpenOrder& order);
// An SQL expression of rows that name a customer and meter (SQL expressions): one open order of those
// businesses of the customer that names the meter or none, as its business and number ("故障传票KE-…"), else NULL.
QString openMeterOrderNamed(const QString& customer, const QString& meter);
// The refusal of an application for a meter listed in a batch meter change not yet applied (the batch of
// master meter `master`).
QString inMeterChangeText(const QString& meter, const QString& master);
// Refuses, inside the step, an application for a meter that has such an order or is listed in a batch meter
// change not yet applied.
void requireNoOpenMeterOrder(Step& step, const QString& customer, const QString& meter);

// A number an order of a customer business not yet finished carries; one a finished order carries.
QString orderNoInUseText(const QString& orderNo);
QString orderNoTakenText(const QString& orderNo);
// Refuses, inside the step, a number any order of a customer business carries (the new connection's
// included); the customer's F_报装申请 row stays locked to the step's end, so that two applications of one
// customer take their numbers one after the other.
void requireOrderNoFree(Step& step, const QString& customer, const QString& orderNo);
// The refusal of an application whose number box names another customer than its customer box; nothing
// when both name the same.
std::optional<QString> orderNoCustomerProblem(const QString& orderNo, const QString& customer);

}  // namespace quorvel::business
