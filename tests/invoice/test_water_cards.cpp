/*
 * Tests how water cards are selected from the meter tables: by master meter, by a position range
 * within a group, and by customer. The helper seeds each customer across four tables and can leave
 * out the reading row. The test shows that a customer without that row drops out of every
 * selection.
 */
#include <gtest/gtest.h>

#include "invoice_fixture.h"
#include "water_card.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

class WaterCards : public InvoiceTest {
protected:
    // Seeds one customer under master M1 at the given group position with meter "W"+no of model
    // DN15. A reading of 120 is stored only when carried is true.
    void customer(const QString& no, int position, bool carried = true)
    {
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
    // Positions run backwards, 9 - p, so c1 sits at 8 and c8 at 1. The first row of range 3~7 is
    // therefore c6 (9 - 6 = 3).
    for (int p = 1; p <= 8; ++p)
        customer(QStringLiteral("c%1").arg(p), 9 - p);
    // "nok" shares master M1 but has no reading row, so the master selection still counts only the
    // eight carried customers.
    customer(QStringLiteral("nok"), 20, false);
    EXPECT_EQ(cardsOfMaster(conn(), QStringLiteral("M1")).rows.size(), 8u);
    const CardSelection range = cardsOfRange(conn(), QStringLiteral("M1"), splitPositionRange(QStringLiteral("3~7")));
    ASSERT_EQ(range.rows.size(), 5u);
    EXPECT_EQ(range.rows.front().position.toDouble(), 3.0);
    EXPECT_EQ(range.rows.front().customer, QStringLiteral("c6"));
    EXPECT_EQ(range.rows.front().model, QStringLiteral("DN15"));
    EXPECT_EQ(range.rows.front().reading, QStringLiteral("120"));
    // A reversed range selects nothing rather than being swapped.
    EXPECT_TRUE(cardsOfRange(conn(), QStringLiteral("M1"), splitPositionRange(QStringLiteral("7~3"))).rows.empty());
    // A single number leaves the lower bound empty, as checked below, and still selects five of
    // the eight positions.
    EXPECT_EQ(cardsOfRange(conn(), QStringLiteral("M1"), splitPositionRange(QStringLiteral("5"))).rows.size(), 5u);
    EXPECT_EQ(cardsOfCustomer(conn(), QStringLiteral("c1")).rows.size(), 1u);
    EXPECT_TRUE(cardsOfCustomer(conn(), QStringLiteral("nok")).rows.empty());
    EXPECT_EQ(splitPositionRange(QStringLiteral("5")).lower, QString());
    EXPECT_EQ(cardTitle(QStringLiteral("一水厂")), QStringLiteral("一水厂水表卡"));
}

QUORVEL_DB_TEST(WaterCards);

}  // namespace
