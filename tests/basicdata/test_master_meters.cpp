// Master meters: adding with its alias check, modifying, deleting only without customers.
#include "datb_fixture.h"
#include "master_meters.h"

namespace quorvel::test {
namespace {

class DatbMasterMeters : public DatbTest {
protected:
    void SetUp() override {
        DatbTest::SetUp();
        if (HasFatalFailure()) return;
        addEmployee(QStringLiteral("006"), QStringLiteral("钱七"), QStringLiteral("000001000"));  // 总表维护
        for (const auto& [meter, state] : {std::pair{"W1", "正品"}, {"W2", "正品"}, {"W8", "在用"}, {"W9", "在用"}})
            sql(QStringLiteral("insert into E_水表信息(水表编号,水表状态) values(?,?)"),
                {QString::fromUtf8(meter), QString::fromUtf8(state)});
        sql(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,总表性质,集体用户损耗率,水工集体用户,水价结算) "
                           "values('W9','北区','BQ','一级总表',5,0,1),('W8','西区','XQ','水井总表',0,0,0)"));
        sql(QStringLiteral("insert into N_总表示数(水表编号,总表名称) values('W8','西区')"));
        sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称) values('100001','北区')"));
    }
    void fill(TFRM_DATB& w, const QString& alias) {
        w.sCmbBoxIA1->setCurrentIndex(w.sCmbBoxIA1->findText(QStringLiteral("W1")));
        w.sEditIA1->setText(QStringLiteral("东区"));
        w.sEditIA2->setText(alias);
        w.sCmbBoxIA2->setEditText(QStringLiteral("钱七"));
        w.sEditIA4->setText(QStringLiteral("东街"));
        for (QLineEdit* e : {w.sEditIA5, w.sEditIA6, w.sEditIA8, w.sEditIA9, w.sEditIA10, w.sEditIA11, w.sEditIA12})
            e->setText(QStringLiteral("1.5"));
        w.sEditIA13->setText(QStringLiteral("7"));  // ignored while its check box is clear
    }
    int rows(const QString& where) { return count(QStringLiteral("select count(*) from D_总表信息 where ") + where); }
    QString meterState(const QString& meter) {
        return scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = ?"), {meter}).toString();
    }
};

TEST_P(DatbMasterMeters, AnExistingAliasIsRefusedAndNothingIsWritten) {
    auto w = openWindow();
    w->bsSkinButton12->click();
    EXPECT_EQ(logRows(QStringLiteral("进入基础数据总表管理模块")), 1);
    EXPECT_EQ(w->sCmbBoxIA1->count(), 2);  // the meters in stock
    EXPECT_EQ(w->sCmbBoxIA2->itemText(0), QStringLiteral("钱七"));
    w->sButI1->click();
    EXPECT_EQ(w->sPanFrmIA->title(), QStringLiteral("添加总表表"));
    fill(*w, QStringLiteral("BQ"));
    w->sButIA2->click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("水表别名已经存在,请重新设置水表别名!"));
    EXPECT_EQ(rows(QStringLiteral("1=1")), 2);
    EXPECT_EQ(meterState(QStringLiteral("W1")), QStringLiteral("正品"));
    EXPECT_TRUE(w->sPanFrmIA->isVisibleTo(w.get()));
    EXPECT_EQ(w->DataSource1->rowCount(), 1);  // the row bearing the alias

    messages().clear();
    w->sEditIA2->setText(QStringLiteral("DQ"));
    w->sButIA2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("总表别名 = 'DQ' and 集体用户损耗率 = 0 and 排污定额 is null and 水价结算 = 0")), 1);
    EXPECT_EQ(meterState(QStringLiteral("W1")), QStringLiteral("在用"));
    EXPECT_EQ(w->DataSource1->rowCount(), 1);
    EXPECT_EQ(w->sCmbBoxIA1->findText(QStringLiteral("W1")), -1);
    EXPECT_FALSE(w->sPanFrmIA->isVisibleTo(w.get()));

    w->sButI1->click();
    w->sEditIA1->setText(QStringLiteral("缺项"));
    w->sButIA2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("水表的有关信息你设置不全,请检查设置!"));
}

TEST_P(DatbMasterMeters, ModifyingOpensWithTheStoredFiguresAndWritesByAlias) {
    auto w = openWindow();
    w->bsSkinButton12->click();
    ASSERT_TRUE(selectRow(w->sDBGridI, QStringLiteral("总表别名"), QStringLiteral("BQ")));
    w->sButI2->click();
    EXPECT_EQ(w->sButIA2->text(), QStringLiteral("总表"));
    EXPECT_FALSE(w->sEditIA2->isEnabled());
    EXPECT_TRUE(w->sCheckBoxIA3->isChecked());
    EXPECT_TRUE(w->sEditIA13->isEnabled());
    EXPECT_EQ(w->sEditIA13->text(), QStringLiteral("5"));
    EXPECT_FALSE(w->sCheckBoxIA4->isChecked());
    EXPECT_FALSE(w->sEditIA14->isEnabled());
    EXPECT_TRUE(w->sCheckBoxIA5->isChecked());
    fill(*w, QStringLiteral("BQ"));
    w->sCmbBoxIA1->setEditText(QStringLiteral("W2"));
    w->sEditIA13->setText(QStringLiteral("5"));
    w->sButIA2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("总表别名 = 'BQ' and 总表名称 = '东区' and 水表编号 = 'W2' and 集体用户损耗率 = 5")), 1);
    EXPECT_EQ(meterState(QStringLiteral("W2")), QStringLiteral("在用"));
    EXPECT_EQ(meterState(QStringLiteral("W9")), QStringLiteral("在用"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 总表名称 = '北区'")), 1);
}

TEST_P(DatbMasterMeters, DeletingIsRefusedWhileCustomersHangOnTheName) {
    auto w = openWindow();
    w->bsSkinButton12->click();
    ASSERT_TRUE(selectRow(w->sDBGridI, QStringLiteral("总表别名"), QStringLiteral("BQ")));
    w->sButI3->click();
    ASSERT_EQ(messages().messages.size(), 2u);
    EXPECT_EQ(messages().messages[0].text, QStringLiteral("数据删除不可回复,你确实要删除总表 [北区] 的信息吗?"));
    EXPECT_EQ(messages().messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages().last().text, QStringLiteral("该总表下有用户,不可删除!"));
    EXPECT_EQ(rows(QStringLiteral("1=1")), 2);
    EXPECT_EQ(meterState(QStringLiteral("W9")), QStringLiteral("在用"));

    messages().clear();
    ASSERT_TRUE(selectRow(w->sDBGridI, QStringLiteral("总表别名"), QStringLiteral("XQ")));
    w->sButI3->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("总表成功删除!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(rows(QStringLiteral("总表名称 = '西区'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from N_总表示数 where 总表名称 = '西区'")), 0);
    EXPECT_EQ(meterState(QStringLiteral("W8")), QStringLiteral("待校"));
    EXPECT_EQ(w->DataSource1->rowCount(), 1);
}

QUORVEL_DB_TEST(DatbMasterMeters);

}  // namespace
}  // namespace quorvel::test
