#pragma once
// The invoice stock M_票据状态: intake of a ticket range, state change by hand, lists by state, and the
// allocation of free tickets to a plan's customers.
#include <QString>

#include "plan_tables.h"
#include <QVariantList>

#include "quorvel/outcome.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::invoice {

// Takes the stock for the rest of the step: every step that reads ticket states and writes because of
// them calls this first, so another desk's step waits until this one ends (the embedded backend already
// serialises steps at their start).
void lockStock(Step& step, const Connection& connection);

// The stock lists, read in pages (a stock can hold many tickets). The stock list: every ticket not void, by
// number (three columns: number, state, customer); unordered lists come in table order.
PagedSelect stockList(bool ordered = true);
// Every ticket, void ones included.
PagedSelect fullStockList();
// The tickets without a state.
PagedSelect statelessStock();
// The tickets in one state, by number.
PagedSelect stockByState(const QString& state);
// The free and allocated tickets ("未用" or "未打印"), by number.
PagedSelect freeOrAllocated(bool ordered = true);

struct IntakeResult {
    Outcome outcome;
    bool overlap = false;  // some number of the range is in stock already: nothing written
};
// 新票入库: adds start … end as "未用" (one statement), unless a number of the range is already stored.
IntakeResult intakeTickets(Connection& connection, const QString& startText, const QString& endText);

// 修改: sets every stored number of the range to `state` (trimmed, as typed); "未用" also frees them.
Outcome changeTicketState(Connection& connection, const QString& state, const QString& startText,
                          const QString& endText);

// 票据分配: the four ways of binding the lowest free tickets to customers.
enum class AllocationMode {
    Plan,      // 计划分配
    Master,    // 总表分配
    Range,     // 户号分配
    Manager,   // 管理分配
};
struct AllocationInput {
    AllocationMode mode = AllocationMode::Master;
    QString plan;
    QString master;
    QString first;  // positions of 户号分配
    QString last;
    QString manager;
};
struct AllocationResult {
    Outcome outcome;
    bool shortOfTickets = false;  // refused for want of free tickets
};
// Checks, then binds in one transaction: the customers' rows get a number and "未打印", the tickets
// "未打印" with the customer in 打印用户.
AllocationResult allocateTickets(Connection& connection, const AllocationInput& input);

// Frees ("未用", no customer) the stock numbers bound to the plan's bill rows not printed: a number
// "已分配" or "未打印" held by the row's customer. One statement, driven from the rows; the caller holds
// the stock (lockStock) and the plan's customer table.
void releasePlanTickets(Step& step, const QString& plan);

}  // namespace quorvel::invoice
