/*
 * Exercises the invoice workflow against a live database connection: ticket stock intake and state
 * changes, allocation of stock tickets to settled bills, numbering that can pause at a gap and
 * resume from continuation numbers, printing tickets to files with a mark on each row, print-state
 * reset, refusals once a plan is closed, and water-card selections. Each fixture derives from
 * InvoiceTest, whose helpers (addRow, addStock, settle, sql, scalar, rowNumber, ticketState and
 * others) seed and read the plan's bill table kTable and the stock table M_票据状态. The tests are
 * parameterized and instantiated at the end, so each case runs once per parameter. Cases that loop
 * over several setups clear both tables first, because rows persist within one test.
 */
#include <gtest/gtest.h>
#include <array>
#include <functional>

#include <QFile>
#include <QPrinterInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "closed_plan.h"
#include "invoice_fixture.h"
#include "paged_rows.h"
#include "numbering.h"
#include "printing.h"
#include "stock.h"
#include "water_card.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

// Adds nothing to InvoiceTest; it only groups the stock tests for their instantiation at the end.
class Stock : public InvoiceTest {};

TEST_P(Stock, IntakeAddsTheRangeAndRefusesOverlaps)
{
    // Blanks around the start number are trimmed, so the one-ticket range 500..500 goes in as an
    // unused ticket with no customer.
    IntakeResult one = intakeTickets(conn(), QStringLiteral(" 500 "), QStringLiteral("500"));
    ASSERT_TRUE(one.outcome.done()) << one.outcome.text.toStdString();
    EXPECT_EQ(ticketState(500), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(500).isNull());
    // 1001..1300 adds 300 rows, which with ticket 500 makes the 301 counted next.
    ASSERT_TRUE(intakeTickets(conn(), QStringLiteral("1001"), QStringLiteral("1300")).outcome.done());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态")).toInt(), 301);

    // Voiding 1300 shows that any existing row blocks intake, whatever its state: the range
    // 1300..1400 is refused as an overlap and adds none of its 100 new numbers, so the count stays
    // 301.
    sql(QStringLiteral("update M_票据状态 set 票据状态 = '作废' where 票据编号 = 1300"));
    const IntakeResult overlap = intakeTickets(conn(), QStringLiteral("1300"), QStringLiteral("1400"));
    EXPECT_TRUE(overlap.overlap);
    EXPECT_EQ(overlap.outcome.text, QStringLiteral("有部分票据已经入库,请重新设置入库票据号!"));
    // The overlap refusal is shown without an icon.
    EXPECT_EQ(overlap.outcome.icon, MsgIcon::None);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态")).toInt(), 301);

    // Each case pairs the two typed boxes with the exact refusal text; every one must come back as
    // Refused under the same caption.
    struct Case {
        const char* start;
        const char* end;
        const char* text;
    };
    // An empty or blank box is checked before order, and order before width; a 19-digit start,
    // negative or not, is blamed on the start, and a 19-digit end on the end even when the start
    // fits.
    const Case refusals[] = {
        {"", "5", "你还没有输入票据的起始号码或者终止号码!"},
        {"5", " ", "你还没有输入票据的起始号码或者终止号码!"},
        {"9", "5", "你还没有输入票据的起始号码应该比终止号码小,请重新输入!"},
        // More digits than the number column holds, whichever box holds them.
        {"1000000000000000000", "1000000000000000001", "开始票号最多只能有18位整数！"},
        {"999999999999999999", "9223372036854775807", "终止票号最多只能有18位整数！"},
        {"-1000000000000000000", "5", "开始票号最多只能有18位整数！"},
    };
    // Refusals write nothing, which the count check after the loop confirms.
    for (const Case& c : refusals) {
        const IntakeResult r = intakeTickets(conn(), QString::fromUtf8(c.start), QString::fromUtf8(c.end));
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
        EXPECT_EQ(r.outcome.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.outcome.caption, QStringLiteral("提示"));
    }
    // Text that is not a number is a failure rather than a refusal, and like the refusals it adds
    // no row.
    EXPECT_EQ(intakeTickets(conn(), QStringLiteral("x"), QStringLiteral("5")).outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态")).toInt(), 301);
    // The widest numbers the column holds go in on both backends.
    const IntakeResult widest = intakeTickets(conn(), QStringLiteral("999999999999999998"), QStringLiteral("999999999999999999"));
    ASSERT_TRUE(widest.outcome.done()) << widest.outcome.text.toStdString();
    // Both 18-digit tickets land, so exactly 2 rows hold numbers at or above the lower one.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据编号 >= 999999999999999998")).toInt(), 2);
}

TEST_P(Stock, StateChangeFreesOnlyForUnused)
{
    // Five tickets start as 已分配 and are all bound to customer c by the update below, so the test
    // can see which state changes clear the customer.
    addStock(1, 5, QStringLiteral("已分配"));
    sql(QStringLiteral("update M_票据状态 set 打印用户 = 'c'"));
    // Setting 作废 on 1..2 keeps the bound customer.
    ASSERT_TRUE(changeTicketState(conn(), QStringLiteral("作废"), QStringLiteral("1"), QStringLiteral("2")).done());
    EXPECT_EQ(ticketState(1), QStringLiteral("作废"));
    EXPECT_EQ(ticketCustomer(1).toString(), QStringLiteral("c"));
    // The state is trimmed before it is compared: ' 未用 ' counts as 未用, and only that state clears
    // the customer, here on 2..4, while 5 outside the range keeps c.
    ASSERT_TRUE(changeTicketState(conn(), QStringLiteral(" 未用 "), QStringLiteral("2"), QStringLiteral("4")).done());
    EXPECT_EQ(ticketState(3), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(3).isNull());
    EXPECT_EQ(ticketCustomer(5).toString(), QStringLiteral("c"));
    // A one-ticket range, start equal to end, is accepted.
    ASSERT_TRUE(changeTicketState(conn(), QStringLiteral("丢失"), QStringLiteral("5"), QStringLiteral("5")).done());
    EXPECT_EQ(ticketState(5), QStringLiteral("丢失"));
    // A range that matches no stock row still reports done.
    EXPECT_TRUE(changeTicketState(conn(), QStringLiteral("未用"), QStringLiteral("90"), QStringLiteral("99")).done());

    // Validation order: a missing state first, then a missing end of the range, then a reversed
    // range; each returns a text and writes nothing.
    EXPECT_EQ(changeTicketState(conn(), QString(), QStringLiteral("1"), QStringLiteral("2")).text,
              QStringLiteral("你还没有选择票据状态!"));
    EXPECT_EQ(changeTicketState(conn(), QStringLiteral("作废"), QString(), QStringLiteral("2")).text,
              QStringLiteral("你还没有输入票据的起始号码或者终止号码!"));
    EXPECT_EQ(changeTicketState(conn(), QStringLiteral("作废"), QStringLiteral("3"), QStringLiteral("2")).text,
              QStringLiteral("你还没有输入票据的起始号码应该比终止号码小,请重新设置!"));

    // The list leaves void tickets out; the view by state lists one state in number order.
    QSqlQuery list = conn().exec(stockList().plainSql());
    // After the changes ticket 1 is 作废, 2 to 4 are 未用 and 5 is 丢失, so the list that leaves void
    // tickets out has 4 rows.
    int rows = 0;
    while (list.next())
        ++rows;
    EXPECT_EQ(rows, 4);
    // The view by state takes its state as a bound parameter, so it is run with voidList.params;
    // its first row is ticket 1, the only void one.
    const PagedSelect voidList = stockByState(QStringLiteral("作废"));
    QSqlQuery voids = conn().exec(voidList.plainSql(), voidList.params);
    ASSERT_TRUE(voids.next());
    EXPECT_EQ(voids.value(0).toInt(), 1);
}

TEST_P(Stock, AllocationBindsTheLowestFreeTickets)
{
    // Positions are given out of order, b at 1, a at 2 and c at 3, so the numbers below show that
    // allocation follows position: b 10, a 11, c 12.
    addRow("a", "M1", "1", 2);
    addRow("b", "M1", "1", 1);
    // c has a null state and, after the update, no 制据日期, which makes the master meter count as
    // unsettled and refuses the whole allocation.
    addRow("c", "M1", "1", 3, QString());
    sql(QStringLiteral("update %1 set 制据日期 = null where 用户编号 = 'c'").arg(kTable));
    addStock(10, 11);
    // Ticket 5 is void and lower than the free ones, so it must never be bound.
    addStock(5, 5, QStringLiteral("作废"));
    AllocationInput in;
    in.mode = AllocationMode::Master;
    in.plan = kPlan;
    in.master = QStringLiteral("M1");
    // c is not settled.
    EXPECT_EQ(allocateTickets(conn(), in).outcome.text,
              QStringLiteral("计划[2010N4_2010N5]下的总表[M1]数据还没有结算,不好分配打印!"));
    // Settling c leaves three bills against two free tickets, 10 and 11; the void 5 does not
    // count, so stock runs short and nothing is written.
    sql(QStringLiteral("update %1 set 制据日期 = '2010-05-20', 票据状态 = '未分配' where 用户编号 = 'c'").arg(kTable));
    const AllocationResult shortage = allocateTickets(conn(), in);
    EXPECT_TRUE(shortage.shortOfTickets);
    EXPECT_EQ(shortage.outcome.text, QStringLiteral("库存票据不足!"));
    // With 12 added the three lowest free tickets cover the three bills; each bill goes to 未打印 and
    // its stock row takes the same state and the customer.
    addStock(12, 12);
    ASSERT_TRUE(allocateTickets(conn(), in).outcome.done());
    EXPECT_EQ(rowNumber("b"), 10);
    EXPECT_EQ(rowNumber("a"), 11);
    EXPECT_EQ(rowNumber("c"), 12);
    EXPECT_EQ(rowText("a", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(ticketState(11), QStringLiteral("未打印"));
    EXPECT_EQ(ticketCustomer(11).toString(), QStringLiteral("a"));
    // A second allocation of the same master meter is refused because its bills already hold
    // tickets.
    EXPECT_EQ(allocateTickets(conn(), in).outcome.text, QStringLiteral("计划[2010N4_2010N5]下的总表[M1]已经分配票据!"));

    // Range mode needs both ends; with only the first set it is refused as incomplete.
    in.mode = AllocationMode::Range;
    in.first = QStringLiteral("1");
    EXPECT_EQ(allocateTickets(conn(), in).outcome.text, QStringLiteral("还有一些条件你没有设置，请选择全了再提交!"));
}

TEST_P(Stock, ACustomerWithTwoMetersGetsATicketOnEachBill)
{
    // Customer t has a bill for each of two meters between two one-meter customers; every way of allocating
    // gives each bill its own number and binds each number to one bill.
    struct Case {
        AllocationMode mode;
        const char* first;
        const char* last;
    };
    // Range mode is given positions 1 to 4, covering all four bills; manager mode relies on the
    // master meter row inserted below naming that manager for M1.
    const Case cases[] = {
        {AllocationMode::Plan, "", ""},
        {AllocationMode::Master, "", ""},
        {AllocationMode::Range, "1", "4"},
        {AllocationMode::Manager, "", ""},
    };
    // Inserted once, before the loop, because the loop clears only the bill and stock tables.
    sql(QStringLiteral("insert into D_总表信息 (总表名称, 管理人员) values ('M1', '老王')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Each mode starts from the same four bills and stock 10..14.
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        addRow("a", "M1", "1", 1);
        addRow("t", "M1", "1", 2);
        addRow("t", "M1", "1", 3);
        addRow("b", "M1", "1", 4);
        // Meters are named so position 2 carries W2 and position 3 W1; the expected numbers show
        // that allocation orders t's bills by position, not by meter: W2 gets 11, W1 gets 12.
        sql(QStringLiteral("update %1 set 水表编号 = case 本组序号 when 2 then 'W2' when 3 then 'W1' else 'W' || 用户编号 end")
                .arg(kTable));
        addStock(10, 14);
        AllocationInput in;
        in.mode = c.mode;
        in.plan = kPlan;
        in.master = QStringLiteral("M1");
        in.manager = QStringLiteral("老王");
        in.first = QString::fromUtf8(c.first);
        in.last = QString::fromUtf8(c.last);
        const AllocationResult r = allocateTickets(conn(), in);
        ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
        // Reads the number of the single bill carrying this meter, bound as a parameter.
        const auto numberOf = [&](const char* meter) {
            return scalar(QStringLiteral("select 票据编号 from %1 where 水表编号 = ?").arg(kTable), {QString::fromLatin1(meter)})
                .toLongLong();
        };
        EXPECT_EQ(numberOf("Wa"), 10);
        EXPECT_EQ(numberOf("W2"), 11);
        EXPECT_EQ(numberOf("W1"), 12);
        EXPECT_EQ(numberOf("Wb"), 13);
        EXPECT_EQ(ticketCustomer(11).toString(), QStringLiteral("t"));
        EXPECT_EQ(ticketCustomer(12).toString(), QStringLiteral("t"));
        // Exactly four stock rows move to 未打印, one per bill, and 14 stays free.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '未打印'")).toInt(), 4);
        EXPECT_EQ(ticketState(14), QStringLiteral("未用"));
        expectStockMatchesRows(QStringLiteral("未打印"));
    }
}

// Allocation takes settled bills only: a row dated at the desk but never settled (no state) refuses the
// master meter or the plan, and a bill paid at the desk with no number typed keeps its state and no number.
TEST_P(Stock, AllocationTakesSettledBillsOnly)
{
    struct Case {
        AllocationMode mode;
        const char* refusal;
    };
    // Plan mode and master mode refuse the same data, each with its own text.
    const Case cases[] = {
        {AllocationMode::Plan, "该计划下还有一些总表下的用户没有结算费用或者已经分配票据,不好按此功能分配票据!"},
        {AllocationMode::Master, "计划[2010N4_2010N5]下的总表[M1]数据还没有结算,不好分配打印!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        addRow("a", "M1", "1", 1);
        // paid is already 已打印 and carries no number; allocation must leave it so.
        addRow("paid", "M1", "1", 2, QStringLiteral("已打印"));
        // dated has a null state, which is what makes the first attempt refuse.
        addRow("dated", "M1", "1", 3, QString());
        addStock(10, 13);
        AllocationInput in;
        in.mode = c.mode;
        in.plan = kPlan;
        in.master = QStringLiteral("M1");
        EXPECT_EQ(allocateTickets(conn(), in).outcome.text, QString::fromUtf8(c.refusal));
        // The refusal writes nothing: all four stock tickets 10..13 are still 未用.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '未用'")).toInt(), 4);
        // Once dated has a state, a and dated get 10 and 11 in position order, skipping paid at
        // position 2, and 12 stays free.
        sql(QStringLiteral("update %1 set 票据状态 = '未分配' where 用户编号 = 'dated'").arg(kTable));
        ASSERT_TRUE(allocateTickets(conn(), in).outcome.done());
        EXPECT_EQ(rowNumber("a"), 10);
        EXPECT_EQ(rowNumber("dated"), 11);
        EXPECT_EQ(rowText("paid", "票据状态"), QStringLiteral("已打印"));
        EXPECT_TRUE(scalar(QStringLiteral("select 票据编号 from %1 where 用户编号 = 'paid'").arg(kTable)).isNull());
        EXPECT_EQ(ticketState(12), QStringLiteral("未用"));
    }
}

// Builds the kinds of NumberingGroup the tests use and holds one NumberingState that every start
// and continue call of a test shares, which is how a waiting numbering is resumed.
class Numbering : public InvoiceTest {
protected:
    // A whole ledger: one master meter and one book of kPlan, in the group's default mode.
    NumberingGroup ledger(const QString& master = QStringLiteral("M1"), const QString& book = QStringLiteral("2"))
    {
        NumberingGroup g;
        g.plan = kPlan;
        g.master = master;
        g.book = book;
        return g;
    }
    // The positions `first` to `last` of a ledger.
    NumberingGroup positions(const char* first, const char* last, const QString& book = QStringLiteral("2"))
    {
        NumberingGroup g = ledger(QStringLiteral("M1"), book);
        g.mode = NumberingMode::Sequence;
        g.first = QString::fromLatin1(first);
        g.last = QString::fromLatin1(last);
        return g;
    }
    // A manager's group sets only the plan and the manager, since its rows may lie on several
    // master meters.
    NumberingGroup managed(const QString& manager)
    {
        NumberingGroup g;
        g.mode = NumberingMode::Manager;
        g.plan = kPlan;
        g.manager = manager;
        return g;
    }
    // Carried from startNumbering to continueNumbering; a test that needs a second, independent
    // numbering declares its own.
    NumberingState state;
};

TEST_P(Numbering, NumbersTheGroupInPositionOrder)
{
    // M1 is settled for the plan first; numbering refuses a master meter that is not.
    settle(QStringLiteral("M1"));
    // Rows are added out of position order, and other sits in book 1 so it lies outside the book-2
    // ledger.
    addRow("c3", "M1", "2", 3);
    addRow("c1", "M1", "2", 1);
    addRow("c2", "M1", "2", 2);
    addRow("other", "M1", "1", 1);
    addStock(5001, 5003);
    // With 5001..5003 free and three rows, numbering finishes in one call: c1 5001, c2 5002, c3
    // 5003 by position.
    const NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(rowNumber("c1"), 5001);
    EXPECT_EQ(rowNumber("c2"), 5002);
    EXPECT_EQ(rowNumber("c3"), 5003);
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("other", "票据状态"), QStringLiteral("未分配"));
    // Numbering marks the stock row 已分配 and binds the customer, while the bill itself goes to 未打印.
    EXPECT_EQ(ticketState(5002), QStringLiteral("已分配"));
    EXPECT_EQ(ticketCustomer(5002).toString(), QStringLiteral("c2"));

    // The group's print list, run with its parameters, returns customers in position order.
    const ListQuery list = groupPrintList(ledger());
    QSqlQuery rows = conn().exec(list.sql, list.params);
    QStringList order;
    while (rows.next())
        order << rows.value(0).toString();
    EXPECT_EQ(order, (QStringList{"c1", "c2", "c3"}));

    // Numbering again after c1 was printed renumbers the other two and frees their old numbers.
    sql(QStringLiteral("update %1 set 票据状态 = '已打印' where 用户编号 = 'c1'").arg(kTable));
    // On the second run c1 is skipped, so c2 and c3 take 7001 and 7002 from the new first number;
    // c2's old 5002 goes back to 未用 with no customer, and 7003 is left free.
    addStock(7001, 7003);
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("7001"), state).finished);
    EXPECT_EQ(rowNumber("c2"), 7001);
    EXPECT_EQ(rowNumber("c3"), 7002);
    EXPECT_EQ(ticketState(5002), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(5002).isNull());
    EXPECT_EQ(ticketCustomer(7002).toString(), QStringLiteral("c3"));
    EXPECT_EQ(ticketState(7003), QStringLiteral("未用"));
}

// A bill paid at the cash desk is printed with the ticket the cashier typed: numbering its group again, in
// any mode and whether or not the stock runs short, leaves its state, its number and that ticket alone, and
// numbers the rest of the group from the first number in the group's order.
TEST_P(Numbering, APrintedBillKeepsItsNumberAndTicket)
{
    struct Case {
        const char* name;
        NumberingGroup group;
        qlonglong lastFree; // the stock runs from 5001 to here
    };
    // Every mode reaches the same three bills, with the paid bill at position 2 and ticket 3001
    // already bound to it. With stock 5001..5002 the two unpaid bills finish in one call; with
    // only 5001 the numbering waits for p3.
    const Case cases[] = {
        {"ledger", ledger(), 5002},
        {"positions", positions("1", "3"), 5002},
        {"manager", managed(QStringLiteral("老王")), 5002},
        {"ledger, short of tickets", ledger(), 5001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        settle(QStringLiteral("M1"));
        addRow("p1", "M1", "2", 1, QStringLiteral("未分配"), QStringLiteral("老王"));
        addRow("paid", "M1", "2", 2, QStringLiteral("未分配"), QStringLiteral("老王"));
        addRow("p3", "M1", "2", 3, QStringLiteral("未分配"), QStringLiteral("老王"));
        // The paid bill holds 3001, outside the new stock, so a renumber that touched it would
        // show in its number, its state or the 3001 stock row.
        sql(QStringLiteral("update %1 set 票据状态 = '已打印', 票据编号 = 3001 where 用户编号 = 'paid'").arg(kTable));
        addStock(3001, 3001, QStringLiteral("已分配"));
        sql(QStringLiteral("update M_票据状态 set 打印用户 = 'paid' where 票据编号 = 3001"));
        addStock(5001, c.lastFree);

        NumberingResult r = startNumbering(conn(), c.group, QStringLiteral("5001"), state);
        ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
        // Short case: the pause must already leave the paid bill as it was; continuing from 6001
        // gives p3 6001.
        if (!r.finished) {
            ASSERT_TRUE(r.waiting);
            EXPECT_EQ(rowText("paid", "票据状态"), QStringLiteral("已打印"));
            EXPECT_EQ(rowNumber("paid"), 3001);
            addStock(6001, 6001);
            r = continueNumbering(conn(), QStringLiteral("6001"), state);
            ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
        }
        EXPECT_EQ(rowText("paid", "票据状态"), QStringLiteral("已打印"));
        EXPECT_EQ(rowNumber("paid"), 3001);
        EXPECT_EQ(ticketState(3001), QStringLiteral("已分配"));
        EXPECT_EQ(ticketCustomer(3001).toString(), QStringLiteral("paid"));
        EXPECT_EQ(rowNumber("p1"), 5001);
        // p3 takes the number after p1's, 5002, because the paid bill between them uses none.
        EXPECT_EQ(rowNumber("p3"), c.lastFree == 5002 ? 5002 : 6001);
        EXPECT_EQ(rowText("p3", "票据状态"), QStringLiteral("未打印"));
        EXPECT_EQ(ticketCustomer(rowNumber("p3")).toString(), QStringLiteral("p3"));

        // The group's print list holds the two rows just numbered, not the paid one.
        const ListQuery list = groupPrintList(c.group);
        QSqlQuery rows = conn().exec(list.sql, list.params);
        QStringList listed;
        while (rows.next())
            listed << rows.value(0).toString();
        EXPECT_EQ(listed, (QStringList{"p1", "p3"}));
    }
}

// The plan's print list, scrolled a row a page while another desk updates every bill (the customer numbers
// too, which the list does not order by) between pages and vacuums, shows each of its rows once; positions
// repeat, so the ids decide.
TEST_P(Numbering, PrintListScrolledWhileAnotherDeskUpdatesShowsEveryRowOnce)
{
    // Nine customers c0..c8 get books from i%2 and positions from i%3, so positions repeat across
    // rows; deleting c0 leaves 8.
    for (int i = 0; i < 9; ++i)
        addRow(QStringLiteral("c%1").arg(i), QStringLiteral("M1"), QString::number(i % 2), i % 3);
    sql(QStringLiteral("delete from %1 where 用户编号 = 'c0'").arg(kTable));
    // A second connection plays the other desk, so its updates are made outside the connection
    // doing the scrolling.
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    // The update rewrites the cashier with a value bound by updateRows and sets the customer and
    // manager columns to themselves, touching every row without changing what the list shows.
    const QStringList updates{QStringLiteral("update %1 set 收费人员 = ?, 用户编号 = 用户编号, 管理人员 = 管理人员").arg(kTable)};
    const ListQuery list = planPrintList(kPlan);
    for (const bool vacuum : {false, true}) {
        SCOPED_TRACE(vacuum ? "vacuum" : "updates");
        // The reference is the whole list read in one go, sorted by customer; the scrolled read,
        // one row per page with the other desk's update, and in the second pass a vacuum, between
        // pages, must give the same 8 rows.
        const QStringList expected = sortedRows(conn(), list.sql, {QStringLiteral("用户编号")}, list.params);
        EXPECT_EQ(expected.size(), 8);
        EXPECT_EQ(scrolledRows(conn(), list.paged, {QStringLiteral("用户编号")},
                               [&](int page) { updateRows(desk, updates, {kTable}, page, vacuum); }, 1),
                  expected);
    }
}

TEST_P(Numbering, AGapWaitsForContinuationNumbers)
{
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "2", 1);
    addRow("c2", "M1", "2", 2);
    addRow("c3", "M1", "2", 3);
    // Stock holds 5001, 5003 and 6002 but not 5002, so c2 hits a gap and the numbering stops and
    // waits.
    addStock(5001, 5001);
    addStock(5003, 5003);
    addStock(6002, 6002);
    NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    ASSERT_TRUE(r.waiting);
    // The missing list returns exactly one row: customer c2, the number 5002 it would have taken,
    // and its position 2.
    QSqlQuery missing = conn().exec(missingListSql(), {1});
    ASSERT_TRUE(missing.next());
    EXPECT_EQ(missing.value(0).toString(), QStringLiteral("c2"));
    EXPECT_EQ(missing.value(1).toLongLong(), 5002);
    EXPECT_EQ(missing.value(2).toInt(), 2);
    EXPECT_FALSE(missing.next());
    // finish() releases the query before further numbering calls run on the same connection.
    missing.finish();
    // Waiting: the group's rows have lost their numbers, and the stock has given none of its free ones.
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未分配"));
    EXPECT_EQ(ticketState(5001), QStringLiteral("未用"));
    EXPECT_EQ(ticketState(5003), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(5001).isNull());

    // 6001 is not in the stock either: asked again.
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_TRUE(r.waiting);
    // A number already given to an earlier row of the group is refused, saying why.
    r = continueNumbering(conn(), QStringLiteral("5001"), state);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
    EXPECT_EQ(r.outcome.caption, QStringLiteral("提示"));
    EXPECT_EQ(r.outcome.text, QStringLiteral("联接票据编号[5001]开始的票号与本组前面用户的票号重复,请重新输入!"));
    // The refusal keeps the numbering waiting, so a better number can still be typed.
    EXPECT_TRUE(state.waiting);
    addStock(6001, 6001);
    // With 6001 in stock the continuation gives c2 6001 and c3 the following 6002; 5003, though
    // free, is skipped because numbering runs on from the continuation number.
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(rowNumber("c1"), 5001);
    EXPECT_EQ(rowNumber("c2"), 6001);
    EXPECT_EQ(rowNumber("c3"), 6002);
    EXPECT_EQ(ticketCustomer(6002).toString(), QStringLiteral("c3"));
    EXPECT_EQ(ticketState(5003), QStringLiteral("未用"));
    // Finishing clears the waiting flag in the shared state.
    EXPECT_FALSE(state.waiting);
}

TEST_P(Numbering, NumbersGivenElsewhereOrVoidAreNotFree)
{
    settle(QStringLiteral("M1"));
    addRow("a1", "M1", "2", 1);
    addRow("a2", "M1", "2", 2);
    addRow("b1", "M1", "1", 1);
    addRow("b2", "M1", "1", 2);
    addStock(5001, 5006);
    // The book-2 group takes 5001 for a1 and 5002 for a2.
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("5001"), state).finished);

    // A second group from the same first number waits; the clerk is told why 5001 cannot be used.
    NumberingState second;
    // second is a separate state, so numbering book 1 here leaves the finished numbering in state
    // alone.
    NumberingResult r = startNumbering(conn(), ledger(QStringLiteral("M1"), QStringLiteral("1")), QStringLiteral("5001"),
                                       second);
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_TRUE(r.waiting);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.outcome.caption, QStringLiteral("提示"));
    EXPECT_EQ(r.outcome.text, QStringLiteral("票据[5001]已经分配给其他用户或者已经作废,不能再用!"));
    // While waiting, b1 has no number (rowNumber reads it as 0) and 5001 stays a1's.
    EXPECT_EQ(rowNumber("b1"), 0);
    EXPECT_EQ(ticketCustomer(5001).toString(), QStringLiteral("a1"));

    // Continuation numbers are checked the same way: 5002 is a2's, 5004 is void.
    sql(QStringLiteral("update M_票据状态 set 票据状态 = '作废' where 票据编号 = 5004"));
    struct Step {
        const char* number;
        bool finished;
        const char* text;
    };
    // 5002 belongs to a2 and is refused at once. From 5003, b1 takes 5003 but b2 would need 5004,
    // now void, so it waits again naming 5004. From 5005 b2 finishes, and the empty text means no
    // message.
    const Step steps[] = {
        {"5002", false, "票据[5002]已经分配给其他用户或者已经作废,不能再用!"},
        {"5003", false, "票据[5004]已经分配给其他用户或者已经作废,不能再用!"},
        {"5005", true, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.number);
        r = continueNumbering(conn(), QString::fromLatin1(s.number), second);
        ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
        EXPECT_EQ(r.finished, s.finished);
        EXPECT_EQ(r.outcome.text, QString::fromUtf8(s.text));
    }
    EXPECT_EQ(rowNumber("b1"), 5003);
    EXPECT_EQ(rowNumber("b2"), 5005);
    expectStockMatchesRows();

    // A group numbered again may take the numbers it held itself.
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("5001"), state).finished);
    EXPECT_EQ(rowNumber("a2"), 5002);
    expectStockMatchesRows();
}

TEST_P(Numbering, AWaitingNumberingLooksAgainAtEveryNumber)
{
    // Desk one waits for a continuation number; meanwhile desk two takes a number desk one had given.
    settle(QStringLiteral("M1"));
    addRow("a1", "M1", "2", 1);
    addRow("a2", "M1", "2", 2);
    addRow("b1", "M1", "1", 1);
    // Only 5001 is in the 5000s, so a2's 5002 is missing and the book-2 numbering waits at once,
    // holding no stock.
    addStock(5001, 5001);
    addStock(6001, 6003);
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("5001"), state).waiting);
    // desk2 is a second connection; it can take 5001 for b1 because the waiting numbering bound
    // nothing.
    Connection desk2;
    ASSERT_TRUE(desk2.open(paramsFor(plantDb())));
    NumberingState other;
    ASSERT_TRUE(startNumbering(desk2, ledger(QStringLiteral("M1"), QStringLiteral("1")), QStringLiteral("5001"), other)
                    .finished);
    // A continuation checks again every number the group would hold, not only the typed one, so
    // 5001, now b1's, is reported and the numbering stays unfinished.
    NumberingResult r = continueNumbering(conn(), QStringLiteral("6001"), state);
    EXPECT_FALSE(r.finished);
    EXPECT_EQ(r.outcome.text, QStringLiteral("票据[5001]已经分配给其他用户或者已经作废,不能再用!"));
    EXPECT_EQ(ticketCustomer(5001).toString(), QStringLiteral("b1"));

    // The group numbered anew elsewhere ends this numbering.
    NumberingState again;
    // desk2 renumbers the same ledger from 6002, so a1 gets 6002.
    ASSERT_TRUE(startNumbering(desk2, ledger(), QStringLiteral("6002"), again).finished);
    // The waiting numbering finds its group renumbered elsewhere, is refused and stops waiting,
    // leaving desk2's numbers in place.
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
    EXPECT_EQ(r.outcome.text, QStringLiteral("这组用户的票据已经在其他地方重新设置,请重新出票!"));
    EXPECT_FALSE(state.waiting);
    EXPECT_EQ(rowNumber("a1"), 6002);
    expectStockMatchesRows();
}

TEST_P(Numbering, RefusalsWriteNothing)
{
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "2", 1);
    addStock(1, 3);
    struct Case {
        NumberingGroup group;
        const char* first;
        const char* caption;
        const char* text;
    };
    // Positions 7 to 3 form a reversed range.
    const NumberingGroup sequence = positions("7", "3");
    // A manager group with no manager name.
    const NumberingGroup manager = managed(QString());
    const Case cases[] = {
        // Whole-entry lock test: "M1" of "M12&" alone would not pass, and "M" is not settled.
        {ledger(QStringLiteral("M")), "1", "提示!", "本期计划下的总表[M]还没有进行水费预存结算不可出票!"},
        {ledger(QString()), "1", "提示!", "本期计划下的总表[]还没有进行水费预存结算不可出票!"},
        {ledger(QStringLiteral("M1"), QString()), "1", "提示", "请选择总表或所属账本!"},
        {ledger(), " ", "提示", "请输入打印的第一张票据编号!"},
        {sequence, "1", "提示", "要打印的最后一位用户的本组序号比要打印的第一位用户的本组序号大!"},
        {manager, "1", "提示", "信息还没有设置完整!"},
    };
    // Every refusal comes back as Refused with no icon and its exact caption; the two settlement
    // refusals use the caption that ends in an exclamation mark.
    for (const Case& c : cases) {
        const NumberingResult r = startNumbering(conn(), c.group, QString::fromUtf8(c.first), state);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
        EXPECT_EQ(r.outcome.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r.outcome.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.outcome.icon, MsgIcon::None);
    }
    // The reversed range also asks the window to clear its position boxes.
    EXPECT_TRUE(startNumbering(conn(), sequence, QStringLiteral("1"), state).clearPositions);
    // A first number that is not numeric fails instead of being refused.
    EXPECT_EQ(startNumbering(conn(), ledger(), QStringLiteral("5x"), state).outcome.kind, Outcome::Kind::Failed);
    // None of the attempts changed c1 or the stock.
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未分配"));
    EXPECT_EQ(ticketState(1), QStringLiteral("未用"));

    // M1 is settled only as a whole entry: with "M12&" alone it is refused.
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M12&'"));
    EXPECT_EQ(startNumbering(conn(), ledger(), QStringLiteral("1"), state).outcome.text,
              QStringLiteral("本期计划下的总表[M1]还没有进行水费预存结算不可出票!"));
}

TEST_P(Numbering, ACustomerWithTwoMetersGetsANumberOnEachBill)
{
    // Customer t has two meters, so two bills in the group; a third bill of t's in another book is not the
    // group's. A gap makes the numbering wait, so the continuation step counts and numbers the rows as well.
    settle(QStringLiteral("M1"));
    // Adds a bill for t and names its meter by book and position, which pick out the row just
    // added.
    const auto addBill = [&](const QString& meter, const QString& book, int position) {
        addRow("t", "M1", book, position);
        sql(QStringLiteral("update %1 set 水表编号 = ? where 所属账本 = ? and 本组序号 = ?").arg(kTable), {meter, book, position});
    };
    addBill(QStringLiteral("W1"), QStringLiteral("2"), 1);
    addBill(QStringLiteral("W2"), QStringLiteral("2"), 2);
    addRow("c3", "M1", "2", 3);
    addBill(QStringLiteral("W3"), QStringLiteral("1"), 1);
    const auto numberOf = [&](const char* meter) {
        return scalar(QStringLiteral("select 票据编号 from %1 where 水表编号 = ?").arg(kTable), {QString::fromLatin1(meter)})
            .toLongLong();
    };
    // 5002 is missing, so W1 takes 5001 and the numbering waits at W2; 6002 as continuation gives
    // W2 6002 and c3 6003, counted and numbered by the continuation step itself.
    addStock(5001, 5001);
    addStock(6002, 6003);
    NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.waiting) << r.outcome.text.toStdString();
    r = continueNumbering(conn(), QStringLiteral("6002"), state);
    ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
    EXPECT_EQ(numberOf("W1"), 5001);
    EXPECT_EQ(numberOf("W2"), 6002);
    EXPECT_EQ(rowNumber("c3"), 6003);
    // W3 sits in book 1, so the book-2 ledger never numbers it.
    EXPECT_TRUE(scalar(QStringLiteral("select 票据编号 from %1 where 水表编号 = 'W3'").arg(kTable)).isNull());
    EXPECT_EQ(ticketCustomer(6002).toString(), QStringLiteral("t"));

    // Numbered again in one step: still a number of its own on each bill, each given once.
    addStock(7001, 7003);
    ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("7001"), state).finished);
    EXPECT_EQ(numberOf("W1"), 7001);
    EXPECT_EQ(numberOf("W2"), 7002);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '已分配'")).toInt(), 3);
    EXPECT_EQ(ticketState(5001), QStringLiteral("未用"));
    expectStockMatchesRows();
}

TEST_P(Numbering, TwoBillsAtOnePositionAreNumberedByMeter)
{
    // Customer t has two meters at one position, the later meter's bill written first: every mode numbers
    // its bills in meter order, so both backends give each meter the same number.
    settle(QStringLiteral("M1"));
    // Names the meter of the row just added by matching the customer's only bill that has no meter
    // yet, so t's first bill keeps its name.
    const auto addBill = [&](const char* customer, int position, const char* meter) {
        addRow(QString::fromLatin1(customer), "M1", "2", position);
        sql(QStringLiteral("update %1 set 水表编号 = ? where 用户编号 = ? and 水表编号 is null").arg(kTable),
            {QString::fromLatin1(meter), QString::fromLatin1(customer)});
    };
    addBill("a", 1, "Wa");
    addBill("t", 2, "W2");
    // t's W1 bill is added after its W2 bill, at the same position 2.
    addBill("t", 2, "W1");
    addBill("b", 3, "Wb");
    addStock(5001, 5004);
    // Each mode renumbers the same four bills from 5001; position order, then meter order within
    // position 2, gives Wa 5001, W1 5002, W2 5003, Wb 5004.
    for (const NumberingGroup& group : {ledger(), positions("1", "3"), managed(QStringLiteral("老王"))}) {
        SCOPED_TRACE(modeMarker(group.mode).toStdString());
        const NumberingResult r = startNumbering(conn(), group, QStringLiteral("5001"), state);
        ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
        QStringList numbers;
        QSqlQuery q = sql(QStringLiteral("select 水表编号, 票据编号 from %1 order by 票据编号").arg(kTable));
        while (q.next())
            numbers << q.value(0).toString() + u'=' + QString::number(q.value(1).toLongLong());
        EXPECT_EQ(numbers, (QStringList{"Wa=5001", "W1=5002", "W2=5003", "Wb=5004"}));
        expectStockMatchesRows();
        // The list printed from holds them in the same order.
        const ListQuery list = groupPrintList(group);
        QStringList printed;
        for (QSqlQuery rows = conn().exec(list.sql, list.params); rows.next();)
            printed << rows.value(QStringLiteral("水表编号")).toString() + u'=' +
                       QString::number(rows.value(QStringLiteral("票据编号")).toLongLong());
        EXPECT_EQ(printed, numbers);
    }
}

TEST_P(Numbering, ANumberHeldTwiceInTheStockCountsOnce)
{
    // 5001 is in the stock twice and 5002 not at all: the missing number is noticed.
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "2", 1);
    addRow("c2", "M1", "2", 2);
    addRow("c3", "M1", "2", 3);
    // Adding 5001 twice makes two stock rows with one number; 5002 is never added.
    addStock(5001, 5001);
    addStock(5001, 5001);
    addStock(5003, 5003);
    NumberingResult r = startNumbering(conn(), ledger(), QStringLiteral("5001"), state);
    ASSERT_TRUE(r.waiting) << r.outcome.text.toStdString();
    // The gap is found at c2, id 2; the duplicate 5001 did not count as covering 5002.
    EXPECT_EQ(state.gapId, 2);
    EXPECT_EQ(rowNumber("c2"), 0);
    // While waiting, no stock row has left 未用, the duplicates included.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 <> '未用'")).toInt(), 0);

    // Continuing from 6001 with 6001..6002 added finishes: c2 6001, c3 6002.
    addStock(6001, 6002);
    r = continueNumbering(conn(), QStringLiteral("6001"), state);
    ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
    EXPECT_EQ(rowNumber("c1"), 5001);
    EXPECT_EQ(rowNumber("c2"), 6001);
    EXPECT_EQ(rowNumber("c3"), 6002);
    // Both stock rows of 5001 go to the one bill that carries it, so neither can be given again.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据编号 = 5001 and 打印用户 = 'c1' and "
                                    "票据状态 = '已分配'"))
                  .toInt(),
              2);
    expectStockMatchesRows();
}

TEST_P(Numbering, ManagerAndPositionRangeGroups)
{
    // The manager's two rows lie on different master meters, M2 at position 5 and M1 at position
    // 9; m3 belongs to another manager.
    addRow("m1", "M2", "1", 5, QStringLiteral("未分配"), QStringLiteral("小李"));
    addRow("m2", "M1", "1", 9, QStringLiteral("未分配"), QStringLiteral("小李"));
    addRow("m3", "M1", "1", 3, QStringLiteral("未分配"), QStringLiteral("老王"));
    addStock(1, 10);
    settle(QStringLiteral("M1"));
    settle(QStringLiteral("M2"));
    // The manager's group is numbered with the M1 row first although its position is higher: m2
    // gets 1 and m1 gets 2, and the other manager's m3 stays unnumbered.
    ASSERT_TRUE(startNumbering(conn(), managed(QStringLiteral("小李")), QStringLiteral("1"), state).finished);
    EXPECT_EQ(rowNumber("m2"), 1);
    EXPECT_EQ(rowNumber("m1"), 2);
    EXPECT_TRUE(scalar(QStringLiteral("select 票据编号 from %1 where 用户编号 = 'm3'").arg(kTable)).isNull());

    // Positions 3..3 of book 1 from 7 number only m3; m2 at position 9 keeps 1.
    const NumberingResult ranged = startNumbering(conn(), positions("3", "3", QStringLiteral("1")), QStringLiteral("7"), state);
    ASSERT_TRUE(ranged.finished) << ranged.outcome.text.toStdString();
    EXPECT_EQ(rowNumber("m3"), 7);
    EXPECT_EQ(rowNumber("m2"), 1);
}

// A manager's group spans master meters: only its settled bills are numbered (the master meter entered in
// the lock list by a whole name, the row's state set). Unsettled rows keep their state and get no number, a
// printed one keeps its own, and a group without a settled row is refused with nothing written.
TEST_P(Numbering, AManagersGroupNumbersOnlySettledBills)
{
    // The refusal text expected when none of the manager's master meters is settled.
    const QString none = QStringLiteral("本期计划下管理人员[小李]的总表还没有进行水费预存结算不可出票!");
    struct Case {
        const char* locks;
        const char* refusal;
        // 票据编号 and 票据状态 of s1 … s5 afterwards ("" for NULL).
        std::array<const char*, 5> numbers;
        std::array<const char*, 5> states;
    };
    // Each case sets the plan's lock list; the expected arrays show the manager's settled,
    // unprinted bills numbered with M1 before M2: s2 on M1 gets 1, and s1 on M2 gets 2 only when
    // M2 is locked as well.
    const Case cases[] = {
        // "M12&" does not settle M1.
        {"M12&", "none", {"", "", "", "99", ""}, {"未分配", "未分配", "", "已打印", "未分配"}},
        {"M12&M1&", "", {"", "1", "", "99", ""}, {"未分配", "未打印", "", "已打印", "未分配"}},
        {"M2&M1&", "", {"2", "1", "", "99", ""}, {"未打印", "未打印", "", "已打印", "未分配"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locks);
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        // The lock list is bound as a parameter on the plan row.
        sql(QStringLiteral("update J_抄表计划 set 结算加锁 = ?"), {QString::fromLatin1(c.locks)});
        const QString li = QStringLiteral("小李");
        addRow("s1", "M2", "1", 5, QStringLiteral("未分配"), li);
        addRow("s2", "M1", "1", 9, QStringLiteral("未分配"), li);
        addRow("s3", "M1", "1", 1, QString(), li);  // read after settlement: not settled
        // s4 is printed and holds 99, bound below in stock as 已分配.
        addRow("s4", "M1", "1", 2, QStringLiteral("已打印"), li);
        // s5 lies on a master meter that can be settled but belongs to another manager, so it
        // stays 未分配 without a number.
        addRow("s5", "M1", "1", 3, QStringLiteral("未分配"), QStringLiteral("老王"));
        sql(QStringLiteral("update %1 set 票据编号 = 99 where 用户编号 = 's4'").arg(kTable));
        addStock(1, 3);
        addStock(99, 99, QStringLiteral("已分配"));
        sql(QStringLiteral("update M_票据状态 set 打印用户 = 's4' where 票据编号 = 99"));

        const NumberingResult r = startNumbering(conn(), managed(QStringLiteral("小李")), QStringLiteral("1"), state);
        // The marker "none" selects the refusal branch; an empty refusal means the numbering must
        // finish.
        if (QByteArray(c.refusal) == "none") {
            EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
            EXPECT_EQ(r.outcome.text, none);
            EXPECT_FALSE(r.finished || r.waiting);
        } else {
            ASSERT_TRUE(r.finished) << r.outcome.text.toStdString();
        }
        for (int i = 0; i < 5; ++i) {
            const QString customer = QStringLiteral("s%1").arg(i + 1);
            SCOPED_TRACE(customer.toStdString());
            const QVariant number = scalar(QStringLiteral("select 票据编号 from %1 where 用户编号 = ?").arg(kTable), {customer});
            EXPECT_EQ(number.isNull() ? QString() : QString::number(number.toLongLong()),
                      QString::fromLatin1(c.numbers[size_t(i)]));
            EXPECT_EQ(rowText(customer, "票据状态"), QString::fromUtf8(c.states[size_t(i)]));
        }
        EXPECT_EQ(ticketCustomer(99).toString(), QStringLiteral("s4"));
        // At most two bills are numbered, so ticket 3 stays free in every case.
        EXPECT_EQ(ticketState(3), QStringLiteral("未用"));
        expectStockMatchesRows();
    }
}

// Adds a reader that runs a list query and keeps its records from index from on, so a test can
// start printing partway through a list.
class Printing : public InvoiceTest {
protected:
    QList<QSqlRecord> rows(const ListQuery& list, int from = 0)
    {
        QList<QSqlRecord> out;
        QSqlQuery q = conn().exec(list.sql, list.params);
        // Every row read is counted but the first from are skipped; with from past the end the
        // result is empty.
        for (int i = 0; q.next(); ++i)
            if (i >= from)
                out << q.record();
        return out;
    }
};

TEST_P(Printing, MarksEachRowAfterItsTicketWasPrinted)
{
    // Five unprinted bills p1..p5 at positions 1..5.
    for (int i = 1; i <= 5; ++i)
        addRow(QStringLiteral("p%1").arg(i), "M1", "1", i, QStringLiteral("未打印"));
    TicketLayout ticket;
    // Starting at index 2 hands the loop p3, p4 and p5, so p2 must stay 未打印.
    const QList<QSqlRecord> fromThird = rows(unprintedList(kPlan), 2);
    ASSERT_EQ(fromThird.size(), 3);
    // Each of the three rows gets a ticket file and is then marked 已打印 with the printing cashier.
    const PrintLoopResult r = printRows(conn(), kPlan, fromThird, ticket, QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.printed, 3);
    EXPECT_EQ(r.pdfFiles.size(), 3);
    EXPECT_EQ(pdfCount(), 3);
    expectPrivatePrints();
    EXPECT_EQ(rowText("p2", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("p3", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(rowText("p5", "收费人员"), QStringLiteral("张三"));

    // An empty list prints nothing; a list that holds no plan rows neither.
    EXPECT_EQ(printRows(conn(), kPlan, {}, ticket, QImage(), QStringLiteral("张三"), QDate()).printed, 0);
    // A record carrying L_水费结算's fields instead of the plan's: the loop fails on it and writes no
    // ticket, so the file count stays 3.
    QSqlQuery other = conn().exec(QStringLiteral("select 总表名称 from L_水费结算"));
    QSqlRecord foreign = other.record();
    EXPECT_EQ(printRows(conn(), kPlan, {foreign}, ticket, QImage(), QStringLiteral("张三"), QDate()).outcome.kind,
              Outcome::Kind::Failed);
    EXPECT_EQ(pdfCount(), 3);

    // A ticket that cannot be handed over leaves its row unmarked and stops the loop.
    QFile blocker(home() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The installed chooser sends every ticket to that path and stays installed for the rest of
    // the test; the first ticket fails, so the loop stops with nothing printed and p1, first in
    // the unprinted list, unmarked.
    invoice::setPrintTargetChooser([this](const QString&) {
        return PrintTarget{QString(), home() + QStringLiteral("/blocker/y.pdf")};
    });
    const PrintLoopResult failed =
        printRows(conn(), kPlan, rows(unprintedList(kPlan)), ticket, QImage(), QStringLiteral("李四"), QDate());
    EXPECT_EQ(failed.outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(failed.printed, 0);
    EXPECT_EQ(rowText("p1", "票据状态"), QStringLiteral("未打印"));
}

// A ticket printed again, from the list of printed rows or for a row paid at the cash desk since the list
// was read, prints and changes nothing of its row: the cashier who took the money stays.
TEST_P(Printing, AReprintWritesNothing)
{
    struct Case {
        const char* customer;
        const char* stateListed;  // as the print list read it
        bool paidSince;           // booked at the desk by 王收费 after the list was read
        const char* state;
        const char* cashier;
    };
    // a was printed before the list was read; b was listed unprinted but booked at the desk
    // afterwards; c is really unprinted.
    const Case cases[] = {
        {"a", "已打印", false, "已打印", "王收费"},
        {"b", "未打印", true, "已打印", "王收费"},
        {"c", "未打印", false, "已打印", "张三"},
    };
    int position = 0;
    for (const Case& c : cases) {
        addRow(QString::fromUtf8(c.customer), "M1", "1", ++position, QString::fromUtf8(c.stateListed));
        // Every bill gets number 3000 plus its position and date 2010-05-01; only a, already
        // printed, gets the desk cashier.
        sql(QStringLiteral("update %1 set 票据编号 = ?, 制据日期 = '2010-05-01', 收费人员 = ? where 用户编号 = ?").arg(kTable),
            {3000 + position, std::string(c.stateListed) == "已打印" ? QVariant(QStringLiteral("王收费")) : QVariant(),
             QString::fromUtf8(c.customer)});
    }
    // Printed rows first, then unprinted, all three read before b is booked, so the loop holds a
    // stale state for b.
    const QList<QSqlRecord> list = rows(printedList(kPlan)) + rows(unprintedList(kPlan));
    ASSERT_EQ(list.size(), 3);
    for (const Case& c : cases)
        if (c.paidSince)
            sql(QStringLiteral("update %1 set 票据状态 = '已打印', 收费人员 = '王收费' where 用户编号 = ?").arg(kTable),
                {QString::fromUtf8(c.customer)});

    // All three tickets print, yet only c is marked, with the printing cashier; a and b keep the
    // desk cashier, and no row's number or 制据日期 changes, although the loop is given 2010-05-20.
    const PrintLoopResult r = printRows(conn(), kPlan, list, TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.printed, 3);
    EXPECT_EQ(pdfCount(), 3);
    position = 0;
    for (const Case& c : cases) {
        const QString customer = QString::fromUtf8(c.customer);
        ++position;
        EXPECT_EQ(rowText(customer, "票据状态"), QString::fromUtf8(c.state)) << c.customer;
        EXPECT_EQ(rowText(customer, "收费人员"), QString::fromUtf8(c.cashier)) << c.customer;
        EXPECT_EQ(rowNumber(customer), 3000 + position) << c.customer;
        EXPECT_EQ(rowText(customer, "制据日期"), QStringLiteral("2010-05-01")) << c.customer;
    }
}

// A run longer than the painters' pool that fails at its 7th row, by a ticket that cannot be written or by
// a mark that is refused: the rows before it are marked and only their tickets stay on disk.
TEST_P(Printing, StopsAtTheFirstFailureKeepingOnlyTheMarkedRowsTickets)
{
    const int kRows = 12;
    const int kFailing = 6;  // the 7th
    for (int i = 1; i <= kRows; ++i)
        addRow(QStringLiteral("q%1").arg(i), "M1", "1", i, QStringLiteral("未打印"));
    const QList<QSqlRecord> list = rows(unprintedList(kPlan));
    ASSERT_EQ(list.size(), kRows);
    const QDir prints(home() + QStringLiteral("/prints"));
    QFile blocker(home() + QStringLiteral("/none"));  // a file where a folder would have to be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The backends spell the refusing trigger differently: Postgres needs a trigger function,
    // created once here, while SQLite raises inside the trigger body.
    const bool postgres = conn().backend() == Backend::Postgres;
    if (postgres)
        sql(QStringLiteral("create function refuse_mark() returns trigger language plpgsql as "
                           "$$ begin raise exception 'mark refused'; end $$"));

    // First pass: the 7th ticket cannot be written. Second pass: its ticket goes to a writable
    // path but the trigger aborts the update that marks its row.
    for (const bool ticketFails : {true, false}) {
        SCOPED_TRACE(ticketFails ? "ticket not written" : "mark refused");
        // Each pass starts from all rows unprinted and an empty prints folder.
        sql(QStringLiteral("update %1 set 票据状态 = '未打印'").arg(kTable));
        for (const QString& f : prints.entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(prints.filePath(f)));
        // The 7th listed customer, whose row the trigger refuses to update.
        const QString failing = list[kFailing].value(QStringLiteral("用户编号")).toString();
        if (!ticketFails)
            sql(postgres ? QStringLiteral("create trigger refuse_mark before update on %1 for each row when "
                                          "(new.用户编号 = '%2') execute function refuse_mark()")
                               .arg(kTable, failing)
                         : QStringLiteral("create trigger refuse_mark before update on %1 when new.用户编号 = '%2' "
                                          "begin select raise(abort, 'mark refused'); end")
                               .arg(kTable, failing));
        int chosen = 0;
        // chosen counts the tickets given a file; the failing call in the first pass returns the
        // unwritable path without counting, so the six tickets before the failure are always
        // t1..t6.
        invoice::setPrintTargetChooser([&](const QString&) {
            const bool unwritable = ticketFails && chosen == kFailing;
            return PrintTarget{QString(), unwritable ? home() + QStringLiteral("/none/y.pdf")
                                                     : prints.filePath(QStringLiteral("t%1.pdf").arg(++chosen))};
        });
        const PrintLoopResult r =
            printRows(conn(), kPlan, list, TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
        // Both passes fail with 6 printed; the returned list and the folder hold exactly t1..t6,
        // so no file of the 7th ticket remains, and rows from the 7th on stay 未打印.
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failed);
        EXPECT_EQ(r.printed, kFailing);
        QStringList before;
        for (int i = 1; i <= kFailing; ++i)
            before << prints.filePath(QStringLiteral("t%1.pdf").arg(i));
        EXPECT_EQ(r.pdfFiles, before) << r.pdfFiles.join(QLatin1Char(' ')).toStdString();
        QStringList onDisk;
        for (const QString& f : prints.entryList(QDir::Files, QDir::Name))
            onDisk << prints.filePath(f);
        EXPECT_EQ(onDisk, before) << onDisk.join(QLatin1Char(' ')).toStdString();
        for (int i = 0; i < kRows; ++i)
            EXPECT_EQ(rowText(list[i].value(QStringLiteral("用户编号")).toString(), "票据状态"),
                      i < kFailing ? QStringLiteral("已打印") : QStringLiteral("未打印"))
                << i;
        // The trigger is dropped so it cannot refuse later updates; the function stays.
        if (!ticketFails)
            sql(postgres ? QStringLiteral("drop trigger refuse_mark on %1").arg(kTable)
                         : QStringLiteral("drop trigger refuse_mark"));
    }
}

// Without a printer every ticket of a run gets a file of its own in the prints folder, even when several
// are named in one millisecond.
TEST_P(Printing, MarksOnlyTheBillWhoseTicketWasPrinted)
{
    // Customer t has two meters, so two bills; only the first one's ticket is printed.
    addRow("t", "M1", "1", 1, QStringLiteral("未打印"));
    // t's two bills sit at positions 1 and 2, with meters W1 and W2.
    addRow("t", "M1", "1", 2, QStringLiteral("未打印"));
    sql(QStringLiteral("update %1 set 水表编号 = case when 本组序号 = 1 then 'W1' else 'W2' end").arg(kTable));
    const QList<QSqlRecord> list = rows(unprintedList(kPlan));
    ASSERT_EQ(list.size(), 2);
    // Only the first listed bill is printed.
    const PrintLoopResult r =
        printRows(conn(), kPlan, list.mid(0, 1), TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    const auto stateOf = [&](const char* meter) {
        return scalar(QStringLiteral("select 票据状态 from %1 where 水表编号 = ?").arg(kTable), {meter}).toString();
    };
    // Whichever meter the list put first is the one marked; the customer's other bill stays 未打印,
    // so marking picks out the bill, not the customer.
    EXPECT_EQ(stateOf(list[0].value(QStringLiteral("水表编号")).toString() == "W1" ? "W1" : "W2"), QStringLiteral("已打印"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '未打印'").arg(kTable)).toInt(), 1);
}

TEST_P(Printing, DefaultTargetGivesEachRowItsOwnFile)
{
    // Skips on a machine that has a default printer.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a printer is installed here";
    const int kRows = 40;
    for (int i = 1; i <= kRows; ++i)
        addRow(QStringLiteral("d%1").arg(i), "M1", "1", i, QStringLiteral("未打印"));
    // An empty chooser makes the loop use its default target.
    invoice::setPrintTargetChooser({});
    const PrintLoopResult r = printRows(conn(), kPlan, rows(unprintedList(kPlan)), TicketLayout(), QImage(),
                                        QStringLiteral("张三"), QDate(2010, 5, 20));
    ASSERT_TRUE(r.outcome.done()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.printed, kRows);
    // Forty distinct paths for forty rows: no two tickets share a file.
    EXPECT_EQ(QSet<QString>(r.pdfFiles.begin(), r.pdfFiles.end()).size(), kRows);
    EXPECT_EQ(pdfCount(), kRows);
    for (const QString& path : r.pdfFiles) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        // Each file must be a complete PDF, from its header to its end-of-file marker.
        EXPECT_TRUE(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF")) << path.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '已打印'").arg(kTable)).toInt(), kRows);
    expectPrivatePrints();
}

TEST_P(Printing, ResetSetsTheRangeBack)
{
    // Four printed rows are numbered 99 before r5 is added, so r5 has no number: r1 and r2 on M1
    // at positions 3 and 5 in different books, r3 on M1 at 6, r4 on M2 at 4.
    addRow("r1", "M1", "1", 3, QStringLiteral("已打印"));
    addRow("r2", "M1", "2", 5, QStringLiteral("已打印"));
    addRow("r3", "M1", "1", 6, QStringLiteral("已打印"));
    addRow("r4", "M2", "1", 4, QStringLiteral("已打印"));
    sql(QStringLiteral("update %1 set 票据编号 = 99").arg(kTable));
    addRow("r5", "M1", "1", 4, QStringLiteral("未分配"));
    // 008 is a ticket clerk without 系统管理; 009 holds it.
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员, 系统管理) values ('008', '票员', 1, 0), "
                       "('009', '管理员', 0, 1)"));
    // Only an employee who holds 系统管理 as stored now reopens paid bills.
    for (const char* employee : {"008", "999"}) {
        // 999 has no employee row at all; both employees are refused and r1 stays printed.
        const Outcome out = resetPrintState(conn(), QString::fromLatin1(employee), kPlan, QStringLiteral("M1"),
                                            QStringLiteral("3"), QStringLiteral("5"));
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << employee;
        EXPECT_EQ(out.text, QStringLiteral("你没有操作该功能的权限，对不起啦！"));
        EXPECT_EQ(rowText("r1", "票据状态"), QStringLiteral("已打印"));
    }
    const QString admin = QStringLiteral("009");
    // Range 3..5 on M1 resets r1 and r2 across books, leaves r3 at position 6 and r4 on M2, and
    // keeps the number 99.
    ASSERT_TRUE(resetPrintState(conn(), admin, kPlan, QStringLiteral("M1"), QStringLiteral("3"), QStringLiteral("5")).done());
    EXPECT_EQ(rowText("r1", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("r2", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("r3", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(rowText("r4", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(rowNumber("r1"), 99);
    EXPECT_EQ(rowText("r5", "票据状态"), QStringLiteral("未分配"));  // not numbered: not printable
    // Reversed range and an untrimmed master change nothing.
    ASSERT_TRUE(resetPrintState(conn(), admin, kPlan, QStringLiteral("M1"), QStringLiteral("7"), QStringLiteral("3")).done());
    ASSERT_TRUE(resetPrintState(conn(), admin, kPlan, QStringLiteral(" M2"), QStringLiteral("1"), QStringLiteral("9")).done());
    EXPECT_EQ(rowText("r4", "票据状态"), QStringLiteral("已打印"));
    // A missing end of the range is refused with an information icon.
    const Outcome missing = resetPrintState(conn(), admin, kPlan, QStringLiteral("M1"), QString(), QStringLiteral("3"));
    EXPECT_EQ(missing.text, QStringLiteral("请设置完整信息后再修改为未打印"));
    EXPECT_EQ(missing.icon, MsgIcon::Information);
}

// A plan another desk submitted or deleted while the window still lists it: every step that writes the
// plan's bills refuses in words and writes nothing, neither bills nor stock nor ticket files.
class ClosedPlans : public InvoiceTest {
protected:
    // The plan afresh: c1 settled and waiting for a number (M1), p1 numbered and r1 printed (M12), two free
    // tickets, and an administrator.
    void openPlan()
    {
        // Drops the work list and recreates the plan's tables, so each step starts from a fresh,
        // open plan.
        dropWorkList(conn());
        QString error;
        // runStep hands a Step to the lambda and reports a failure through error.
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) {
                reading::dropPlanTables(step, kPlan);
                reading::createPlanTables(step, conn().dialect(), kPlan, {QStringLiteral("居民")});
            },
            &error))
            << error.toStdString();
        sql(QStringLiteral("delete from J_抄表计划"));
        sql(QStringLiteral("delete from M_票据状态"));
        // The plan is open (录入示数), covers M1 and M12, and its lock list settles both.
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 抄表范围, 计划状态, 结算加锁) values (?, 'M1;M12', '录入示数', "
                           "'M12&M1&')"),
            {kPlan});
        addRow("c1", "M1", "2", 1);
        addRow("p1", "M12", "1", 1, QStringLiteral("未打印"));
        addRow("r1", "M12", "1", 2, QStringLiteral("已打印"));
        // p1 carries 98; c1, in book 2, has no number yet.
        sql(QStringLiteral("update %1 set 票据编号 = 98 where 用户编号 = 'p1'").arg(kTable));
        // Two free tickets, enough for the numbering and allocation steps.
        addStock(5001, 5002);
    }
    // The plan's bills (while its table is there) and the stock, as text.
    QString written()
    {
        QStringList out;
        // When the plan row is gone the bill table is not read, and only the stock is listed.
        const bool bills = scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt() > 0;
        // Bills and stock share four columns: the stock's number is cast to text as the first
        // column, and 0 fills the number column.
        QSqlQuery q = conn().exec(
            (bills ? QStringLiteral("select 用户编号, 票据状态, 票据编号, 收费人员 from %1 union all ").arg(kTable) : QString()) +
            QStringLiteral("select cast(票据编号 as varchar(20)), 票据状态, 0, 打印用户 from M_票据状态"));
        while (q.next())
            out << QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                     q.value(2).toString(), q.value(3).toString());
        // Sorting makes the snapshot independent of row order, so before and after compare as
        // strings.
        out.sort();
        return out.join(QLatin1Char(' '));
    }
    // The same M1 book-2 ledger as the Numbering fixture's, which holds c1.
    NumberingGroup ledger()
    {
        NumberingGroup g;
        g.plan = kPlan;
        g.master = QStringLiteral("M1");
        g.book = QStringLiteral("2");
        return g;
    }
};

TEST_P(ClosedPlans, StepsWritingThePlansBillsRefuseIt)
{
    // The administrator the reset step needs.
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员, 系统管理) values ('009', '管理员', 0, 1)"));
    // Shared by the continuation step's prepare and run, which must see the same waiting state.
    NumberingState waiting;
    QList<QSqlRecord> printable;
    // Each step has a prepare, run while the plan is open, and a run, made after the plan is
    // closed and expected to be refused.
    const struct {
        const char* name;
        std::function<void()> prepare;  // while the plan is open
        std::function<Outcome()> run;
    } steps[] = {
        {"numbering", [] {},
         [&] {
             NumberingState state;
             return startNumbering(conn(), ledger(), QStringLiteral("5001"), state).outcome;
         }},
        {"continuation",
         [&] {
             waiting = NumberingState();
             // 4001 is not in stock, so the numbering waits and the continuation meets the closed
             // plan.
             ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("4001"), waiting).waiting);
         },
         [&] { return continueNumbering(conn(), QStringLiteral("5001"), waiting).outcome; }},
        {"allocation", [] {},
         [&] {
             // Allocation in its default mode on M1, c1's master meter.
             AllocationInput in;
             in.plan = kPlan;
             in.master = QStringLiteral("M1");
             return allocateTickets(conn(), in).outcome;
         }},
        {"printing",
         [&] {
             // p1 is the plan's only unprinted bill.
             const ListQuery list = unprintedList(kPlan);
             QSqlQuery q = conn().exec(list.sql, list.params);
             printable.clear();
             while (q.next())
                 printable << q.record();
             ASSERT_EQ(printable.size(), 1);
         },
         [&] {
             return printRows(conn(), kPlan, printable, TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20))
                 .outcome;
         }},
        {"print-state reset", [] {},
         [&] { return resetPrintState(conn(), QStringLiteral("009"), kPlan, QStringLiteral("M12"), QStringLiteral("1"),
                                      QStringLiteral("9")); }},
    };
    // Each step runs against a plan closed both ways, submitted and deleted.
    for (const bool submitted : {true, false})
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (submitted ? " submitted" : " deleted"));
            openPlan();
            step.prepare();
            // An ASSERT inside prepare returns only from its lambda, so the fatal failure is
            // checked here.
            if (HasFatalFailure())
                return;
            // closePlan returns an empty string when the plan closed.
            ASSERT_EQ(closePlan(conn(), kPlan, submitted), QString());
            // The snapshot is taken after closing and before the step, so only the step's own
            // writes would show.
            const QString before = written();
            const Outcome out = step.run();
            EXPECT_EQ(out.kind, Outcome::Kind::Refused);
            EXPECT_EQ(out.text, closedPlanWords(kPlan, submitted));
            EXPECT_EQ(written(), before);
            EXPECT_EQ(pdfCount(), 0);
        }
}

class WaterCards : public InvoiceTest {
protected:
    void customer(const QString& no, int position, bool carried = true)
    {
        // Each customer gets meter W plus its number on M1 at the given position with model DN15
        // and, when carried, a reading of 120; without that reading row no selection below returns
        // the customer.
        const QString meter = QStringLiteral("W") + no;
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"), {no, QStringLiteral("户") + no});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称, 本组序号, 最小需量) values (?, ?, 'M1', ?, 5)"),
            {no, meter, position});
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号) values (?, 'DN15')"), {meter});
        if (carried)
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values (?, ?, 120)"), {no, meter});
    }
};

TEST_P(WaterCards, SelectionsByMasterCustomerAndRange)
{
    // c1..c8 sit at positions 8 down to 1, so c6 is at 3.
    for (int p = 1; p <= 8; ++p)
        customer(QStringLiteral("c%1").arg(p), 9 - p);
    // nok has no reading row and is left out of every selection, so the master has 8 cards.
    customer(QStringLiteral("nok"), 20, false);
    EXPECT_EQ(cardsOfMaster(conn(), QStringLiteral("M1")).rows.size(), 8u);
    // 3~7 selects positions 3..7: five cards, starting with c6.
    const CardSelection range = cardsOfRange(conn(), QStringLiteral("M1"), splitPositionRange(QStringLiteral("3~7")));
    ASSERT_EQ(range.rows.size(), 5u);
    EXPECT_EQ(range.rows.front().position.toDouble(), 3.0);
    EXPECT_EQ(range.rows.front().customer, QStringLiteral("c6"));
    EXPECT_EQ(range.rows.front().model, QStringLiteral("DN15"));
    EXPECT_EQ(range.rows.front().reading, QStringLiteral("120"));
    // A reversed range selects nothing.
    EXPECT_TRUE(cardsOfRange(conn(), QStringLiteral("M1"), splitPositionRange(QStringLiteral("7~3"))).rows.empty());
    // A single number is taken as the upper end with an empty lower end, giving positions up to 5,
    // five cards here.
    EXPECT_EQ(cardsOfRange(conn(), QStringLiteral("M1"), splitPositionRange(QStringLiteral("5"))).rows.size(), 5u);
    EXPECT_EQ(cardsOfCustomer(conn(), QStringLiteral("c1")).rows.size(), 1u);
    EXPECT_TRUE(cardsOfCustomer(conn(), QStringLiteral("nok")).rows.empty());
    EXPECT_EQ(splitPositionRange(QStringLiteral("5")).lower, QString());
    EXPECT_EQ(cardTitle(QStringLiteral("一水厂")), QStringLiteral("一水厂水表卡"));
}

// Each macro instantiates one TEST_P fixture above; a suite left uninstantiated would run none of
// its tests.
QUORVEL_DB_TEST(Stock);
QUORVEL_DB_TEST(Numbering);
QUORVEL_DB_TEST(Printing);
QUORVEL_DB_TEST(ClosedPlans);
QUORVEL_DB_TEST(WaterCards);

}  // namespace
