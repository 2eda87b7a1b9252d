// Fee settings, the minimum-quantity change and the charge-mode batch.
#include <QDateEdit>
#include <QSqlQuery>

#include "charge_modes.h"
#include "datb_fixture.h"
#include "paged_rows.h"
#include "quorvel/decimal.h"

namespace quorvel::test {
namespace {

// Seeds three customers, each with one reading record on the mode 用水量*用水单价: 100001 and 100002
// under 北区 at minimum quantity 3, and 200013 under 南区 at 5. The counts the tests expect, such as
// two rows at 3, one at 5 and two customers listed for 北区, come from these rows.
class DatbSettings : public DatbTest {
protected:
    void SetUp() override {
        DatbTest::SetUp();
        // Stops seeding once the base setup has failed fatally; gtest then skips the test body.
        if (HasFatalFailure()) return;
        // Each row holds number, owner name, main meter name, customer nature and minimum
        // quantity, in the order the two inserts below bind them.
        const char* rows[][5] = {{"100001", "甲", "北区", "个人用户", "3"},
                                 {"100002", "乙", "北区", "单位用户", "3"},
                                 {"200013", "丙", "南区", "个人用户", "5"}};
        for (const auto& r : rows) {
            sql(QStringLiteral("insert into H_用户信息(用户编号,户主姓名) values(?,?)"),
                {QString::fromUtf8(r[0]), QString::fromUtf8(r[1])});
            // All three records get the same charge mode, so a batch write shows up as the only
            // records whose mode differs.
            sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称,用户性质,最小需量,收费方式) values(?,?,?,?,?)"),
                {QString::fromUtf8(r[0]), QString::fromUtf8(r[2]), QString::fromUtf8(r[3]), QString::fromUtf8(r[4]),
                 QStringLiteral("用水量*用水单价")});
        }
        // A reading record without a customer row is never selected.
        sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称,收费方式) values('100009','北区','用水量*用水单价')"));
    }
    // Reads the charge mode stored for a number in the reading table; the charge-mode tests
    // compare it before and after the window writes.
    QString mode(const QString& number) {
        return scalar(QStringLiteral("select 收费方式 from G_抄表信息 where 用户编号 = ?"), {number}).toString();
    }
};

// The late-fee panel is opened, filled and saved, then opened again to show it reloads the stored
// rate, date and switch; a second save with the switch off must reach the stored row.
TEST_P(DatbSettings, LateFeeStoresRateDateAndSwitchAndReopensWithThem) {
    auto w = openWindow();
    w->bsSkinButton14->click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:滞纳金设置"));
    EXPECT_EQ(w->sPanFrmL->title(), QStringLiteral("滞纳金设置"));
    EXPECT_TRUE(w->sPan_L->isVisibleTo(w.get()));
    EXPECT_FALSE(w->sRadCheck_LA->isChecked());
    w->sEdit_LA->setText(QStringLiteral("0.3"));
    w->sDateEdit_LA->setDate(QDate(2024, 3, 15));
    w->sRadCheck_LA->setChecked(true);
    w->sBut_LA1->click();
    // A save with no prompt closes the frame.
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(w->sPanFrmL->isVisibleTo(w.get()));
    QSqlQuery q = sql(QStringLiteral("select 收取标准, 收取日期, 收取与否 from T_滞纳设置"));
    ASSERT_TRUE(q.next());
    // Compared as decimals rather than as text, so the backend's own rendering of the number does
    // not matter.
    EXPECT_EQ(Decimal::fromVariant(q.value(0), 6), Decimal::parse(QStringLiteral("0.3")).value());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(q.value(2).toInt(), 1);
    // Releases the result set before the window writes the same table a second time.
    q.finish();

    // Emptying the box means the reopened panel can only show 0.3 if it reads it back from the
    // table.
    w->sEdit_LA->clear();
    w->bsSkinButton14->click();
    EXPECT_EQ(w->sEdit_LA->text(), QStringLiteral("0.3"));
    EXPECT_EQ(w->sDateEdit_LA->date(), QDate(2024, 3, 15));
    EXPECT_TRUE(w->sRadCheck_LA->isChecked());
    w->sRadCheck_LA->setChecked(false);
    w->sBut_LA1->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_滞纳设置 where 收取与否 = 0")), 1);
    // Neither save writes a system log entry.
    EXPECT_EQ(count(QStringLiteral("select count(*) from V_系统日志")), 0);
}

// The 开户费设置 frame holds two panels: button 16 shows the minimum-quantity panel, where sEdit_LC1
// takes the old value and sEdit_LC2 the new one, and button 15 shows the opening-fee panel.
TEST_P(DatbSettings, MinimumQuantityChangesEveryCustomerWithTheOldValue) {
    auto w = openWindow();
    w->bsSkinButton16->click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:开户费设置"));
    EXPECT_EQ(w->sPanFrmL->title(), QStringLiteral("开户费设置"));
    EXPECT_TRUE(w->sPan_LC->isVisibleTo(w.get()));
    w->sEdit_LC1->setText(QStringLiteral("3"));
    w->sButM2->click();
    // With only the old value given the change is refused with a prompt, and both rows at 3 are
    // left as they were.
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("输入原最小需量或者新最小需量！"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 最小需量 = 3")), 2);
    messages().clear();
    w->sEdit_LC2->setText(QStringLiteral("4"));
    w->sButM2->click();
    EXPECT_TRUE(messages().empty());
    // Every record at the old value 3 moves to 4, here 100001 and 100002; 200013 stays at 5, and
    // the extra 100009 record, which has no quantity, is in neither count.
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 最小需量 = 4")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 最小需量 = 5")), 1);

    // Switching to the opening-fee panel hides the minimum-quantity panel in the same frame.
    w->bsSkinButton15->click();
    EXPECT_TRUE(w->sPan_LB->isVisibleTo(w.get()));
    EXPECT_FALSE(w->sPan_LC->isVisibleTo(w.get()));
    w->sEdit_LB->setText(QStringLiteral("120.5"));
    w->sBut_BA->click();
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select 开户费用 from T_开户费用")), 2),
              Decimal::parse(QStringLiteral("120.5")).value());
    EXPECT_EQ(count(QStringLiteral("select count(*) from V_系统日志")), 0);
}

// Opening the charge-mode module works for this user, but the selection button refuses him and its
// dialog stays hidden.
TEST_P(DatbSettings, ChargeModeSelectionNeedsTheApplicantRight) {
    auto w = openWindow();  // 张三 is an administrator but no applicant
    w->bsSkinButton13->click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:批量修改收费方式"));
    // The grid's display width and its four columns are set as soon as the module opens, before
    // any selection.
    EXPECT_EQ(w->sDBGridK->property("displayWidth").toInt(), 15);
    EXPECT_EQ(w->DataSource1->columnCount(), 4);
    w->sBut_K1->click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有权限进行此操作!"));
    EXPECT_FALSE(w->sPanFrm_KA->isVisibleTo(w.get()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from V_系统日志")), 0);
}

// A user with the applicant right can list customers and write a mode onto them.
TEST_P(DatbSettings, ChargeModeIsWrittenToTheSelectedCustomers) {
    addEmployee(QStringLiteral("007"), QStringLiteral("孙八"), QStringLiteral("000000101"));  // 申请人员, 系统管理
    auto w = openWindow(QStringLiteral("007"));
    w->bsSkinButton13->click();
    w->sBut_K1->click();
    ASSERT_TRUE(w->sPanFrm_KA->isVisibleTo(w.get()));
    w->sBut_KA1->click();
    // A selection without both a column and a value is refused.
    EXPECT_EQ(messages().last().text, QStringLiteral("原用户信息没有输入完整，请检查并输入完整!"));
    w->sCmbBox_KA1->setCurrentIndex(w->sCmbBox_KA1->findText(QStringLiteral("总表名称")));
    w->sEdit_KA1->setText(QStringLiteral("北区"));
    w->sBut_KA1->click();
    // Of the 北区 records only 100001 and 100002 are listed: 100009 has no customer row, and 200013
    // is under 南区. The work table G_本组序号修改 holds the same two rows.
    EXPECT_EQ(w->DataSource1->rowCount(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_本组序号修改")), 2);

    // The mode dialog takes free text; sBut_KB1 writes that text onto the listed customers only,
    // so 200013 and 100009 keep the seeded mode.
    w->sBut_K2->click();
    w->sCmbBox_KB1->setEditText(QStringLiteral("基数*用水单价"));
    w->sBut_KB1->click();
    EXPECT_EQ(mode(QStringLiteral("100001")), QStringLiteral("基数*用水单价"));
    EXPECT_EQ(mode(QStringLiteral("100002")), QStringLiteral("基数*用水单价"));
    EXPECT_EQ(mode(QStringLiteral("200013")), QStringLiteral("用水量*用水单价"));
    EXPECT_EQ(mode(QStringLiteral("100009")), QStringLiteral("用水量*用水单价"));
    // The grid shows the written mode without being selected again.
    EXPECT_EQ(w->DataSource1->text(0, QStringLiteral("收费方式")), QStringLiteral("基数*用水单价"));

    // A fuzzy selection on part of a number; a column not offered is refused.
    ASSERT_TRUE(datb::selectChargeModeCustomers(conn(), {QStringLiteral("用户编号"), QStringLiteral("00"), true}).done);
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_本组序号修改")), 3);
    // A refused selection leaves the work table as the previous selection left it.
    EXPECT_TRUE(datb::selectChargeModeCustomers(conn(), {QStringLiteral("收费方式"), QStringLiteral("x"), false}).refused);
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_本组序号修改")), 3);
}

// 修改 writes only onto the customers the window lists: never onto what an earlier run left in the shared
// work table, and only one of the three modes.
TEST_P(DatbSettings, ChargeModeIsWrittenOnlyToTheListedCustomersAndOnlyAsOneOfTheModes) {
    addEmployee(QStringLiteral("007"), QStringLiteral("孙八"), QStringLiteral("000000101"));
    // Stands for an earlier selection run made outside the window; every case below checks that
    // 100009 keeps this mode.
    ASSERT_TRUE(datb::selectChargeModeCustomers(conn(), {QStringLiteral("用户编号"), QStringLiteral("100009"), false}).done);
    const QString before = mode(QStringLiteral("100009"));
    const QString choices = QStringLiteral("收费方式只能是(基数+用水量)*用水单价、用水量*用水单价、基数*用水单价！");
    const struct {
        const char* name;
        bool select;  // 北区 listed first
        QString mode;
        QString refusal;
    } cases[] = {
        {"an empty list on screen", false, QStringLiteral("基数*用水单价"),
         QStringLiteral("没有列出要修改收费方式的用户,请先确认用户!")},
        {"an empty mode", true, QString(), choices},
        {"a mode of no three", true, QStringLiteral("用水量*单价"), choices},
        {"a listed customer", true, QStringLiteral("基数*用水单价"), QString()},
    };
    // Each case opens a fresh window, so no case inherits another case's listing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = openWindow(QStringLiteral("007"));
        w->bsSkinButton13->click();
        // Lists 100001 alone, by exact number.
        if (c.select) {
            w->sBut_K1->click();
            w->sCmbBox_KA1->setCurrentIndex(w->sCmbBox_KA1->findText(QStringLiteral("用户编号")));
            w->sEdit_KA1->setText(QStringLiteral("100001"));
            w->sBut_KA1->click();
        }
        w->sBut_K2->click();
        // setEditText lets a case enter a mode that is not among the combo's items.
        w->sCmbBox_KB1->setEditText(c.mode);
        // Cleared after the selection steps, so only the reply to sBut_KB1 is checked.
        messages().clear();
        w->sBut_KB1->click();
        // The one accepted case comes last, so in each refusal case before it 100001 still holds
        // 用水量*用水单价, which differs from that case's mode.
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(messages().empty());
            EXPECT_EQ(mode(QStringLiteral("100001")), c.mode);
        } else {
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().last().text, c.refusal);
            EXPECT_NE(mode(QStringLiteral("100001")), c.mode);
        }
        EXPECT_EQ(mode(QStringLiteral("100009")), before);
    }
}

// A selection longer than a page is read in pages and shows the rows of the old select, in its order.
TEST_P(DatbSettings, ChargeModeSelectionLongerThanAPageReadsInPages) {
    // Four more 北区 customers, inserted out of order, so the order shown must come from the select
    // and not from insertion.
    for (const char* number : {"300005", "300001", "300004", "300002"}) {
        sql(QStringLiteral("insert into H_用户信息(用户编号,户主姓名) values(?,'丁')"), {QString::fromUtf8(number)});
        sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称) values(?,'北区')"), {QString::fromUtf8(number)});
    }
    // A second reading record gives a second row of one number.
    sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称,收费方式) values('100002','北区','用水量*用水单价')"));
    addEmployee(QStringLiteral("007"), QStringLiteral("孙八"), QStringLiteral("000000101"));
    auto w = openWindow(QStringLiteral("007"));
    w->bsSkinButton13->click();
    // Two rows a page and two pages in memory, so the seven rows cannot be read in one page.
    w->DataSource1->setPageSize(2);
    w->DataSource1->setWindowPages(2);
    w->sBut_K1->click();
    w->sCmbBox_KA1->setCurrentIndex(w->sCmbBox_KA1->findText(QStringLiteral("总表名称")));
    w->sEdit_KA1->setText(QStringLiteral("北区"));
    w->sBut_KA1->click();
    ASSERT_TRUE(w->DataSource1->isPaged());
    // Only the first page of two rows is read when the selection is made.
    EXPECT_EQ(w->DataSource1->rowCount(), 2);
    // Asks for more rows than the selection has, so every remaining page is read.
    w->DataSource1->fetchUpTo(100);
    QList<QStringList> shown;
    for (int r = 0; r < w->DataSource1->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < w->DataSource1->columnCount(); ++c) {
            const QVariant v = w->DataSource1->data(w->DataSource1->index(r, c));
            // A null cell is written as a marker so that it does not compare equal to an empty
            // string.
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        shown << row;
    }
    // The whole work table ordered by number is what the grid must show, row for row.
    const QList<QStringList> whole = selectRows(
        conn(), QStringLiteral("select 用户编号, 户主姓名, 总表名称, 收费方式 from G_本组序号修改 order by 用户编号"));
    EXPECT_EQ(whole.size(), 7);
    EXPECT_EQ(shown, whole);
}

QUORVEL_DB_TEST(DatbSettings);

}  // namespace
}  // namespace quorvel::test
