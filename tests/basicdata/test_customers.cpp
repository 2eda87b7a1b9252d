// The customer register: search, change of data, and renumbering of a master meter's reading order.
#include <QSqlQuery>
#include <QTabWidget>

#include "charge_modes.h"
#include "customers.h"
#include "datb_fixture.h"
#include "desks.h"
#include "paged_rows.h"

namespace quorvel::test {
namespace {

// Fixture with master meters 北区 and 南区. 北区 holds customers A to E at positions 1 to 5, where A to
// C are in book 1 and D and E in book 2. 南区 holds only F at position 1.
class DatbCustomers : public DatbTest {
protected:
    void SetUp() override {
        DatbTest::SetUp();
        // An ASSERT in DatbTest::SetUp only returns from that method, so this stops the inserts
        // when the base setup has already failed fatally.
        if (HasFatalFailure()) return;
        sql(QStringLiteral("insert into D_总表信息(总表名称,总表别名) values('北区','BQ'),('南区','NQ')"));
        const char* names = "ABCDE";
        // For example, i = 3 gives customer 100004 named D, in book 2 at position 4.
        for (int i = 0; i < 5; ++i)
            addCustomer(QStringLiteral("10000%1").arg(i + 1), QString(QLatin1Char(names[i])), QStringLiteral("北区"),
                        i < 3 ? QStringLiteral("1") : QStringLiteral("2"), i + 1);
        addCustomer(QStringLiteral("200001"), QStringLiteral("F"), QStringLiteral("南区"), QStringLiteral("1"), 1);
    }
    // Each customer gets a 用户信息 row and one register row with 最小需量 5. The register row has no
    // meter number unless a test sets one afterwards.
    void addCustomer(const QString& no, const QString& name, const QString& master, const QString& book, int pos) {
        sql(QStringLiteral("insert into H_用户信息(用户编号,户主姓名) values(?,?)"), {no, name});
        sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称,所属账本,本组序号,最小需量) values(?,?,?,?,?)"),
            {no, master, book, pos, 5});
    }
    // Names of the master meter's customers in position order, with their positions.
    QString order(const QString& master = QStringLiteral("北区")) {
        QSqlQuery q = sql(QStringLiteral("select h.户主姓名, g.本组序号 from G_抄表信息 g, H_用户信息 h "
                                         "where g.用户编号 = h.用户编号 and g.总表名称 = ? order by g.本组序号"),
                          {master});
        QStringList out;
        while (q.next()) out << q.value(0).toString() + QString::number(q.value(1).toDouble());
        return out.join(QLatin1Char(' '));
    }
    QString numberOf(const QString& name) {
        // Takes the first match; every name in these tests belongs to one customer.
        return scalar(QStringLiteral("select 用户编号 from H_用户信息 where 户主姓名 = ?"), {name}).toString();
    }
};

TEST_P(DatbCustomers, MovingBToFourRenumbersTheMasterMeterAndLeavesNoScratchTable) {
    auto w = openWindow();
    w->bsSkinButton3->click();
    EXPECT_EQ(logRows(QStringLiteral("进入基础数据用户信息模块")), 1);
    // The grid stays empty when the panel opens, before any search.
    EXPECT_EQ(w->DataSource1->rowCount(), 0);
    w->sButC1->click();
    w->sCmbBoxCA1->setCurrentIndex(w->sCmbBoxCA1->findText(QStringLiteral("北区")));
    w->sButCA2->click();
    ASSERT_EQ(w->DataSource1->rowCount(), 5);
    ASSERT_TRUE(selectRow(w->sDBGridC, QStringLiteral("户主姓名"), QStringLiteral("B")));
    // With B selected (position 2), sButC3 opens the renumber dialog, which shows the customer's
    // master meter.
    w->sButC3->click();
    EXPECT_EQ(w->sEditCC3->text(), QStringLiteral("北区"));
    w->sEditCC5->setText(QStringLiteral("4"));
    w->sButCC2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    // B moves from 2 to 4 but ends at 3. It lands just ahead of D, the customer holding 4, and
    // positions are then renumbered 1 to 5: A C B D E. The 南区 order is unaffected.
    EXPECT_EQ(order(), QStringLiteral("A1 C2 B3 D4 E5"));
    EXPECT_EQ(order(QStringLiteral("南区")), QStringLiteral("F1"));
    // After the renumber the grid shows only the moved customer.
    ASSERT_EQ(w->DataSource1->rowCount(), 1);
    EXPECT_EQ(w->DataSource1->text(0, QStringLiteral("户主姓名")), QStringLiteral("B"));

    QStringList tables;
    // Table names are lowercased so the check holds whatever case each backend lists them in.
    // Renumbering must drop any modifiedid table it created.
    for (QSqlQuery q = sql(conn().dialect().listTablesSql()); q.next();) tables << q.value(0).toString().toLower();
    EXPECT_FALSE(tables.contains(QStringLiteral("modifiedid")));
}

// Each case starts from the previous case's result. The moved customer goes just ahead of whoever
// now holds the target position, or last when nobody does (99), or first for 0, and positions are
// then closed up to 1 to n.
TEST_P(DatbCustomers, RenumberingFollowsTheProvisionalPositionRule) {
    struct Case {
        QString who;
        QString to;
        QString result;
    };
    const QList<Case> cases{
        {QStringLiteral("D"), QStringLiteral("2"), QStringLiteral("A1 D2 B3 C4 E5")},
        {QStringLiteral("C"), QStringLiteral("99"), QStringLiteral("A1 D2 B3 E4 C5")},
        {QStringLiteral("E"), QStringLiteral("0"), QStringLiteral("E1 A2 D3 B4 C5")},
        {QStringLiteral("B"), QStringLiteral("4"), QStringLiteral("E1 A2 D3 B4 C5")},  // its own place: unchanged
    };
    for (const Case& c : cases) {
        const datb::Result r = datb::renumberCustomer(conn(), numberOf(c.who), QStringLiteral("北区"), c.to);
        ASSERT_TRUE(r.done) << r.error.toStdString();
        EXPECT_EQ(order(), c.result) << c.who.toStdString() << " to " << c.to.toStdString();
    }
    // Anything other than plain ASCII digits is refused with the same notice: a fraction, a
    // trailing character, a sign, a full-width digit, a thousands separator or an exponent. The
    // order stays the one the last case left.
    for (const QString& bad : {QStringLiteral("2.5"), QStringLiteral("3:"), QStringLiteral(";"), QStringLiteral("+7"),
                               QStringLiteral("１"), QStringLiteral("1,000"), QStringLiteral("1e3")}) {
        const datb::Result r = datb::renumberCustomer(conn(), numberOf(QStringLiteral("A")), QStringLiteral("北区"), bad);
        EXPECT_TRUE(r.refused) << bad.toStdString();
        EXPECT_EQ(r.notice.text, QStringLiteral("新序号必须是整数！"));
        EXPECT_EQ(order(), QStringLiteral("E1 A2 D3 B4 C5"));
    }
    // 0 was accepted above, while a negative number gets its own notice and an empty box a third
    // one.
    EXPECT_EQ(datb::renumberCustomer(conn(), numberOf(QStringLiteral("A")), QStringLiteral("北区"), QStringLiteral("-5"))
                  .notice.text,
              QStringLiteral("新序号不能小于0！"));
    EXPECT_EQ(datb::renumberCustomer(conn(), numberOf(QStringLiteral("A")), QStringLiteral("北区"), QString()).notice.text,
              QStringLiteral("请输入新的序号"));
}

// Customers sharing a position go by number, and the two meters of one customer at one position keep sharing
// it: the same positions on both backends.
TEST_P(DatbCustomers, RenumberingBreaksTiesByCustomerAndKeepsAMetersPosition) {
    // G (200003) and H (200002) both sit at position 2, and H gets a second meter, S2, also at
    // position 2.
    addCustomer(QStringLiteral("200003"), QStringLiteral("G"), QStringLiteral("南区"), QStringLiteral("1"), 2);
    addCustomer(QStringLiteral("200002"), QStringLiteral("H"), QStringLiteral("南区"), QStringLiteral("1"), 2);
    sql(QStringLiteral("update G_抄表信息 set 水表编号 = 'S1' where 用户编号 = '200002'"));
    sql(QStringLiteral("insert into G_抄表信息(用户编号,水表编号,总表名称,所属账本,本组序号,最小需量) "
                       "values('200002','S2','南区','1',2,5)"));
    const datb::Result r = datb::renumberCustomer(conn(), numberOf(QStringLiteral("F")), QStringLiteral("南区"),
                                                  QStringLiteral("9"));
    ASSERT_TRUE(r.done) << r.error.toStdString();
    // F moves from 1 to 9, past the end, so it goes last. At position 2 the tie is broken by
    // customer number, so 200002 (H) comes before 200003 (G), and H's two meters both keep
    // position 1. Then G gets 2 and F gets 3.
    EXPECT_EQ(order(QStringLiteral("南区")), QStringLiteral("H1 H1 G2 F3"));
    EXPECT_EQ(order(), QStringLiteral("A1 B2 C3 D4 E5"));
}

// Two desks renumbering one master meter at once: the positions stay 1 .. n, each once.
TEST_P(DatbCustomers, TwoDesksRenumberingKeepThePositionsWhole) {
    const QString a = numberOf(QStringLiteral("A")), e = numberOf(QStringLiteral("E"));
    for (int round = 0; round < raceRounds(); ++round) {
        // Two connections run at once: desk 0 moves A to 5 and desk 1 moves E to 1. Each round
        // starts from the order the last round left.
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            const datb::Result r = datb::renumberCustomer(c, desk == 0 ? a : e, QStringLiteral("北区"),
                                                          desk == 0 ? QStringLiteral("5") : QStringLiteral("1"));
            EXPECT_TRUE(r.done) << r.error.toStdString();
        });
        // Only the positions are checked, because the final order depends on which desk finished
        // first. Either way no position may be doubled or skipped.
        QStringList positions;
        for (QSqlQuery q = sql(QStringLiteral("select 本组序号 from G_抄表信息 where 总表名称 = '北区' order by 本组序号"));
             q.next();)
            positions << QString::number(q.value(0).toDouble());
        EXPECT_EQ(positions, (QStringList{"1", "2", "3", "4", "5"})) << order().toStdString();
    }
}

TEST_P(DatbCustomers, SearchNeedsAMasterMeterAndUsesOnlyTheShownPage) {
    auto w = openWindow();
    w->bsSkinButton3->click();
    // Modify before any search is refused with a message.
    w->sButC2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有把要修改的用户提取出来,请先查找确认要修改的用户!"));
    w->sButC1->click();
    w->sButCA2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有选中要查看数据所属的总表"));
    w->sCmbBoxCA1->setCurrentIndex(w->sCmbBoxCA1->findText(QStringLiteral("北区")));
    // Book 2 holds D and E. If the number box on another page were applied, 100001 (A, book 1)
    // would match nothing, so two rows show that only the shown page counts.
    w->sCmbBoxCA2->setCurrentIndex(w->sCmbBoxCA2->findText(QStringLiteral("2")));
    w->sEditCA1->setText(QStringLiteral("100001"));  // another page: ignored
    w->sButCA2->click();
    EXPECT_EQ(w->DataSource1->rowCount(), 2);
    EXPECT_EQ(w->sDBGridC->property("displayWidth").toInt(), 10);

    w->sButC1->click();
    w->sCmbBoxCA1->setCurrentIndex(w->sCmbBoxCA1->findText(QStringLiteral("北区")));
    w->sPageControlCA1->setCurrentIndex(4);  // 本组序号
    w->sEditCA5->setText(QStringLiteral("4"));
    w->sButCA2->click();
    ASSERT_EQ(w->DataSource1->rowCount(), 1);
    EXPECT_EQ(w->DataSource1->text(0, QStringLiteral("户主姓名")), QStringLiteral("D"));
}

// A master meter's customers and the charge-mode selection, scrolled two rows a page while another desk
// updates every row (the customer numbers too, which the position list does not order by) between pages and
// vacuums, show each of their rows once; positions repeat, so the ids decide.
TEST_P(DatbCustomers, ListsScrolledWhileAnotherDeskUpdatesShowEveryRowOnce) {
    // Twelve more customers, 300000 to 300011, on 北区: even i goes to book 2, odd i to book 1, and
    // positions cycle 1, 2, 3. For example i = 4 gives 300004 at position 2, so positions repeat
    // and only the ids can order the rows.
    for (int i = 0; i < 12; ++i)
        addCustomer(QStringLiteral("3000%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("G%1").arg(i), QStringLiteral("北区"),
                    i % 2 ? QStringLiteral("1") : QStringLiteral("2"), i % 3 + 1);
    // A second register row for 300004 at the same position, so one customer number appears twice
    // in the position list.
    sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称,所属账本,本组序号) values('300004','北区','1',2)"));
    // Customer A loses its register row and drops out of both lists.
    sql(QStringLiteral("delete from G_抄表信息 where 用户编号 = '100001'"));
    ASSERT_TRUE(datb::selectChargeModeCustomers(conn(), {QStringLiteral("总表名称"), QStringLiteral("北"), true}).done);
    // After the charge-mode selection has filled G_本组序号修改, 100002's row is removed from it, which
    // leaves that list one row shorter than the position list.
    sql(QStringLiteral("delete from G_本组序号修改 where 用户编号 = '100002'"));
    datb::ListQuery byPosition;
    datb::Notice refusal;
    ASSERT_TRUE(datb::customerSearchList({QStringLiteral("北区"), QString(), datb::CustomerPage::Contact, QString()},
                                         &byPosition, &refusal));
    const datb::ListQuery modes = datb::chargeModeWorkList();
    // A second connection plays the other desk that updates rows between pages.
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    // Each update rewrites every row of its table, including the key columns assigned to
    // themselves. The three statements pair by index with the table names below.
    const QStringList updates{
        QStringLiteral("update H_用户信息 set 联系电话 = ?, 用户编号 = 用户编号"),
        QStringLiteral("update G_抄表信息 set 收费方式 = ?, 用户编号 = 用户编号, 水表编号 = 水表编号"),
        QStringLiteral("update G_本组序号修改 set 收费方式 = ?, 用户编号 = 用户编号, 户主姓名 = 户主姓名")};
    const QStringList tables{QStringLiteral("H_用户信息"), QStringLiteral("G_抄表信息"), QStringLiteral("G_本组序号修改")};
    const QStringList number{QStringLiteral("用户编号")};
    const struct {
        const char* name;
        const datb::ListQuery& list;
        int rows;
    } cases[] = {{"by position", byPosition, 17}, {"charge modes", modes, 16}};
    for (const auto& c : cases) {
        for (const bool vacuum : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vacuum ? ", vacuum" : ""));
            // The expected rows come from the unpaged query, sorted by customer number, before any
            // page is read.
            const QStringList expected = sortedRows(conn(), c.list.sql, number, c.list.params);
            EXPECT_EQ(expected.size(), c.rows);
            // Reads the paged query two rows a page and runs the other desk's updates (and a
            // vacuum when asked) before each page. Every row must still turn up exactly once.
            EXPECT_EQ(scrolledRows(conn(), c.list.paged, number,
                                   [&](int page) { updateRows(desk, updates, tables, page, vacuum); }),
                      expected);
        }
    }
}

TEST_P(DatbCustomers, SavingAskFirstThenWritesBothTablesAndReportsSuccess) {
    auto w = openWindow();
    w->bsSkinButton3->click();
    w->sButC1->click();
    w->sCmbBoxCA1->setCurrentIndex(w->sCmbBoxCA1->findText(QStringLiteral("南区")));
    w->sButCA2->click();
    w->sDBGridC->doubleClicked(w->sDBGridC->currentIndex());  // acts as 信息修改 after a search
    ASSERT_TRUE(w->sPanFrmCB->isVisibleTo(w.get()));
    EXPECT_EQ(w->sEditCB1->text(), QStringLiteral("200001"));
    w->sEditCB2->setText(QStringLiteral("F新"));
    w->sCmbBoxCB2->setEditText(QStringLiteral("商业"));
    w->sEditCB5->setText(QStringLiteral("8"));
    w->sButCB2->click();
    // The save first asks for confirmation and then reports success, so exactly two messages are
    // shown.
    ASSERT_EQ(messages().messages.size(), 2u);
    EXPECT_EQ(messages().messages[0].text, QStringLiteral("你确实要保存该用户的信息吗?"));
    EXPECT_EQ(messages().last().text, QStringLiteral("数据成功修改")) << messages().last().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from H_用户信息 where 户主姓名 = 'F新'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 用水性质 = '商业' and 最小需量 = 8 "
                                   "and 总表名称 = '南区' and 本组序号 = 1")),
              1);
    // The grid still shows 南区's single customer after the save.
    EXPECT_EQ(w->DataSource1->rowCount(), 1);
}

// The save writes the customer and the register row of the meter it was filled from: never the customer a
// changed number box names, never the customer's other meter, and never "done" when no row took it.
TEST_P(DatbCustomers, SavingWritesTheCustomerAndMeterLoadedOrIsRefusedInWords) {
    sql(QStringLiteral("update G_抄表信息 set 水表编号 = 'S1', 用水性质 = '居民' where 用户编号 = '200001'"));
    // Customer 200001 gets a second meter, S2, with 商业 and 8. Every case checks that this row is
    // never written.
    sql(QStringLiteral("insert into G_抄表信息(用户编号,水表编号,总表名称,所属账本,本组序号,用水性质,最小需量) "
                       "values('200001','S2','南区','1',2,'商业',8)"));
    // Losing the meter's row and losing the customer both give this one message.
    const QString gone = QStringLiteral("该用户已被其他操作员修改或删除,数据没有保存!");
    const struct {
        const char* name;
        QString typedNumber;
        QString otherDesk;  // run after the dialog was filled
        QString message;    // the last message
        bool saved;
    } cases[] = {
        {"the row loaded", QStringLiteral("200001"), QString(), QStringLiteral("数据成功修改"), true},
        {"another customer's number typed", QStringLiteral("100002"), QString(),
         QStringLiteral("用户编号不能修改,请保存用户[200001]的信息或重新提取用户!"), false},
        {"the meter's row gone", QStringLiteral("200001"),
         QStringLiteral("update G_抄表信息 set 水表编号 = 'S9' where 水表编号 = 'S1'"), gone, false},
        {"the customer gone", QStringLiteral("200001"), QStringLiteral("delete from H_用户信息 where 用户编号 = '200001'"),
         gone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = openWindow();
        w->bsSkinButton3->click();
        w->sButC1->click();
        w->sCmbBoxCA1->setCurrentIndex(w->sCmbBoxCA1->findText(QStringLiteral("南区")));
        w->sButCA2->click();
        ASSERT_TRUE(selectRow(w->sDBGridC, QStringLiteral("水表编号"), QStringLiteral("S1")));
        w->sButC2->click();
        // The number box is typed after the dialog was filled. A different number must be refused
        // rather than saving to that customer.
        w->sEditCB1->setText(c.typedNumber);
        w->sEditCB2->setText(QStringLiteral("F新"));
        w->sCmbBoxCB2->setEditText(QStringLiteral("工业"));
        w->sEditCB5->setText(QStringLiteral("3"));
        // The other desk writes after the dialog was filled and before the save.
        if (!c.otherDesk.isEmpty()) sql(c.otherDesk);
        messages().clear();
        w->sButCB2->click();
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().last().text, c.message);
        EXPECT_EQ(count(QStringLiteral("select count(*) from H_用户信息 where 户主姓名 = 'F新'")), c.saved ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 用水性质 = '工业'")), c.saved ? 1 : 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 用户编号 = '200001' and 水表编号 = 'S2' "
                                       "and 用水性质 = '商业' and 最小需量 = 8")),
                  1);
        // B (100002) keeps its name in every case, including the one where its number was typed
        // into the box.
        EXPECT_EQ(count(QStringLiteral("select count(*) from H_用户信息 where 用户编号 = '100002' and 户主姓名 = 'B'")), 1);
        // A refused save leaves the dialog open; a successful one closes it.
        EXPECT_EQ(w->sPanFrmCB->isVisibleTo(w.get()), !c.saved);
        // Back to the data before the case.
        sql(QStringLiteral("delete from H_用户信息 where 用户编号 = '200001'"));
        sql(QStringLiteral("insert into H_用户信息(用户编号,户主姓名) values('200001','F')"));
        sql(QStringLiteral("update G_抄表信息 set 水表编号 = 'S1', 用水性质 = '居民', 最小需量 = 5 "
                           "where 用户编号 = '200001' and 水表编号 <> 'S2'"));
    }
}

QUORVEL_DB_TEST(DatbCustomers);

}  // namespace
}  // namespace quorvel::test
