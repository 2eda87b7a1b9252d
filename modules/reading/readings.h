#pragma once
// Readings of a plan: a customer's reading with its charge items, a master meter's reading with supply
// and loss, the per-master statistics and the release of a master meter for invoicing. Each step is
// one transaction; money is exact and stored rounded half away from zero to two places.
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

#include "outcome.h"
#include "plan_tables.h"
#include "quorvel/decimal.h"

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::reading {

// What the charge computation reads from the registers for one customer: the rates of its use type, and
// the capacity fee of its use type and meter model (0 where there is no such row). All 0 when the
// customer's use type or plan row is missing.
struct ChargeRates {
    Decimal price;         // 水费单价
    long long minimum = 0; // 最小需量
    Decimal capacityFee;   // 容量水费 a month
    Decimal sewageRate;    // 排污水费
    Decimal resourceRate;  // 水资源费
    int startMonth = 0;    // 始抄表时
    int endMonth = 0;      // 终抄表时
    long long maxReading = 0;  // 最大示数
};

struct ChargeItems {
    long long volume = 0;  // 抄表水量
    Decimal water;         // 抄表水费
    Decimal subsidy;       // 贴补水费
    Decimal capacity;      // 容量水费
    Decimal resource;      // 水资源费
    Decimal minimum;       // 最小需量
    Decimal sewage;        // 排污水费
};

// The rates of the customer's meter as the charge computation reads them, from the registers and the
// plan's customer table `table`.
ChargeRates readChargeRates(Step& step, const QString& table, const QString& customer, const QString& meter);
// The same from the registers alone, for a meter priced outside a plan (a survey): the plan's months 0;
// `meter` empty: the customer's first register row. Nothing without a register row or its use type.
std::optional<ChargeRates> readRegisterRates(Step& step, const QString& customer, const QString& meter);

// The volume and the six items, each rounded to two places. `rollover`: the meter ran over its largest
// reading (volume = largest + current − previous). Without a previous reading the current one is the
// meter's first: no volume, and only what the plan charges at none.
ChargeItems computeCharges(std::optional<long long> previous, long long current, long long subsidy, bool rollover,
                           const ChargeRates& rates);

// Text of the rollover question for a customer's reading.
QString customerRolloverQuestion(const QString& customerName);
QString lockedMasterText();
// Refusal of a reading above the meter's largest one.
QString aboveLargestText(long long largest);

struct CustomerReading {
    QString plan;
    QString master;     // 所属总表 of the row; a master meter released for invoicing takes no reading
    QString customer;   // 用户编号
    QString meter;      // 水表编号 of the row: a customer with two meters has a row for each
    QString readingText;  // 本期示数 as typed: the unit reads it, refusing all but 0 to the largest reading
    long long previous = 0;  // as the grid shows it; the plan row's previous reading prices
    bool hasPrevious = true;  // the grid shows a previous reading
    long long current = 0;  // what the window read from readingText (for its rollover question)
    long long subsidy = 0;
    bool rollover = false;
};

struct CustomerReadingResult {
    Outcome outcome;
    ChargeItems items;
    // 本期示数 as the table holds it after the step (NULL: none), for the grid to show what is stored.
    QVariant stored;
    // 上期示数 as the table holds it (NULL: none; invalid: the row was not read).
    QVariant storedStart;
    bool settled = false;  // refused because the row is settled
    bool held = false;     // refused because another business priced from the row's reading (heldReadingText)
};

// Reads the rates, computes and stores the reading and the items of the row of the customer and meter.
// A settled row (票据状态 set) is refused in words and keeps its reading and items.
// A meter whose relocation or suspension was surveyed (its water priced to the survey reading) and not yet
// archived takes no reading: refused with this text, naming the order.
QString surveyedOrderText(const QString& meter, const QString& business, const QString& orderNo);
// Nor, while the plan is open, a row whose reading an archived survey priced from: the archive carried the
// survey reading past it, and another reading would price that water again.
QString archivedSurveyText(const QString& meter, const QString& business, const QString& orderNo);
// The row's previous reading is the one the plan holds: a reading typed against another (the grid opened
// before an archive moved it) is refused with this text and the stored one handed back.
QString changedStartText(const QString& customer, const QVariant& start);
CustomerReadingResult storeCustomerReading(Connection& connection, const CustomerReading& reading);

// A relocation or suspension of the customer's meter, surveyed and not yet archived: its survey priced the
// meter's water up to its reading; or one archived whose survey priced from the meter's reading in a plan.
struct SurveyedOrder {
    QString business;  // "移表", "暂停"
    QString orderNo;
    bool archived = false;  // archived: the plan's reading stays as the survey priced from it
};
// The refusal of a reading of the meter, in the words of the order's state.
QString surveyedRowText(const QString& meter, const SurveyedOrder& order);
// The refusal of a reading of a row whose meter a batch meter change (of master meter `master`) replaced after
// the row was read: the change credited the old meter's water from that reading.
QString batchCreditedText(const QString& meter, const QString& master);
// Orders as a refusal names them.
QString faultOrderName(const QString& orderNo);
QString sewageOrderName(const QString& orderNo);
QString batchChangeName(const QString& master);
// The refusal of another reading of the row of the customer's meter in the open plan `plan`, where another
// business priced from its reading or waits to: a survey waiting for its archive (first), one archived that
// priced from the reading, a batch change that credited from it (only a row already read, `read`). Nothing
// where the row may be read. Inside a step that holds the row (on the server a survey locks the meter's rows
// of the open plans, and a batch change the rows of its customers), so that another business and a reading
// never both price the water.
std::optional<QString> heldReadingText(Step& step, const QString& plan, const QString& customer, const QString& meter,
                                       bool read);
// A surveyed order (waiting, or archived from `plan`) of any meter the plan has read (its customer table
// `table`): the meter and the order.
std::optional<std::pair<QString, SurveyedOrder>> surveyedOrderOfReadRow(Step& step, const QString& table,
                                                                        const QString& plan);
// SQL conditions on a plan row aliased `row`, with no parameters: a relocation or suspension of its customer
// and meter is surveyed and waits for its archive (the row's water is the survey's, its reading refused);
// one archived priced from the row's reading in the plan named by the SQL expression `plan`.
QString heldBySurvey(const QString& row);
QString pricedByArchivedSurvey(const QString& row, const QString& plan);
// The latter for every row of the plan bound to its two parameters, each row's plan being its own: the archived
// orders are read once for the statement rather than looked up for each row (where the embedded database went
// through the state that every archived order shares).
QString pricedByArchivedSurveyOfRows(const QString& row);
// Whether any archived order priced from a reading of the plan `plan` (a few at most: submission leaves the
// test out of its pass over the plan without one).
bool anyArchivedSurveyOf(Step& step, const QString& plan);

// A plan row's stored reading and whether it is settled, for the window to decide before it asks anything
// (throws DbError).
struct StoredCustomerRow {
    bool found = false;
    bool settled = false;
    QVariant reading;  // 本期示数 (NULL: none)
    // The refusal of another reading of a row another business priced from (heldReadingText); empty otherwise.
    QString held;
};
StoredCustomerRow storedCustomerRow(Connection& connection, const QString& plan, const QString& customer,
                                    const QString& meter);

QString masterRolloverQuestion(const QString& masterName);

struct MasterReading {
    QString plan;
    QString master;  // 总表名称
    QString meter;   // 水表编号 (for the largest reading after a rollover)
    QString readingText;  // as typed; read and checked by the unit as for a customer
    std::optional<long long> previous;  // none: the meter's first reading
    long long current = 0;
    long long subsidy = 0;
    bool rollover = false;
};

// Stores the reading and the supply on every master row of the name, then the loss where the supply is
// not 0. A first reading (no previous one) supplies nothing. Returns the supply in `supply`.
Outcome storeMasterReading(Connection& connection, const MasterReading& reading, long long* supply = nullptr);

// The master list of the master reading panel.
QString masterListSql(const QString& plan);

// Per master meter: charged volume, per-type volumes and charges, billed volume, customers' subsidy,
// customers read, capacity fee, sewage charge and totals. A use type without columns in the plan's
// master table is left out.
Outcome computeMasterStatistics(Connection& connection, const QString& plan);

// Appends the master meter to the plan's 加锁总表.
Outcome releaseMaster(Connection& connection, const QString& plan, const QString& master);

}  // namespace quorvel::reading
