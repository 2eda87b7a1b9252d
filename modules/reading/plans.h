#pragma once
// Reading plans: generation with the plan's two billing tables, submission and deletion. Each runs as
// one transaction of set-based statements.
#include <QString>
#include <QStringList>
#include <optional>

#include "outcome.h"

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::reading {

// The plan list of the plan panel.
QString planListSql();
// Plans still open for entry, names only.
QString openPlansSql();

struct GenerationInput {
    QString name;        // from the month boxes (planName)
    QString date;        // 抄表日期, today's short date
    QStringList masters; // 总表名称 in selection order
    QString startMonth;  // as typed
    QString endMonth;
};

// Creates the plan row in "录入示数", its two tables, one customer row per customer of the chosen master
// meters whose meter is "在用", one master row per first-level master meter, all primed. Refused while a plan
// not yet submitted reads one of the chosen master meters; a meter that still has a row in such a plan is
// left out, and the outcome's message names it.
Outcome generatePlan(Connection& connection, const GenerationInput& input);
// Refusal text for generating a plan over a master meter that the open plan `plan` reads.
QString masterInOpenPlanText(const QString& master, const QString& plan);
// The message of a generation that left meters out: one line per meter still in the open plan `plan`.
QString leftOutMeterLine(const QString& customer, const QString& meter, const QString& plan);
QString leftOutMetersText(const QString& plan, const QStringList& lines);

// Refusal text for submitting a finished plan.
QString finishedPlanText(const QString& name);
// Refusal text for submitting a plan whose master meter has read rows not settled.
QString unsettledPlanText(const QString& name, const QString& master);
// Carries the readings of the plan into K_水表示数 and D_总表信息, lists the unpaid customers and
// closes the plan. Refused while a row that was read is not settled: that water would never be billed.
Outcome submitPlan(Connection& connection, const QString& name);

// Refusal texts for deleting a submitted plan and one with a printed bill.
QString submittedPlanText(const QString& name);
QString printedPlanText(const QString& name);
// Refusal text for deleting a plan whose reading of `meter` a survey not yet archived priced from.
QString surveyedPlanText(const QString& name, const QString& meter, const QString& business, const QString& orderNo);
// The same for a survey archived since: the plan is submitted instead.
QString archivedSurveyPlanText(const QString& name, const QString& meter, const QString& business,
                               const QString& orderNo);
// The same where a fault or batch meter change (`order`: faultOrderName, batchChangeName) replaced a meter
// after the plan read it: the old meter's water up to that reading is this plan's alone.
QString replacedMeterPlanText(const QString& name, const QString& meter, const QString& order);
// The same where an archive (`order`: sewageOrderName, batchChangeName) changed the deduction flag of a credit
// that waited when the plan was made: the plan kept it out or billed it by the flag it had.
QString creditFlagPlanText(const QString& name, const QString& meter, const QString& order);
// Deletes the plan row and drops both tables, freeing the invoice numbers its bills hold, unless the plan
// was submitted, one of its bills printed, a survey priced from one of its readings (waiting for its
// archive or archived), a fault or batch change replaced a meter it read, or an archive changed the flag of
// a credit it took: then nothing is written.
Outcome deletePlan(Connection& connection, const QString& name);

}  // namespace quorvel::reading
