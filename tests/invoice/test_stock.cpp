#include <gtest/gtest.h>

#include <QSqlQuery>

#include "invoice_fixture.h"
#include "stock.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

class Stock : public InvoiceTest {};

TEST_P(Stock, IntakeAddsTheRangeAndRefusesOverlaps)
{
    IntakeResult one = intakeTickets(conn(), QStringLiteral(" 500 "), QStringLiteral("500"));
    ASSERT_TRUE(one.outcome.done()) << one.outcome.text.toStdString();
    EXPECT_EQ(ticketState(500), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(500).isNull());
    ASSERT_TRUE(intakeTickets(conn(), QStringLiteral("1001"), QStringLiteral("1300")).outcome.done());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态")).toInt(), 301);

    sql(QStringLiteral("update M_票据状态 set 票据状态 = '作废' where 票据编号 = 1300"));
    const IntakeResult overlap = intakeTickets(conn(), QStringLiteral("1300"), QStringLiteral("1400"));
    EXPECT_TRUE(overlap.overlap);
    EXPECT_EQ(overlap.outcome.text, QStringLiteral("有部分票据已经入库,请重新设置入库票据号!"));
    EXPECT_EQ(overlap.outcome.icon, MsgIcon::None);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态")).toInt(), 301);

    struct Case {
        const char* start;
        const char* end;
        const char* text;
    };
    const Case refusals[] = {
        {"", "5", "你还没有输入票据的起始号码或者终止号码!"},
        {"5", " ", "你还没有输入票据的起始号码或者终止号码!"},
        {"9", "5", "你还没有输入票据的起始号码应该比终止号码小,请重新输入!"},
        // More digits than the number column holds, whichever box holds them.
        {"1000000000000000000", "1000000000000000001", "开始票号最多只能有18位整数！"},
        {"999999999999999999", "9223372036854775807", "终止票号最多只能有18位整数！"},
        {"-1000000000000000000", "5", "开始票号最多只能有18位整数！"},
    };
    for (const Case& c : refusals) {
        const IntakeResult r = intakeTickets(conn(), QString::fromUtf8(c.start), QString::fromUtf8(c.end));
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::Refused);
        EXPECT_EQ(r.outcome.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.outcome.caption, QStringLiteral("提示"));
    }
    EXPECT_EQ(intakeTickets(conn(), QStringLiteral("x"), QStringLiteral("5")).outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态")).toInt(), 301);
    // The widest numbers the column holds go in on both backends.
    const IntakeResult widest = intakeTickets(conn(), QStringLiteral("999999999999999998"), QStringLiteral("999999999999999999"));
    ASSERT_TRUE(widest.outcome.done()) << widest.outcome.text.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据编号 >= 999999999999999998")).toInt(), 2);
}

TEST_P(Stock, StateChangeFreesOnlyForUnused)
{
    addStock(1, 5, QStringLiteral("已分配"));
    sql(QStringLiteral("update M_票据状态 set 打印用户 = 'c'"));
    ASSERT_TRUE(changeTicketState(conn(), QStringLiteral("作废"), QStringLiteral("1"), QStringLiteral("2")).done());
    EXPECT_EQ(ticketState(1), QStringLiteral("作废"));
    EXPECT_EQ(ticketCustomer(1).toString(), QStringLiteral("c"));
    ASSERT_TRUE(changeTicketState(conn(), QStringLiteral(" 未用 "), QStringLiteral("2"), QStringLiteral("4")).done());
    EXPECT_EQ(ticketState(3), QStringLiteral("未用"));
    EXPECT_TRUE(ticketCustomer(3).isNull());
    EXPECT_EQ(ticketCustomer(5).toString(), QStringLiteral("c"));
    ASSERT_TRUE(changeTicketState(conn(), QStringLiteral("丢失"), QStringLiteral("5"), QStringLiteral("5")).done());
    EXPECT_EQ(ticketState(5), QStringLiteral("丢失"));
    EXPECT_TRUE(changeTicketState(conn(), QStringLiteral("未用"), QStringLiteral("90"), QStringLiteral("99")).done());

    EXPECT_EQ(changeTicketState(conn(), QString(), QStringLiteral("1"), QStringLiteral("2")).text,
              QStringLiteral("你还没有选择票据状态!"));
    EXPECT_EQ(changeTicketState(conn(), QStringLiteral("作废"), QString(), QStringLiteral("2")).text,
              QStringLiteral("你还没有输入票据的起始号码或者终止号码!"));
    EXPECT_EQ(changeTicketState(conn(), QStringLiteral("作废"), QStringLiteral("3"), QStringLiteral("2")).text,
              QStringLiteral("你还没有输入票据的起始号码应该比终止号码小,请重新设置!"));

    // The list leaves void tickets out; the view by state lists one state in number order.
    QSqlQuery list = conn().exec(stockList().plainSql());
    int rows = 0;
    while (list.next())
        ++rows;
    EXPECT_EQ(rows, 4);
    const PagedSelect voidList = stockByState(QStringLiteral("作废"));
    QSqlQuery voids = conn().exec(voidList.plainSql(), voidList.params);
    ASSERT_TRUE(voids.next());
    EXPECT_EQ(voids.value(0).toInt(), 1);
}

TEST_P(Stock, AllocationBindsTheLowestFreeTickets)
{
    addRow("a", "M1", "1", 2);
    addRow("b", "M1", "1", 1);
    addRow("c", "M1", "1", 3, QString());
    sql(QStringLiteral("update %1 set 制据日期 = null where 用户编号 = 'c'").arg(kTable));
    addStock(10, 11);
    addStock(5, 5, QStringLiteral("作废"));
    AllocationInput in;
    in.mode = AllocationMode::Master;
    in.plan = kPlan;
    in.master = QStringLiteral("M1");
    // c is not settled.
    EXPECT_EQ(allocateTickets(conn(), in).outcome.text,
              QStringLiteral("计划[2010N4_2010N5]下的总表[M1]数据还没有结算,不好分配打印!"));
    sql(QStringLiteral("update %1 set 制据日期 = '2010-05-20', 票据状态 = '未分配' where 用户编号 = 'c'").arg(kTable));
    const AllocationResult shortage = allocateTickets(conn(), in);
    EXPECT_TRUE(shortage.shortOfTickets);
    EXPECT_EQ(shortage.outcome.text, QStringLiteral("库存票据不足!"));
    addStock(12, 12);
    ASSERT_TRUE(allocateTickets(conn(), in).outcome.done());
    EXPECT_EQ(rowNumber("b"), 10);
    EXPECT_EQ(rowNumber("a"), 11);
    EXPECT_EQ(rowNumber("c"), 12);
    EXPECT_EQ(rowText("a", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(ticketState(11), QStringLiteral("未打印"));
    EXPECT_EQ(ticketCustomer(11).toString(), QStringLiteral("a"));
    EXPECT_EQ(allocateTickets(conn(), in).outcome.text, QStringLiteral("计划[2010N4_2010N5]下的总表[M1]已经分配票据!"));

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
    const Case cases[] = {
        {AllocationMode::Plan, "", ""},
        {AllocationMode::Master, "", ""},
        {AllocationMode::Range, "1", "4"},
        {AllocationMode::Manager, "", ""},
    };
    sql(QStringLiteral("insert into D_总表信息 (总表名称, 管理人员) values ('M1', '老王')"));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        addRow("a", "M1", "1", 1);
        addRow("t", "M1", "1", 2);
        addRow("t", "M1", "1", 3);
        addRow("b", "M1", "1", 4);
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
    const Case cases[] = {
        {AllocationMode::Plan, "该计划下还有一些总表下的用户没有结算费用或者已经分配票据,不好按此功能分配票据!"},
        {AllocationMode::Master, "计划[2010N4_2010N5]下的总表[M1]数据还没有结算,不好分配打印!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
        addRow("a", "M1", "1", 1);
        addRow("paid", "M1", "1", 2, QStringLiteral("已打印"));
        addRow("dated", "M1", "1", 3, QString());
        addStock(10, 13);
        AllocationInput in;
        in.mode = c.mode;
        in.plan = kPlan;
        in.master = QStringLiteral("M1");
        EXPECT_EQ(allocateTickets(conn(), in).outcome.text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '未用'")).toInt(), 4);
        sql(QStringLiteral("update %1 set 票据状态 = '未分配' where 用户编号 = 'dated'").arg(kTable));
        ASSERT_TRUE(allocateTickets(conn(), in).outcome.done());
        EXPECT_EQ(rowNumber("a"), 10);
        EXPECT_EQ(rowNumber("dated"), 11);
        EXPECT_EQ(rowText("paid", "票据状态"), QStringLiteral("已打印"));
        EXPECT_TRUE(scalar(QStringLiteral("select 票据编号 from %1 where 用户编号 = 'paid'").arg(kTable)).isNull());
        EXPECT_EQ(ticketState(12), QStringLiteral("未用"));
    }
}

QUORVEL_DB_TEST(Stock);

}  // namespace
