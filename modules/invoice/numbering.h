#pragma once
// Numbering a group of a plan's customers with consecutive invoice numbers from a typed first number.
//
// The work list lives in the temporary table TEMTABLE of the connection (YHBH customer, PJBH number, ID
// place in the numbering order; RID the bill's row on the embedded backend, SBBH its meter on the server),
// so desks cannot collide. The numbering step frees the stock numbers bound to the group's rows, fills and
// numbers the work list and has the stock give those numbers; when it gives every one, the rows get theirs
// in the same transaction. Otherwise that is undone, the group's rows are reset ("未分配", number 0) and the
// step stops with the missing-number list: numbers not in the stock, given to another customer, or void.
// It then waits for continuation numbers; each continuation renumbers from the first missing row on, every
// number is looked at again (another desk may have taken one meanwhile, or a continuation repeat one), and
// the numbering finishes once all are free. Every step holds the stock until it ends.
#include <QString>
#include <QVariantList>

#include "quorvel/outcome.h"
#include "quorvel/paged_list_model.h"

namespace quorvel {
class Connection;
}

namespace quorvel::invoice {

enum class NumberingMode {
    Ledger,    // 总表条件: master meter and book ("PrtTjA")
    Sequence,  // 本组序号条件: master meter, book and position range ("PrtTjB")
    Manager,   // 管理人员条件 ("PrtTjC")
};
QString modeMarker(NumberingMode mode);

struct NumberingGroup {
    NumberingMode mode = NumberingMode::Ledger;
    QString plan;
    QString master;
    QString book;
    QString first;  // positions (Sequence)
    QString last;
    QString manager;
};

struct NumberingState {
    bool waiting = false;  // a number is missing: the continuation panel asks for another
    int gapId = 0;         // ID of the first row whose number is missing
    NumberingGroup group;
};

struct NumberingResult {
    Outcome outcome;
    bool finished = false;         // numbered: show printListSql(group)
    bool waiting = false;          // show missingListSql() and ask for a continuation number
    bool clearPositions = false;   // the reversed-range refusal empties both position boxes
};

// 确定 of the print conditions. A waiting result whose first missing number is in the stock but not free
// carries a message saying so.
NumberingResult startNumbering(Connection& connection, const NumberingGroup& group, const QString& firstNumber,
                               NumberingState& state);
// 确定 of the continuation panel. A number that repeats one of the group's earlier rows is refused.
NumberingResult continueNumbering(Connection& connection, const QString& continuationNumber, NumberingState& state);

// Drops a work list left on the connection (opening the print panel).
void dropWorkList(Connection& connection);

// The missing-number list of the work list (YHBH, PJBH, ID), in numbering order.
QString missingListSql();

// The print list: the 33 columns of the plan's customer table.
QString printColumns();
struct ListQuery {
    QString sql;
    QVariantList params;
    PagedSelect paged;  // the same rows page by page: a plan's list can hold the whole plan
};
// The rows of a plan not yet printed whose state is set, by master meter, book and position.
ListQuery planPrintList(const QString& plan);
// The group's rows not yet printed, in printing order.
ListQuery groupPrintList(const NumberingGroup& group);
// The plan's printed / numbered and unprinted rows.
ListQuery printedList(const QString& plan);
ListQuery unprintedList(const QString& plan);

}  // namespace quorvel::invoice
