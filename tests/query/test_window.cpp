/*
 * Drives the query window TFrm_QRYM against a seeded test database, with one test for the panel
 * openers and one or more for each panel. Each test fills tables through the QueryTest helpers
 * (addPlan, addMaster, addRow, sql) and opens a window with openWindow. It then calls the window's
 * click handlers directly and checks grids, widgets, the message boxes recorded by messages() and
 * the rows of V_系统日志. The export tests install a save-file chooser, and TearDown clears it before
 * the base teardown runs.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "grid_export.h"
#include "paged_rows.h"
#include "qrym_window.h"
#include "query_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Two plan names in the plan naming pattern; the jump query refuses unless two of them are ticked.
const QString kA = QStringLiteral("2010N1_2010N2");
const QString kB = QStringLiteral("2010N3_2010N4");

class QueryWindow : public QueryTest {
protected:
    // The export tests install a chooser lambda that captures a local QTemporaryDir by reference,
    // so it is cleared here before that directory is gone and a later test could reach it.
    void TearDown() override
    {
        finance::setSaveFileChooser({});
        QueryTest::TearDown();
    }
    // Worker 007 is inserted before attach, which is given that worker id. The window is shown so
    // that isVisible on its panels can report true at all.
    std::unique_ptr<TFrm_QRYM> openWindow()
    {
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码) values ('007', '查询员', 'pw')"));
        auto window = std::make_unique<TFrm_QRYM>();
        window->attach(&conn(), QStringLiteral("007"), QStringLiteral("一水厂"));
        window->show();
        return window;
    }
    // Each log row becomes "name:action" in the order the select returns it; the opener test
    // compares the whole list, so any extra log row fails it.
    QStringList logTexts()
    {
        QStringList out;
        QSqlQuery q = conn().exec(QStringLiteral("select 姓名, 操作 from V_系统日志"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return out;
    }
    // Reads the horizontal header of whatever model the grid holds now; the tests compare these
    // lists and also use indexOf on them to find a column by its title.
    static QStringList titles(QTableView* grid)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Checks every item whose text matches exactly and never unchecks, so ticks build up across
    // calls: kA first, then kB in the usage test.
    static void tick(QListWidget* list, const QString& text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                list->item(i)->setCheckState(Qt::Checked);
    }
};

// Each opener writes one log row, sets its panel title and leaves the status text alone, and
// opening one panel hides the one shown before. Button 9 only shows a notice. Once disconnected,
// all three openers refuse with the login message.
TEST_P(QueryWindow, OpenersNeedTheConnectionAndWriteTheLog)
{
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quorvel---信息查询"));
    w->bsSkinButton4Click();
    EXPECT_EQ(w->sPanFrmC->title(), QStringLiteral("水表查询"));
    w->bsSkinButton5Click();
    EXPECT_EQ(w->sPanFrmD->title(), QStringLiteral("用户查询"));
    EXPECT_FALSE(w->sPanFrmC->isVisible());
    w->bsSkinButton8Click();
    EXPECT_EQ(w->sPanFrmE->title(), QStringLiteral("用户信息查询"));
    EXPECT_TRUE(w->sPanFrmE->isVisible());
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:无任何操作"));  // openers leave it
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(logTexts(), (QStringList{"查询员:进入用水特征查询系统", "查询员:进入经营收益查询", "查询员:用户档案查询操作"}));

    w->bsSkinButton9Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("对不起，因为时间关系没有完成该功能，给你带来不便请谅解！"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));

    // Clearing after the disconnect lets the check see exactly the three refusals and nothing
    // earlier.
    w->disconnectClick();
    messages().clear();
    w->bsSkinButton4Click();
    w->bsSkinButton5Click();
    w->bsSkinButton8Click();
    EXPECT_EQ(messages().texts(), QStringList(3, QStringLiteral("你还没有登陆，请先登陆！")));
}

// Opening twice shows the panel refills its plan list. An export right after opening writes the
// settlement listing. The test then checks how the radio buttons and edits of the condition rows
// interact, and runs the jump query over kA and kB.
TEST_P(QueryWindow, UsagePanelRulesQueryAndExport)
{
    addPlan(kA);
    addPlan(kB);
    addMaster(QStringLiteral("M1"), QStringLiteral("老王"));
    addRow(kA, QStringLiteral("100001"), QStringLiteral("M1"), 100);
    // 100001 rises from 100 to 120 (20 %) and 100002 from 100 to 119 (19 %), so the query with 20
    // below returns 100001 alone.
    addRow(kB, QStringLiteral("100001"), QStringLiteral("M1"), 120, kA);
    addRow(kA, QStringLiteral("100002"), QStringLiteral("M1"), 100);
    addRow(kB, QStringLiteral("100002"), QStringLiteral("M1"), 119, kA);
    sql(QStringLiteral("insert into L_水费结算 (总表名称) values ('M1')"));

    auto w = openWindow();
    w->bsSkinButton4Click();
    w->bsSkinButton4Click();  // refilled, not appended to
    ASSERT_EQ(w->sCheckListBox_C1->count(), 2);
    EXPECT_EQ(w->sCheckListBox_C1->item(0)->text(), kA);
    EXPECT_EQ(w->sCmbBox_C2->count(), 1);
    EXPECT_EQ(titles(w->sDBGridC), QStringList{"总表名称"});
    EXPECT_TRUE(w->sRadBox_C5->isChecked());
    EXPECT_FALSE(w->sEdit_C21->isEnabled());

    // Export right after opening writes the settlement listing.
    QTemporaryDir dir;
    // The chooser returns a path without an extension, and the check finds the file with .xlsx
    // appended.
    finance::setSaveFileChooser([&](QWidget*) { return dir.filePath(QStringLiteral("listing")); });
    w->sBut_C2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你已经成功导出列表中的数据!"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("listing.xlsx"))));

    // The rules: a box of the other row clears this one; 等于 excludes the bounds.
    w->sRadBox_C21->click();
    w->sEdit_C21->setText(QStringLiteral("5"));
    w->sRadBox_C11->click();
    EXPECT_FALSE(w->sRadBox_C21->isChecked());
    EXPECT_FALSE(w->sEdit_C21->isEnabled());
    EXPECT_TRUE(w->sEdit_C21->text().isEmpty());
    EXPECT_TRUE(w->sEdit_C11->isEnabled());
    w->sRadBox_C21->click();
    EXPECT_FALSE(w->sRadBox_C11->isChecked());
    EXPECT_FALSE(w->sEdit_C11->isEnabled());
    w->sEdit_C21->setText(QStringLiteral("7"));
    w->sRadBox_C23->click();
    EXPECT_TRUE(w->sRadBox_C23->isChecked());
    EXPECT_FALSE(w->sRadBox_C21->isChecked());
    EXPECT_TRUE(w->sEdit_C23->isEnabled());
    EXPECT_TRUE(w->sEdit_C23->text().isEmpty());
    EXPECT_FALSE(w->sEdit_C21->isEnabled());
    EXPECT_EQ(w->sEdit_C21->text(), QStringLiteral("7"));  // disabled, not emptied
    w->sRadBox_C6->click();
    EXPECT_FALSE(w->sRadBox_C5->isChecked());
    w->sRadBox_C5->click();
    EXPECT_FALSE(w->sRadBox_C6->isChecked());

    // Query: refused with one plan, then 20 % over two plans.
    tick(w->sCheckListBox_C1, kA);
    messages().clear();
    w->sBut_C1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("跃变查询必须指定连续两次的抄表计划!"));
    tick(w->sCheckListBox_C1, kB);
    w->sRadBox_C21->click();
    w->sEdit_C21->setText(QStringLiteral("20"));
    w->sCmbBox_C2->setEditText(QStringLiteral("M1"));
    messages().clear();
    w->sBut_C1Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    ASSERT_EQ(w->sDBGridC->model()->rowCount(), 1);
    EXPECT_EQ(w->sDBGridC->model()->index(0, 0).data().toString(), QStringLiteral("100001"));
    // A query result has 20 columns, against the single 总表名称 column of the opening listing.
    EXPECT_EQ(titles(w->sDBGridC).size(), 20);

    // The plans ticked stay ticked at the next opening; the boxes are emptied.
    w->bsSkinButton4Click();
    EXPECT_EQ(w->sCheckListBox_C1->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(w->sEdit_C21->text().isEmpty());
    EXPECT_TRUE(w->sRadBox_C21->isChecked());

    // A failing run leaves the grid empty.
    sql(QStringLiteral("drop table CB_2010N3_2010N4_A"));
    // The reopening emptied the edit, so 20 is typed again; only the dropped table differs from
    // the successful run above.
    w->sEdit_C21->setText(QStringLiteral("20"));
    w->sBut_C1Click();
    EXPECT_EQ(messages().last().caption, QStringLiteral("QuorvelV2010"));
    EXPECT_EQ(w->sDBGridC->model()->rowCount(), 0);
}

// The settlement listing the panel opens with reads in pages, shows the rows of the old plain select and
// is exported whole.
TEST_P(QueryWindow, UsagePanelListsEverySettlementRowInPages)
{
    // Five rows, with a null name and a duplicate M1, inserted out of name order. The listing must
    // therefore follow id order and keep both the null and the duplicate.
    for (const QVariant& name : {QVariant(QStringLiteral("M2")), QVariant(), QVariant(QStringLiteral("M1")),
                                 QVariant(QStringLiteral("M1")), QVariant(QStringLiteral("M3"))})
        sql(QStringLiteral("insert into L_水费结算 (总表名称) values (?)"), {name});
    auto w = openWindow();
    PagedListModel* m = w->listQuery();
    // With two rows a page, five rows span three pages. rowCount reports only the first page until
    // fetchUpTo(100) asks for more rows than exist.
    m->setPageSize(2);
    m->setWindowPages(2);
    w->bsSkinButton4Click();
    ASSERT_TRUE(m->isPaged());
    EXPECT_EQ(m->rowCount(), 2);
    m->fetchUpTo(100);
    QList<QStringList> shown;
    for (int r = 0; r < m->rowCount(); ++r)
        shown << QStringList{m->data(m->index(r, 0)).isNull() ? QStringLiteral("<null>") : m->data(m->index(r, 0)).toString()};
    EXPECT_EQ(titles(w->sDBGridC), QStringList{"总表名称"});
    EXPECT_EQ(shown, selectRows(conn(), QStringLiteral("select 总表名称 from L_水费结算 order by id")));

    // After a reopening the export still ends on row 4, the fifth and last settlement row, so it
    // walked past the first two-row page.
    w->bsSkinButton4Click();
    QTemporaryDir dir;
    finance::setSaveFileChooser([&](QWidget*) { return dir.filePath(QStringLiteral("listing")); });
    w->sBut_C2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你已经成功导出列表中的数据!"));
    EXPECT_EQ(w->sDBGridC->currentIndex().row(), 4);  // the export leaves the grid on the last row it wrote
}

// The profit panel needs a plan before it queries. It lists masters by loss in one grid and the
// report rows in the other, narrows both to one master, refuses edits to the report, and hides
// both grids when the plan has no tables.
TEST_P(QueryWindow, ProfitPanelShowsThePlanFigures)
{
    addPlan(kA);
    addMaster(QStringLiteral("M1"), QStringLiteral("老王"));
    addMaster(QStringLiteral("M2"), QStringLiteral("老李"));
    // M2's loss of 3 is below M1's 9, so ordering by lowest loss puts M2 in the first row.
    sql(QStringLiteral("insert into CB_2010N1_2010N2_B (总表名称, 本期水损) values ('M1', 9), ('M2', 3)"));
    sql(QStringLiteral("insert into S_B收益报表 (总表名称, 本期计划, 本期水损) values ('M1', ?, 9), ('M2', ?, 3)"),
        {kA, kA});

    auto w = openWindow();
    w->bsSkinButton5Click();
    w->bsSkinButton5Click();
    // Two masters plus the 全部... entry, which comes last and is selected after opening.
    EXPECT_EQ(w->sCmbBox_D2->count(), 3);
    EXPECT_EQ(w->sCmbBox_D2->itemText(2), QStringLiteral("全部..."));
    EXPECT_EQ(w->sCmbBox_D2->currentText(), QStringLiteral("全部..."));
    EXPECT_EQ(w->sDBGrid_D1->model()->rowCount(), 0);
    EXPECT_EQ(titles(w->sDBGrid_D1), QStringList{"总表名称"});
    EXPECT_EQ(w->sDBGrid_D2->model()->rowCount(), 0);

    messages().clear();
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("选择你要查询的计划！"));

    w->sCmbBox_D1->setEditText(kA);
    w->bsSkinSpeedButton1Click();
    ASSERT_EQ(w->sDBGrid_D1->model()->rowCount(), 2);
    EXPECT_EQ(w->sDBGrid_D1->model()->index(0, 1).data().toString(), QStringLiteral("M2"));  // lowest loss first
    EXPECT_EQ(w->sDBGrid_D2->model()->rowCount(), 2);
    EXPECT_TRUE(w->sDBGrid_D1->isVisible());

    w->sCmbBox_D2->setEditText(QStringLiteral("M1"));
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(w->sDBGrid_D1->model()->rowCount(), 1);
    EXPECT_EQ(w->sDBGrid_D2->model()->rowCount(), 1);

    // The report grid is read-only: no cell takes a typed value, nothing is written.
    QAbstractItemModel* report = w->sDBGrid_D2->model();
    // The loss column is found by its title, not a fixed index.
    const int loss = titles(w->sDBGrid_D2).indexOf(QStringLiteral("本期水损"));
    EXPECT_EQ(w->sDBGrid_D2->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < report->columnCount(); ++c)
        EXPECT_FALSE(report->flags(report->index(0, c)) & Qt::ItemIsEditable) << c;
    // The typed 4.125 is rejected. The stored loss still starts with 9 whether the backend returns
    // it as 9 or with decimals.
    EXPECT_FALSE(report->setData(report->index(0, loss), QStringLiteral("4.125")));
    EXPECT_TRUE(scalar(QStringLiteral("select 本期水损 from S_B收益报表 where 总表名称 = 'M1'")).toString().startsWith(u'9'));

    // A plan without tables: the error box, both grids hidden.
    w->sCmbBox_D1->setEditText(QStringLiteral("2011N1_2011N2"));
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(messages().last().caption, QStringLiteral("QuorvelV2010"));
    EXPECT_FALSE(w->sDBGrid_D1->isVisible());
    EXPECT_FALSE(w->sDBGrid_D2->isVisible());
}

// Nothing is searched until a search mode is chosen. The manager search finds both customers of
// M1. Clicking a customer fills the record tabs and the usage grid from his own rows only.
TEST_P(QueryWindow, ArchivePanelFindsACustomerAndShowsHisRecords)
{
    addMaster(QStringLiteral("M1"), QStringLiteral("老王"));
    addCustomer(QStringLiteral("100001"), QStringLiteral("张三"), QStringLiteral("M1"));
    addCustomer(QStringLiteral("100002"), QStringLiteral("李四"), QStringLiteral("M1"));
    // Both records belong to 100002, so only 李四's pages show rows.
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号) values ('KE-100002-2', '100002')"));
    sql(QStringLiteral("insert into F_报装申请 (传票号, 用户编号) values ('KE-100002-1', '100002')"));
    addPlan(kA);
    addRow(kA, QStringLiteral("100002"), QStringLiteral("M1"), 33);

    auto w = openWindow();
    w->bsSkinButton8Click();
    EXPECT_EQ(w->sDBGridE->model()->rowCount(), 0);
    EXPECT_EQ(titles(w->sDBGridE).first(), QStringLiteral("用户编号"));
    messages().clear();
    w->sButE1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有选择要查询的方式，请选择查询方式!"));
    w->sCmbBoxE1->setCurrentIndex(w->sCmbBoxE1->findText(QStringLiteral("管理人员")));
    w->sEditE1->setText(QStringLiteral("老王"));
    w->sButE1Click();
    ASSERT_EQ(w->sDBGridE->model()->rowCount(), 2);

    w->sPageCtrE->setCurrentIndex(4);  // 故障信息
    // Row 1 is 李四, since the two customers of 老王 come back in the order the assertions rely on.
    w->sDBGridE->setCurrentIndex(w->sDBGridE->model()->index(1, 0));
    w->sDBGridECellClick();
    EXPECT_EQ(w->sLab_E3->text(), QStringLiteral("查找用户[李四]信息"));
    // recordGrids is indexed like the page control's tabs: 4 is the fault page and 0 the orders
    // page.
    EXPECT_EQ(w->recordGrids[4]->model()->rowCount(), 1);
    w->sPageCtrE->setCurrentIndex(0);  // 报装信息
    QAbstractItemModel* orders = w->recordGrids[0]->model();
    ASSERT_EQ(orders->rowCount(), 1);
    EXPECT_EQ(orders->index(0, titles(w->recordGrids[0]).indexOf(QStringLiteral("传票号"))).data().toString(),
              QStringLiteral("KE-100002-1"));

    // 25 columns. Row 0 holds the titles, row 1 李四's kA row with his 33 in column 9, and row 2
    // stays empty.
    w->sPageCtrE->setCurrentIndex(6);  // 用水信息: titles, his row, one empty row
    EXPECT_EQ(w->sStrGrid_E1->columnCount(), 25);
    ASSERT_EQ(w->sStrGrid_E1->rowCount(), 3);
    EXPECT_EQ(w->sStrGrid_E1->item(0, 18)->text(), QStringLiteral("预存余额"));
    EXPECT_EQ(w->sStrGrid_E1->item(1, 9)->text(), QStringLiteral("33"));
    // 张三 has no row in kA, so only the title row and the empty row remain.
    w->sDBGridE->setCurrentIndex(w->sDBGridE->model()->index(0, 0));
    w->sDBGridECellClick();
    EXPECT_EQ(w->sStrGrid_E1->rowCount(), 2);  // in no plan
    // The one message left is the refusal from the search without a mode; selecting customers adds
    // none.
    EXPECT_EQ(messages().texts().size(), 1);
}

QUORVEL_DB_TEST(QueryWindow);

}  // namespace
