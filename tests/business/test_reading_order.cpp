/*
 * Tests the per-master-meter reading order: loading its customers, saving them renumbered 1…n in
 * list order, and the window's drag and typed-position moves. The fixture seeds five customers of
 * M1 across books B1 and B2 at gapped positions 3, 7, 12, 15 and 20. Each test loads the order,
 * changes it or not, saves it, and reads the stored positions back through `position`. The window
 * test must open the module, pick the master meter and load before the grid holds rows.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

#include "reading_order.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class ReadingOrder : public BusinessWindowTest {
protected:
    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        // A failed base setup leaves no usable connection, so seeding is skipped.
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1'), ('M2')"));
        const std::tuple<const char*, const char*, int> rows[] = {
            {"100001", "B1", 3}, {"100002", "B2", 7}, {"100003", "B1", 12}, {"100004", "B2", 15}, {"100005", "B1", 20}};
        for (const auto& [customer, book, position] : rows) {
            sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"),
                {QString::fromUtf8(customer), QStringLiteral("户") + QString::fromUtf8(customer)});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 所属账本, 本组序号) values (?, 'M1', ?, ?)"),
                {QString::fromUtf8(customer), QString::fromUtf8(book), position});
        }
    }
    int position(const char* customer)  // numeric(18,1) reads "1.0" on PostgreSQL
    {
        return scalar(QStringLiteral("select 本组序号 from G_抄表信息 where 用户编号=?"), {QString::fromUtf8(customer)}).toDouble();
    }
    // A missing item reads as empty text, so blank cells can be checked without a null check at
    // each call.
    QString cell(QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }
};

TEST_P(ReadingOrder, SavingWithoutMovesNumbersOneSequenceOverTheBooks)
{
    QList<OrderRow> rows = loadReadingOrder(conn(), QStringLiteral("M1"));
    ASSERT_EQ(rows.size(), 5);
    // Positions 3, 7, 12, 15, 20 are interleaved across books, so saving without moves gives 1 to
    // 5 by old position regardless of book.
    ASSERT_TRUE(saveReadingOrder(conn(), rows).done());
    EXPECT_EQ(position("100001"), 1);
    EXPECT_EQ(position("100003"), 3);
    EXPECT_EQ(position("100005"), 5);
    // Both calls must leave the list unchanged and return false: one from index 0, the other to 6,
    // past the five rows.
    EXPECT_FALSE(moveOrderRow(rows, 0, 2));
    EXPECT_FALSE(moveOrderRow(rows, 1, 6));
}

TEST_P(ReadingOrder, CustomersAtOnePositionAreListedAndNumberedByNumber)
{
    // The higher number written first: both backends list, and so number, the lower one first.
    for (const char* customer : {"100007", "100006"})
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values (?, 'M2', 4)"), {QString::fromUtf8(customer)});
    sql(QStringLiteral("insert into H_用户信息 (用户编号) values ('100006'), ('100007')"));
    const QList<OrderRow> rows = loadReadingOrder(conn(), QStringLiteral("M2"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].customer, QStringLiteral("100006"));
    ASSERT_TRUE(saveReadingOrder(conn(), rows).done());
    EXPECT_EQ(position("100006"), 1);
    EXPECT_EQ(position("100007"), 2);
}

TEST_P(ReadingOrder, ALongBookIsSavedWholeInItsNewOrder)
{
    // More customers than one statement takes: the chunks join up without a gap.
    QList<OrderRow> rows;
    // Customers run from 900000 to 901202, each the digit 9 followed by i padded to five digits.
    for (int i = 0; i < 1203; ++i)
        rows.append({QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')), QString(), QStringLiteral("M2"), QString()});
    conn().runStep([&](Step& step) {
        for (const OrderRow& r : rows)
            step.exec(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values (?, 'M2', 0)"), {r.customer});
    });
    // After reversing, 901202 comes first and gets 1, and 900000 gets 1203, so position + i is
    // 1203 on every row.
    std::reverse(rows.begin(), rows.end());
    ASSERT_TRUE(saveReadingOrder(conn(), rows).done());
    EXPECT_EQ(count("G_抄表信息", "总表名称='M2' and 本组序号 + cast(substr(用户编号, 2) as integer) = 1203"), 1203);
    EXPECT_EQ(position("100001"), 3);  // another master meter's customer keeps its place
}

TEST_P(ReadingOrder, WindowMovesByDragAndByPositionThenSaves)
{
    auto w = openWindow(QStringLiteral("000000000"));  // no right is tested
    w->bsSkinButton17Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:本组序号调整"));
    EXPECT_EQ(count("V_系统日志"), 0);
    w->sBut_N1Click();
    w->sCmbBox_N11->setEditText(QStringLiteral("M1"));
    w->sBut_N11Click();
    QTableWidget* g = w->sGrid_N;
    // Row 0 is the header row, so the five customers fill rows 1 to 5.
    ASSERT_EQ(g->rowCount(), 6);
    EXPECT_EQ(cell(g, 0, 4), QStringLiteral("本组序号"));

    w->sGrid_NRowMoved(5, 2);  // drag row 5 to row 2
    EXPECT_EQ(cell(g, 2, 1), QStringLiteral("100005"));
    EXPECT_EQ(cell(g, 3, 1), QStringLiteral("100002"));
    // Row 5 now holds 100004 and shows 5 because the numbers are rewritten by grid row.
    EXPECT_EQ(cell(g, 5, 4), QStringLiteral("5"));

    // After the drag the rows read 100001, 100005, 100002, 100003, 100004, so row 4 is 100003.
    w->sGrid_NClick(4);  // 100003 typed to position 1
    ASSERT_TRUE(w->sPanFrm_N2->isVisible());
    EXPECT_EQ(w->sPanFrm_N2->title(), QStringLiteral("修改【户100003】的本组序号"));
    w->sEdit_N22->setText(QStringLiteral("1"));
    w->bsSkinButton18Click();
    EXPECT_EQ(cell(g, 1, 1), QStringLiteral("100003"));
    EXPECT_EQ(cell(g, 2, 1), QStringLiteral("100001"));

    w->sGrid_NClick(1);
    w->sEdit_N22->setText(QStringLiteral("9"));
    // Only five customers are listed, so position 9 is refused.
    w->bsSkinButton18Click();  // past the last row: refused
    EXPECT_EQ(cell(g, 1, 1), QStringLiteral("100003"));

    w->sBut_N2Click();
    EXPECT_EQ(position("100003"), 1);
    EXPECT_EQ(position("100001"), 2);
    EXPECT_EQ(position("100005"), 3);
    EXPECT_EQ(position("100002"), 4);
    EXPECT_EQ(position("100004"), 5);
    // Saving resets the grid to the header and one blank row.
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_TRUE(cell(g, 1, 1).isEmpty());
}

}  // namespace

QUORVEL_DB_TEST(ReadingOrder);
