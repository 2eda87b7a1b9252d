#pragma once
// What the businesses on an existing customer share: the next work-order number, the customer number
// inside a work-order number and the customer search.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <optional>

#include "meter_fault.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::business {

// The column under which a step list carries its rows' ids (hidden in the grid).
inline constexpr const char* kOrderRowColumn = "order_row";

struct NextNumber {
    bool ok = false;
    QString number;
    QString error;  // the conversion error when the stored number is missing or ends in no digit
};
// prefix-customer-n, n one more than the highest sequence number (the whole number after the second "-") any
// of the customer's orders holds, in every business, finished or not; numbers of another form count for
// none. A customer whose stored F_报装申请.传票号 is missing or ends in no digit gets none.
NextNumber nextBusinessOrderNo(Connection& connection, const QString& prefix, const QString& customer);

// " for update" to end a select whose rows the step writes because of what it read: on the server the rows
// stay locked to the step's end; the embedded database locks the whole file for a writing step anyway.
QString rowLock(Step& step);
// Gives a stock meter away inside the step: it must still be "正品" (another desk may have issued it since
// the list was read); it becomes `newState`, otherwise the step is refused.
void takeStockMeter(Step& step, const QString& meter, const QString& newState = QStringLiteral("待装"));
QString meterTakenText(const QString& meter);

// The text between the first and the second "-" (empty with fewer than two "-").
QString orderCustomerNo(const QString& orderText);

// The keys of the search combo.
const QStringList& searchKeys();
struct SearchQuery {
    QString sql;
    QVariantList params;
    PagedSelect paged;  // the same rows page by page: a loose key can match the whole register
};
// Exact: every column of H_用户信息 where key = value (closed accounts too). Fuzzy: five columns of the
// customers with a reading record that is not closed, key like %value%. nullopt for a key the combo
// does not offer.
std::optional<SearchQuery> customerSearchQuery(const QString& key, const QString& value, bool exact);
// The customer register's columns without a row, as a panel shows them before a search.
PagedSelect emptyCustomerList();
// A list a panel opens: a plain select, or one read in pages (a list that grows with the years).
struct ListSource {
    ListSource(const QString& sql) : sql(sql) {}
    ListSource(const PagedSelect& paged) : paged(paged) {}
    QString sql;
    PagedSelect paged;
    bool isEmpty() const { return sql.isEmpty() && paged.isEmpty(); }
};
// The work orders of `table` that meet `where`, with their id first as kOrderRowColumn, in id order
// (the lists that keep every finished order).
PagedSelect orderListById(const QString& table, const QString& columns, const QString& where);

// Refuses, inside the step, the first text longer than its column holds (label: the box's caption).
struct TextForColumn {
    QString value;
    const char* column;
    const char* label = nullptr;  // nullptr: the column's own name
};
void requireTextsFit(Step& step, const QString& table, std::initializer_list<TextForColumn> texts);
// The application date of a box: refused, inside the step, unless it is a real date; the date as stored.
QString requireApplicationDate(const QString& typed);
// 职工姓名 of the employees holding a right column ('勘察人员' or '施工人员').
QString staffSql(const QString& rightColumn);

// A customer's meters: the register G_抄表信息 may hold several for one customer. A work order that acts on
// "the customer's meter" names one; every statement of its steps reaches that meter's rows alone.

// Conditions on a register row aliased G: it holds a meter (the closed account's mark "销户" and empty
// numbers are none); its meter is out of service, "暂停" in the register row (用户状态) or in the stock
// (水表状态); its meter is in service (not so).
QString realMeterRow();
QString suspendedMeterRow();
QString inServiceMeterRow();
// The meters a business acts on: any of the customer's, those in service (a suspension), or, of a
// customer with several, the suspended ones (a resumption).
enum class MeterChoice { Any, InService, Suspended };
// The customer's meters in the register, by number (the closed account's mark "销户" and empty numbers
// are none).
QStringList customerMeters(Connection& connection, const QString& customer);
// Those of them out of service: "暂停" in the register row (用户状态) or in the stock (水表状态).
QStringList suspendedMeters(Connection& connection, const QString& customer);
// The meters an application may name: the customer's; a business that acts on suspended meters only
// offers a customer with several its suspended ones, a suspension only the meters in service.
QStringList applicationMeters(Connection& connection, const QString& customer, MeterChoice choice);
QString chooseMeterText();
QString notCustomersMeterText(const QString& meter);
QString notSuspendedMeterText(const QString& meter);
QString noSuspendedMeterText();
QString suspendedMeterText(const QString& meter);
QString noMeterInServiceText();
// The meter an order read at its survey has left its customer: the reading is no other meter's.
QString surveyedMeterGoneText(const QString& meter);
// Inside a step, the meter a work order of `customer` acts on: `named`, refused unless the register still
// holds it for the customer and the business can act on it (`choice`); else the customer's only meter
// (empty when it has none) the business can act on, refused when there are several or none. The register
// and stock rows read stay locked to the end of the step.
QString orderMeter(Step& step, const QString& customer, const QString& named, MeterChoice choice = MeterChoice::Any);

// Where a business's work orders name their meter, and which of the customer's meters they act on.
struct OrderMeterColumn {
    QString table;
    QString column = QStringLiteral("水表编号");
    // Where the survey reads the meter: the state (执行情况) an order waits in for its survey. An order past
    // it that names a meter keeps that meter, the one its reading belongs to, even once the customer has it
    // no more. Empty: the orders carry no survey reading.
    QString surveyState{};
    // Where the customer has several meters, the order acts on a suspended one only.
    bool suspendedOnly = false;
};
// 水表编号 of a fault holds the new meter, of a resumption the meter the fitter records.
inline const OrderMeterColumn kFaultOrderMeter{QStringLiteral("O_F故障营业"), QStringLiteral("原表编号")};
inline const OrderMeterColumn kSewageOrderMeter{QStringLiteral("O_A排污营业")};
inline const OrderMeterColumn kClosingOrderMeter{QStringLiteral("O_C销户营业")};
inline const OrderMeterColumn kRelocationOrderMeter{QStringLiteral("O_D移表营业"), QStringLiteral("水表编号"),
                                                    QStringLiteral("待勘查")};
inline const OrderMeterColumn kSuspensionOrderMeter{QStringLiteral("O_E暂停营业"), QStringLiteral("水表编号"),
                                                    QStringLiteral("待勘查")};
inline const OrderMeterColumn kResumptionOrderMeter{QStringLiteral("O_G暂停恢复"), QStringLiteral("原表编号"), QString(), true};

// Inside a step, the meter the order `id` acts on. An order past its survey that names a meter acts on it,
// refused when its customer no longer has it. Otherwise an order that names none, or one the business
// cannot act on (older orders, a meter replaced since, a resumption's meter in service), takes `chosen`
// (refused unless the business can act on it) or else the customer's only meter it can act on, refused
// when there are several or none; the meter taken is stored on the order, whose row the step holds locked.
QString orderRowMeter(Step& step, const OrderMeterColumn& where, const QVariant& id, const QString& customer,
                      const QString& chosen);
// What a step form shows of the order `id`: the meter it acts on, or, where one must be chosen, none and
// the customer's meters to choose from (those the business can act on).
struct OrderMeterView {
    QString meter;
    QStringList choices;
};
OrderMeterView orderMeterView(Connection& connection, const OrderMeterColumn& where, const QVariant& id);
// A condition on the rows of one customer's meter, with its values.
struct MeterRows {
    QString where;
    QVariantList params;
};
// The meter's register rows G_抄表信息 (its columns qualified by `alias`, if any); with no meter, every row
// of the customer.
MeterRows registerRows(const QString& customer, const QString& meter, const QString& alias = QString());
// The meter's carried rows K_水表示数; a customer with no other meter in the register carries it in every
// row of its own (older rows name none or another), as plan generation takes them.
MeterRows carriedRows(const QString& customer, const QString& meter);
// Gives the meter a carried row where none stands for it (older data), before a step writes its carried
// state; nothing for a customer without a meter.
void addMissingCarriedRow(Step& step, const QString& customer, const QString& meter);

// The steps of the work orders kept in one table per business (O_C销户营业, O_D移表营业, O_E暂停营业,
// O_F故障营业, O_A排污营业); `kind` narrows the table's rows (empty: all of them).

// Moves the chosen order (else the first of the number) on, only from `state`.
void advanceOrder(Step& step, const QString& table, const QString& kind, const QString& set, const QVariantList& values,
                  const QString& orderNo, const QString& state, const QVariant& rowId);
// Stores the application with the owner's data and the meter it names (in `meterColumn`), '待勘查'. Refused
// where the number names another customer or an unfinished order carries it, and where the meter has an
// open order that prices or acts on it.
Outcome applyOrder(Connection& connection, const QString& table, const FaultApplication& input,
                   const QString& meterColumn = QStringLiteral("水表编号"), MeterChoice choice = MeterChoice::Any);
// The checks every application of a work order on an existing customer makes inside its step: the number is
// the customer's and free (the customer's F_报装申请 row stays locked), and, where `meter` is given, the meter
// has no open order that prices or acts on it.
void requireApplicable(Step& step, const QString& orderNo, const QString& customer, const QString& meter,
                       bool meterOrders);
// The construction: the fitter is stored and the order waits for its archive.
Outcome buildOrder(Connection& connection, const QString& table, const QString& kind, const QString& orderNo,
                   const QString& fitter, const QVariant& rowId);
// The archive: a decision other than "同意" leaves the order '未入库' and runs `refused` (if any) on it; an
// agreed one becomes '已入库', runs `agreed` on the order (its customer is never empty there) and stores the
// number as the customer's latest.
using ArchiveEffect = std::function<void(Step& step, const ChosenOrder& order)>;
Outcome archiveOrder(Connection& connection, const QString& table, const QString& kind, const BusinessArchive& input,
                     const ArchiveEffect& agreed, const ArchiveEffect& refused = {});

}  // namespace quorvel::business
