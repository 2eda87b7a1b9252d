// Two desks on one invoice step at the same moment, each with its own connection.
#include <gtest/gtest.h>

#include <array>

#include "desks.h"
#include "invoice_fixture.h"
#include "invoice_layout.h"
#include "numbering.h"
#include "stock.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

class InvoiceRace : public InvoiceTest {
protected:
    void freshRound()
    {
        sql(QStringLiteral("delete from %1").arg(kTable));
        sql(QStringLiteral("delete from M_票据状态"));
    }
    // Three settled customers prefix1 … prefix3 of one master meter's book, positions 1 to 3.
    void addGroup(const QString& prefix, const QString& master, const QString& b)
    {
        for (int p = 1; p <= 3; ++p)
            addRow(prefix + QString::number(p), master, b, p);
    }
    static NumberingGroup book(const QString& master, const QString& b)
    {
        NumberingGroup g;
        g.plan = kPlan;
        g.master = master;
        g.book = b;
        return g;
    }
};

TEST_P(InvoiceRace, TwoGroupsFromOneFirstNumber)
{
    settle(QStringLiteral("M1"));
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        freshRound();
        addGroup(QStringLiteral("a"), QStringLiteral("M1"), QStringLiteral("1"));
        addGroup(QStringLiteral("b"), QStringLiteral("M1"), QStringLiteral("2"));
        addStock(5001, 5010);
        std::array<NumberingResult, 2> results;
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            NumberingState state;
            results[desk] = startNumbering(c, book(QStringLiteral("M1"), QString::number(desk + 1)),
                                           QStringLiteral("5001"), state);
        });
        const int finished = int(results[0].finished) + int(results[1].finished);
        ASSERT_EQ(finished, 1) << results[0].outcome.text.toStdString() << " / " << results[1].outcome.text.toStdString();
        const NumberingResult& loser = results[0].finished ? results[1] : results[0];
        EXPECT_TRUE(loser.waiting);
        EXPECT_EQ(loser.outcome.text, QStringLiteral("票据[5001]已经分配给其他用户或者已经作废,不能再用!"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态='已分配'")).toInt(), 3);
        expectStockMatchesRows();
    }
}

TEST_P(InvoiceRace, OneGroupNumberedTwiceAtOnce)
{
    // Each desk frees what the group holds and numbers it again: the last one wins, nothing is left bound.
    settle(QStringLiteral("M1"));
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        freshRound();
        addGroup(QStringLiteral("a"), QStringLiteral("M1"), QStringLiteral("1"));
        addStock(5001, 5003);
        addStock(6001, 6003);
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            NumberingState state;
            const QString first = desk ? QStringLiteral("6001") : QStringLiteral("5001");
            const NumberingResult r = startNumbering(c, book(QStringLiteral("M1"), QStringLiteral("1")), first, state);
            EXPECT_TRUE(r.finished) << r.outcome.text.toStdString();
        });
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态='已分配'")).toInt(), 3);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态='未用'")).toInt(), 3);
        expectStockMatchesRows();
    }
}

TEST_P(InvoiceRace, VoidingWhileNumbering)
{
    // Either the void comes first and the numbering is told so, or the numbering comes first and the void
    // then applies to the bound tickets (as it does whoever holds them): never a bill on a free ticket.
    settle(QStringLiteral("M1"));
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        freshRound();
        addGroup(QStringLiteral("a"), QStringLiteral("M1"), QStringLiteral("1"));
        addStock(5001, 5003);
        NumberingResult numbering;
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            if (desk == 0) {
                NumberingState state;
                numbering = startNumbering(c, book(QStringLiteral("M1"), QStringLiteral("1")), QStringLiteral("5001"), state);
            } else {
                EXPECT_TRUE(changeTicketState(c, QStringLiteral("作废"), QStringLiteral("5001"), QStringLiteral("5003")).done());
            }
        });
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态='作废'")).toInt(), 3);
        if (numbering.finished) {
            EXPECT_EQ(ticketCustomer(5002).toString(), QStringLiteral("a2"));
            EXPECT_EQ(rowNumber("a2"), 5002);
        } else {
            EXPECT_EQ(numbering.outcome.text, QStringLiteral("票据[5001]已经分配给其他用户或者已经作废,不能再用!"));
            EXPECT_EQ(rowNumber("a1"), 0);
            EXPECT_TRUE(ticketCustomer(5001).isNull());
        }
    }
}

TEST_P(InvoiceRace, AllocationForTwoMasterMetersFromOneStock)
{
    struct Case {
        int tickets;
        int allocated;  // masters that get tickets
    };
    for (const Case c : {Case{6, 2}, Case{4, 1}}) {
        for (int round = 0; round < raceRounds(); ++round) {
            SCOPED_TRACE(c.tickets * 100 + round);
            freshRound();
            addGroup(QStringLiteral("a"), QStringLiteral("M1"), QStringLiteral("1"));
            addGroup(QStringLiteral("b"), QStringLiteral("M2"), QStringLiteral("1"));
            addStock(1, c.tickets);
            std::array<AllocationResult, 2> results;
            runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& conn) {
                AllocationInput in;
                in.plan = kPlan;
                in.master = desk ? QStringLiteral("M2") : QStringLiteral("M1");
                results[desk] = allocateTickets(conn, in);
            });
            const int done = int(results[0].outcome.done()) + int(results[1].outcome.done());
            EXPECT_EQ(done, c.allocated);
            for (const AllocationResult& r : results) {
                if (!r.outcome.done()) {
                    EXPECT_EQ(r.outcome.text, QStringLiteral("库存票据不足!"));
                }
            }
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态='未打印'")).toInt(),
                      3 * c.allocated);
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态='未打印'").arg(kTable)).toInt(),
                      3 * c.allocated);
            expectStockMatchesRows(QStringLiteral("未打印"));
        }
    }
}

TEST_P(InvoiceRace, OverlappingIntakes)
{
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        freshRound();
        std::array<IntakeResult, 2> results;
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            results[desk] = desk ? intakeTickets(c, QStringLiteral("105"), QStringLiteral("120"))
                                 : intakeTickets(c, QStringLiteral("100"), QStringLiteral("110"));
        });
        ASSERT_EQ(int(results[0].outcome.done()) + int(results[1].outcome.done()), 1);
        const IntakeResult& loser = results[0].outcome.done() ? results[1] : results[0];
        EXPECT_TRUE(loser.overlap);
        EXPECT_EQ(loser.outcome.text, QStringLiteral("有部分票据已经入库,请重新设置入库票据号!"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态")).toInt(), results[0].outcome.done() ? 11 : 16);
    }
}

TEST_P(InvoiceRace, OneLayoutNameStoredOnce)
{
    InvoiceLayout layout;
    layout.picture = QByteArray("jpeg bytes");
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        layout.name = QStringLiteral("票样%1").arg(round);
        std::array<Outcome, 2> results;
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            results[desk] = storeLayout(c, layout, QStringLiteral("100"), QStringLiteral("200"));
        });
        ASSERT_EQ(int(results[0].done()) + int(results[1].done()), 1);
        EXPECT_EQ((results[0].done() ? results[1] : results[0]).text,
                  QStringLiteral("该票据名称已经存在，请检查好后再设置!"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片 where 票据名称=?"), {layout.name}).toInt(), 1);
    }
}

QUORVEL_DB_TEST(InvoiceRace);

}  // namespace
