#include <gtest/gtest.h>

#include "counter_fixture.h"
#include "desks.h"
#include "payment.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

TEST(CounterPrintCheck, RefusalsInTheirOrder)
{
    struct Case {
        PrintRequest request;
        Outcome::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {{"已打印", "", "", ""}, Outcome::Kind::Refused, "该用户已经打印！"},
        {{"未打印", "88.00", "", "100"}, Outcome::Kind::Refused, "你还没有输入票据编号，请你输入票据编号！"},
        {{"未打印", "88.00", "123", ""}, Outcome::Kind::Refused, "你还没有输入实际收取金额！，请你输入票据编号！"},
        {{"未打印", "88.00", "123", "87.99"}, Outcome::Kind::Refused, "你输入的实收金额小于应收金额，请检查是否输入错误？"},
        {{"未打印", "88.00", "123", "abc"}, Outcome::Kind::Refused, "实收金额必须是数字！"},
        {{"未打印", "88.00", "123", "1e308"}, Outcome::Kind::Refused, "实收金额必须是数字！"},
        {{"未打印", "88.00", "123", "100.005"}, Outcome::Kind::Refused, "实收金额最多只能有2位小数！"},
        {{"未打印", ".00", "123", "100"}, Outcome::Kind::Failed, nullptr},  // a bill without an amount
        {{"未打印", "88.00", "12a", "100"}, Outcome::Kind::Refused, "票据编号必须是整数！"},
        {{"未打印", "88.00", "-12", "100"}, Outcome::Kind::Refused, "票据编号必须是整数！"},
        // More digits than the column holds would fail the booking after the page was printed.
        {{"未打印", "88.00", "1234567890123456789", "100"}, Outcome::Kind::Refused, "票据编号最多只能输入18个字符！"},
        {{"未打印", "88.00", "123456789012345678", "100"}, Outcome::Kind::Done, nullptr},
        {{"未打印", "88.00", "123", "88"}, Outcome::Kind::Done, nullptr},
        {{"未打印", "88.00", "   ", "100"}, Outcome::Kind::Done, nullptr},  // blanks pass and store nothing
    };
    for (const Case& c : cases) {
        const PrintCheck check = checkPrint(c.request);
        EXPECT_EQ(check.outcome.kind, c.kind) << c.request.receivedText.toStdString();
        if (c.text) {
            EXPECT_EQ(check.outcome.text, QString::fromUtf8(c.text));
            EXPECT_EQ(check.outcome.caption, "提示");
            EXPECT_EQ(check.outcome.icon, MsgIcon::None);
        }
    }
    EXPECT_EQ(checkPrint({"未打印", "88.00", "123", "100"}).received, Decimal(100));
}

class CounterPayment : public CounterTest {
protected:
    Booking booking(const char* customer, const char* due, const char* received, const char* invoice = "5001")
    {
        return {kPlan,    QString::fromLatin1(customer), QString::fromLatin1(invoice), *Decimal::parse(due),
                *Decimal::parse(received), QStringLiteral("王五"), kToday};
    }
    int logRows(const char* customer)
    {
        return scalar(QStringLiteral("select count(*) from E_预存日志 where 用户编号 = ?"), {customer}).toInt();
    }
};

TEST_P(CounterPayment, ChangeIsAddedToTheBalanceAndTheBillMarked)
{
    addRow(kTable, "100001", 1, metered("88"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', 5.50)"));

    ASSERT_TRUE(bookPayment(conn(), booking("100001", "88", "100")).done());
    // The change adds to what was there; nothing stored is lost.
    EXPECT_EQ(balance("100001"), "17.50");
    EXPECT_EQ(logRows("100001"), 1);
    EXPECT_EQ(Decimal::fromVariant(scalar("select 预存金额 from E_预存日志 where 用户编号 = '100001'"), 2).toString(2),
              "12.00");
    EXPECT_EQ(scalar("select 经办人员 from E_预存日志").toString(), "王五");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "5001");
    EXPECT_EQ(cell(kTable, "100001", "制据日期").toString(), "2010-05-20");
    EXPECT_EQ(cell(kTable, "100001", "收费人员").toString(), "王五");
}

TEST_P(CounterPayment, FirstPaymentMakesTheBalanceRow)
{
    addRow(kTable, "100002", 1, metered("88"));
    ASSERT_TRUE(bookPayment(conn(), booking("100002", "88", "88", "  ")).done());
    EXPECT_EQ(balance("100002"), "0.00");
    EXPECT_EQ(logRows("100002"), 1);
    EXPECT_EQ(scalar("select count(*) from E_预存水费 where 用户编号 = '100002'").toInt(), 1);
    EXPECT_TRUE(cell(kTable, "100002", "票据编号").isNull());
    EXPECT_EQ(cell(kTable, "100002", "票据状态").toString(), "已打印");
}

TEST_P(CounterPayment, AFailedStepLeavesNothingWritten)
{
    addRow(kTable, "100003", 1, metered("88"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100003', 1)"));
    // The plan table is gone: the balance and the log must not stay written.
    sql(QStringLiteral("drop table ") + kTable);
    const Outcome out = bookPayment(conn(), booking("100003", "88", "100"));
    EXPECT_EQ(out.kind, Outcome::Kind::Failed);
    EXPECT_EQ(balance("100003"), "1.00");
    EXPECT_EQ(logRows("100003"), 0);
}

TEST_P(CounterPayment, OnlyAnUnpaidRowIsBooked)
{
    const QString paid = QStringLiteral("该票据已经收费，不能重复收费！");
    addRow(kTable, "100004", 1, metered("88"));
    ASSERT_TRUE(bookPayment(conn(), booking("100004", "88", "100")).done());
    // A second booking of the same bill, and one of a row that is not there: refused, nothing written.
    for (const char* customer : {"100004", "100009"}) {
        const Outcome again = bookPayment(conn(), booking(customer, "88", "100", "5002"));
        EXPECT_EQ(again.kind, Outcome::Kind::Refused) << customer;
        EXPECT_EQ(again.text, paid);
        EXPECT_EQ(again.caption, "提示");
    }
    EXPECT_EQ(balance("100004"), "12.00");
    EXPECT_EQ(logRows("100004"), 1);
    EXPECT_EQ(logRows("100009"), 0);
    EXPECT_EQ(balance("100009"), "NULL");
    EXPECT_EQ(money(kTable, "100004", "票据编号", 0), "5001");
}

TEST_P(CounterPayment, CashiersBookingOneBillAtOnceBookItOnce)
{
    for (int round = 0; round < raceRounds(); ++round) {
        for (const int desks : {2, 3}) {
            const QString customer = QStringLiteral("2%1").arg(round * 10 + desks, 5, 10, QLatin1Char('0'));
            addRow(kTable, customer, 1, metered("88"));
            std::vector<Outcome> outcomes(desks);
            runDesks(paramsFor(plantDb()), desks, [&](int desk, Connection& c) {
                Booking b = booking("", "88", "100", "5001");
                b.customer = customer;
                b.invoiceText = QString::number(7000 + desk);
                outcomes[desk] = bookPayment(c, b);
            });
            int booked = 0;
            for (const Outcome& o : outcomes) {
                if (o.done()) {
                    ++booked;
                    continue;
                }
                EXPECT_EQ(o.kind, Outcome::Kind::Refused) << o.text.toStdString();
                EXPECT_EQ(o.text, "该票据已经收费，不能重复收费！");
                EXPECT_EQ(o.caption, "提示");
            }
            EXPECT_EQ(booked, 1) << "round " << round << ", " << desks << " desks";
            EXPECT_EQ(balance(customer), "12.00");
            EXPECT_EQ(scalar("select count(*) from E_预存日志 where 用户编号 = ?", {customer}).toInt(), 1);
            EXPECT_EQ(scalar("select count(*) from E_预存水费 where 用户编号 = ?", {customer}).toInt(), 1);
        }
    }
}

TEST_P(CounterPayment, PrintStateResetOfAMasterRange)
{
    for (int p = 1; p <= 4; ++p)
        addRow(kTable, QStringLiteral("10000%1").arg(p), p, metered("1"), QStringLiteral("已打印"));
    addRow(kTable, QStringLiteral("100005"), 3, metered("1"), QStringLiteral("未分配"));
    ASSERT_TRUE(resetPrintState(conn(), kPlan, "M1", "2", "3").done());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '未打印'").arg(kTable)).toInt(), 2);
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100005", "票据状态").toString(), "未分配");
    EXPECT_EQ(resetPrintState(conn(), kPlan, "M1", "x", "3").kind, Outcome::Kind::Failed);
}

QUORVEL_DB_TEST(CounterPayment);

}  // namespace
