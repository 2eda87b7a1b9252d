// Capacity fees: one fee per pair of use type and meter model.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "capacity_fees.h"
#include "datb_fixture.h"
#include "quorvel/decimal.h"

namespace quorvel::test {
namespace {

class DatbCapacityFees : public DatbTest {
protected:
    // Reads the fee stored for the pair as a Decimal at two places.
    Decimal fee(const QString& type, const QString& model) {
        return Decimal::fromVariant(
            scalar(QStringLiteral("select 容量水费 from I_容量水费 where 用水性质 = ? and 水表型号 = ?"), {type, model}), 2);
    }
};

TEST_P(DatbCapacityFees, AddingAPairTwiceIsRefusedInAPlainBox) {
    // One use type and two models are seeded. The use-type combo then holds one entry, and the
    // model combo lists LXS-15 first although it was inserted second.
    sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('居民',2,1,0)"));
    sql(QStringLiteral("insert into E_水表型号(水表型号) values('LXS-20'),('LXS-15')"));
    auto w = openWindow();
    w->bsSkinButton9->click();
    EXPECT_EQ(w->sCmbBoxFA1->count(), 1);
    EXPECT_EQ(w->sCmbBoxFA2->itemText(0), QStringLiteral("LXS-15"));
    EXPECT_EQ(w->sPanFrmF->title(), QStringLiteral(" 容量水费管理"));
    w->sButF1->click();
    w->sCmbBoxFA1->setEditText(QStringLiteral("居民"));
    w->sCmbBoxFA2->setEditText(QStringLiteral("LXS-20"));
    w->sEditFA1->setText(QStringLiteral("6.5"));
    w->sButFA2->click();
    EXPECT_TRUE(messages().empty());
    // A taken add empties the fee box and shows no message.
    EXPECT_TRUE(w->sEditFA1->text().isEmpty());  // emptied for the next pair
    EXPECT_EQ(fee(QStringLiteral("居民"), QStringLiteral("LXS-20")), Decimal::parse(QStringLiteral("6.5")).value());

    w->sCmbBoxFA1->setEditText(QStringLiteral("居民"));
    w->sCmbBoxFA2->setEditText(QStringLiteral("LXS-20"));
    w->sEditFA1->setText(QStringLiteral("7"));
    // The same pair again is refused in a plain 提示 box with no icon. The typed fee stays in the
    // box, and the table keeps one row.
    w->sButFA2->click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("该用水性质的水表型号的容量水费已经设置,请重新设置!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().icon, MsgIcon::None);
    EXPECT_EQ(w->sEditFA1->text(), QStringLiteral("7"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from I_容量水费")), 1);
}

TEST_P(DatbCapacityFees, EmptyFeeStoresZeroAndModifyingChangesOnlyTheOnePair) {
    // An empty fee is taken and stored as zero.
    ASSERT_TRUE(datb::addCapacityFee(conn(), QStringLiteral("工业"), QStringLiteral("LXS-20"), QString()).done);
    EXPECT_EQ(fee(QStringLiteral("工业"), QStringLiteral("LXS-20")), Decimal(0));
    ASSERT_TRUE(datb::addCapacityFee(conn(), QStringLiteral("工业"), QStringLiteral("LXS-15"), QStringLiteral("3")).done);

    auto w = openWindow();
    w->bsSkinButton9->click();
    ASSERT_TRUE(selectRow(w->sDBGridF, QStringLiteral("水表型号"), QStringLiteral("LXS-20")));
    // Modifying locks both combo boxes on the selected pair, so only its fee can change. The
    // LXS-15 fee stays 3.
    w->sButF2->click();
    EXPECT_FALSE(w->sCmbBoxFA1->isEnabled());
    EXPECT_FALSE(w->sCmbBoxFA2->isEnabled());
    EXPECT_EQ(w->sCmbBoxFA2->currentText(), QStringLiteral("LXS-20"));
    w->sEditFA1->setText(QStringLiteral("4.25"));
    w->sButFA2->click();
    EXPECT_EQ(fee(QStringLiteral("工业"), QStringLiteral("LXS-20")), Decimal::parse(QStringLiteral("4.25")).value());
    EXPECT_EQ(fee(QStringLiteral("工业"), QStringLiteral("LXS-15")), Decimal(3));

    ASSERT_TRUE(selectRow(w->sDBGridF, QStringLiteral("水表型号"), QStringLiteral("LXS-15")));
    // The first delete is declined at the confirmation, which names both parts of the pair, so
    // both rows remain. The second click is not declined and removes the row.
    messages().answerNext(false);
    w->sButF3->click();
    EXPECT_EQ(messages().last().text,
              QStringLiteral("数据删除不可回复,你确实要删除 用水性质:[工业],水表型号:[LXS-15] 的信息吗?"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("容量水费删除提示"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from I_容量水费")), 2);
    w->sButF3->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from I_容量水费")), 1);
}

QUORVEL_DB_TEST(DatbCapacityFees);

}  // namespace
}  // namespace quorvel::test
