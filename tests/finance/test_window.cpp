/*
 * Drives the finance window through its settlement, reading-correction, export and prepayment
 * panels against a seeded test database, and checks the message boxes, status text, list rows and
 * stored values that each action leaves. The fixture seeds two customers under master meter M1.
 * Each test opens a window for a freshly inserted employee through openWindow, and most start from
 * onMasterMeter, which puts that window on the settlement panel with the plan and M1 chosen.
 * Exported workbooks are read back by sheetRows, which pulls the sheet XML out with the system
 * unzip tool. TearDown resets the global save-file chooser that the export tests replace.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "finance_fixture.h"
#include "fncm_window.h"
#include "grid_export.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The rows of the first sheet of a workbook, read back with unzip.
QList<QStringList> sheetRows(const QString& path)
{
    // Runs `unzip -p`, which prints one archive member to standard output, and returns those bytes
    // after waiting up to 30 seconds; if the member is absent or unzip cannot run, the bytes are
    // empty.
    auto entry = [&](const char* name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QString::fromLatin1(name)});
        unzip.waitForFinished(30000);
        return unzip.readAllStandardOutput();
    };
    // Each `si` element's whole text is read, nested runs included, and appended in document
    // order, so a position in shared equals the shared-string index that a cell's value refers to.
    QStringList shared;
    QXmlStreamReader strings(entry("xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared << strings.readElementText(QXmlStreamReader::IncludeChildElements);
    QMap<int, QStringList> rows;
    QXmlStreamReader sheet(entry("xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        // Only cell (`c`) start elements matter; rows, the sheet header and everything else are
        // skipped.
        if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != u"c")
            continue;
        const QString ref = sheet.attributes().value("r").toString();
        // The cell's text, child elements included, is read as an index into shared; text that is
        // not a number reads as 0.
        const int index = sheet.readElementText(QXmlStreamReader::IncludeChildElements).toInt();
        // Skips the column letters of the reference: for "B12" the loop stops at 1, and mid(1)
        // gives "12", the row number.
        qsizetype digits = 0;
        while (digits < ref.size() && !ref.at(digits).isDigit())
            ++digits;
        // An index outside shared still appends an empty string, so later cells keep their column
        // positions within the row.
        rows[ref.mid(digits).toInt()] << (index < shared.size() ? shared[index] : QString());
    }
    // QMap keeps its keys sorted, so rows come back in ascending row number even if the XML lists
    // them out of order; missing row numbers simply close up.
    return rows.values();
}

QStringList firstRow(const QString& path)
{
    // value(0) gives an empty list when the sheet has no rows, so a failed export compares as
    // empty instead of crashing.
    return sheetRows(path).value(0);
}

class FinanceWindow : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        // If the base setup failed fatally there is no database to seed, so the rows are not
        // added.
        if (HasFatalFailure())
            return;
        // Both customers are by volume with a metered item of 40.00, under M1 in groups 1 and 2;
        // the settlement test traces the first one's amount.
        Items items;
        items.metered = QStringLiteral("40.00");
        addRow(QStringLiteral("100001"), QStringLiteral("M1"), 1, kByVolume, items);
        addRow(QStringLiteral("100002"), QStringLiteral("M1"), 2, kByVolume, items);
    }
    void TearDown() override
    {
        // The chooser is process-wide, and the export tests' lambdas capture locals by reference;
        // clearing it keeps a later test from calling into a finished one.
        finance::setSaveFileChooser({});
        FinanceTest::TearDown();
    }

    // Rights in the frame's order: 申请人员 … 系统管理.
    std::unique_ptr<TFrm_FNCM> openWindow(int financeRight = 1, int applicantRight = 1)
    {
        // Each call inserts a new employee: "001", "002" and so on, so a test that opens two
        // windows gets two rows with different rights.
        const QString number = QStringLiteral("00%1").arg(++employees_);
        // Only the applicant and finance-query rights are supplied; the other right columns are
        // left out of the insert.
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 申请人员, 财务查询) values (?, ?, ?, ?, ?)"),
            {number, QStringLiteral("会计"), QStringLiteral("pw"), applicantRight, financeRight});
        auto window = std::make_unique<TFrm_FNCM>();
        // The connection, employee number and area are attached before show, because showing the
        // frame is what reads the employee row.
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        // Fixes the window's date to the fixture's kToday for the date-dependent work that
        // follows.
        window->Today = kToday;
        return window;
    }

    // The settlement panel with the plan and M1 chosen.
    std::unique_ptr<TFrm_FNCM> onMasterMeter()
    {
        auto w = openWindow();
        // Opens the settlement panel; the plan is then chosen by its text, and the first master
        // meter by index, which the first test shows is M1.
        w->bsSkinButton6Click();
        w->sCmbBoxA1->setCurrentIndex(w->sCmbBoxA1->findText(kPlan));
        w->sCmbBoxA2->setCurrentIndex(0);
        return w;
    }

private:
    int employees_ = 0;
};

TEST_P(FinanceWindow, SettlementPanelOpensChoosesAndSettles)
{
    auto w = onMasterMeter();
    // On failure, the recorded texts are joined with '|' into the failure message.
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(w->sPanFrmA->isVisible());
    EXPECT_EQ(w->sPanFrmA->title(), QStringLiteral("水费结算报表"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:用户水费结算"));
    EXPECT_EQ(scalar(QStringLiteral("select 操作 from V_系统日志")).toString(), QStringLiteral("进入水费报表系统"));
    EXPECT_EQ(w->sCmbBoxA2->count(), 2);
    EXPECT_EQ(w->sCmbBoxA2->currentText(), QStringLiteral("M1"));
    // Both seeded customers of M1 are listed.
    EXPECT_EQ(w->listQuery()->rowCount(), 2);

    // Settles M1. Exactly one box is expected, and it carries no icon.
    w->bsSkinSpeedButton1Click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划的总表[M1]下的用户水费成功结算，该总表可以出票!"));
    EXPECT_EQ(messages().last().icon, MsgIcon::None);
    EXPECT_EQ(w->sCmbBoxA1->toolTip(), QStringLiteral("M1&"));
    EXPECT_EQ(money("100001", "开票金额", 0), "42");  // 40 + 2.28
    // The column is looked up by name, so the check does not depend on the list's column order.
    const int state = w->listQuery()->record().indexOf(QStringLiteral("票据状态"));
    EXPECT_EQ(w->listQuery()->data(w->listQuery()->index(0, state)).toString(), QStringLiteral("未分配"));

    // Settling the same meter a second time is refused with a prompt instead of settling again.
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划下的总表[M1]已经结算成功，不可再进行结算!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示!"));

    // The check button now reports that M1 is settled and ready for invoicing.
    w->bsSkinSpeedButton2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划的总表[M1]数据已经结算，可以开票!"));
}

TEST_P(FinanceWindow, RefusalsOfThePanel)
{
    // financeRight 0: this employee lacks the finance-query right, so opening the panel is refused
    // with an information box and the panel stays hidden.
    auto w = openWindow(0);
    w->bsSkinButton6Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有该功能的操作权限!"));
    EXPECT_EQ(messages().last().icon, MsgIcon::Information);
    EXPECT_FALSE(w->sPanFrmA->isVisible());

    // With the connection closed, the same click reports the missing login instead, even for this
    // employee without the right.
    w->disconnectClick();
    w->bsSkinButton6Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有登陆，请先登陆！"));
}

TEST_P(FinanceWindow, CheckListsTheUnreadCustomers)
{
    // Clearing 100002's current reading leaves M1 with an unread customer.
    sql(QStringLiteral("update %1 set 本期示数 = null where 用户编号 = '100002'").arg(kTable));
    auto w = onMasterMeter();
    w->bsSkinSpeedButton2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划的总表[M1]下还有一些用户还没有输入水表示数!"));
    // The check narrows the list to the one customer with no reading.
    EXPECT_EQ(w->listQuery()->rowCount(), 1);
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划的总表[M1]下还有一些用户还没有输入水表示数!"));
    // Settling is refused with the same text and leaves no lock behind.
    EXPECT_TRUE(lockList().isEmpty());
}

TEST_P(FinanceWindow, CorrectsAReadingFromTheList)
{
    auto w = onMasterMeter();
    // The opening list has no customer number: a double-click then does nothing.
    w->bsSkinButton6Click();
    w->sDBGrid1DblClick();
    EXPECT_FALSE(w->sPanFrm_A1->isVisible());

    // Choosing the plan and meter again reloads the settlement list, whose rows carry customer
    // numbers; row 1 is 100002.
    w->sCmbBoxA1->setCurrentIndex(w->sCmbBoxA1->findText(kPlan));
    w->sCmbBoxA2->setCurrentIndex(0);
    w->sDBGrid1->setCurrentIndex(w->listQuery()->index(1, 0));
    w->sDBGrid1DblClick();
    ASSERT_TRUE(w->sPanFrm_A1->isVisible());
    EXPECT_EQ(w->sPanFrm_A1->title(), QStringLiteral("抄表数据修改"));
    EXPECT_EQ(w->sEdit_A11->text(), QStringLiteral("100002"));
    EXPECT_EQ(w->sEdit_A12->text(), QStringLiteral("户100002"));
    // 135 is the reading the fixture seeded for this customer.
    EXPECT_EQ(w->sEdit_A13->text(), QStringLiteral("135"));

    // The panel follows a drag with the left button, not with the right.
    const QPoint before = w->sPanFrm_A1->pos();
    // Press at (10,10), then move to (30,15) with the left button held: the panel should shift by
    // the difference, (20,5).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 15), QPointF(30, 15), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w->sPanFrm_A1, &press);
    QApplication::sendEvent(w->sPanFrm_A1, &move);
    EXPECT_EQ(w->sPanFrm_A1->pos(), before + QPoint(20, 5));
    // A move with only the right button held must leave the panel where the left drag put it.
    QMouseEvent rightMove(QEvent::MouseMove, QPointF(50, 50), QPointF(50, 50), Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(w->sPanFrm_A1, &rightMove);
    EXPECT_EQ(w->sPanFrm_A1->pos(), before + QPoint(20, 5));

    // With the new-reading box empty the save is refused and the dialog stays open.
    w->bsSkinButton15Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请你输入用户的需要修改的新示数!"));
    EXPECT_TRUE(w->sPanFrm_A1->isVisible());
    // Below the previous reading: the rollover question; "否" empties the box and writes nothing.
    sql(QStringLiteral("update %1 set 上期示数 = 138 where 用户编号 = '100002'").arg(kTable));
    w->sEdit_A14->setText(QStringLiteral("100"));
    // The next yes/no question is answered No.
    messages().answerNext(false);
    w->bsSkinButton15Click();
    EXPECT_EQ(messages().last().caption, QStringLiteral("水表示数提示"));
    EXPECT_EQ(messages().last().buttons, MsgButtons::YesNoDefaultNo);
    EXPECT_TRUE(w->sEdit_A14->text().isEmpty());
    EXPECT_TRUE(w->sPanFrm_A1->isVisible());
    EXPECT_EQ(money("100002", "本期示数", 0), "135");
    // 140 is above the previous 138, so no question is asked: the reading is saved, the customer
    // is settled again, and the dialog closes.
    w->sEdit_A14->setText(QStringLiteral("140"));
    w->bsSkinButton15Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划的下的用户[100002]水费成功结算，该总表可以出票!"));
    EXPECT_FALSE(w->sPanFrm_A1->isVisible());
    EXPECT_EQ(money("100002", "本期示数", 0), "140");
    EXPECT_EQ(text("100002", "票据状态"), QStringLiteral("未分配"));
}

TEST_P(FinanceWindow, TheCorrectionDialogShowsAndCorrectsTheChosenMeter)
{
    // 100002 has a second meter B2, read 150, listed after its first.
    Items items;
    items.metered = QStringLiteral("40.00");
    // Adds a third group for 100002 with its own reading of 150.
    addRow(QStringLiteral("100002"), QStringLiteral("M1"), 3, kByVolume, items, 150);
    // Only group 3 gets meter B2; the first meter's number stays null, so the reading lambda
    // matches it through coalesce with ''.
    sql(QStringLiteral("update %1 set 水表编号 = 'B2' where 本组序号 = 3").arg(kTable));
    const auto reading = [&](const QString& meter) {
        return scalar(QStringLiteral("select 本期示数 from %1 where 用户编号 = '100002' and coalesce(水表编号, '') = ?")
                          .arg(kTable),
                      {meter})
            .toString();
    };
    auto w = onMasterMeter();
    // Row 2 is the B2 row, listed after 100002's first meter.
    w->sDBGrid1->setCurrentIndex(w->listQuery()->index(2, 0));
    w->sDBGrid1DblClick();
    ASSERT_TRUE(w->sPanFrm_A1->isVisible());
    EXPECT_EQ(w->sEdit_A11->text(), QStringLiteral("100002"));
    EXPECT_EQ(w->sEdit_A13->text(), QStringLiteral("150"));
    // Leaving the number box unchanged keeps the row clicked.
    w->sEdit_A11Exit();
    EXPECT_EQ(w->sEdit_A13->text(), QStringLiteral("150"));
    w->sEdit_A14->setText(QStringLiteral("160"));
    w->bsSkinButton15Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划的下的用户[100002]水费成功结算，该总表可以出票!"));
    EXPECT_EQ(reading(QStringLiteral("B2")), QStringLiteral("160"));
    EXPECT_EQ(reading(QStringLiteral("")), QStringLiteral("135"));
    // Only the B2 row was settled again; the first meter's ticket state is still null.
    EXPECT_TRUE(scalar(QStringLiteral("select 票据状态 from %1 where 用户编号 = '100002' and 水表编号 is null").arg(kTable))
                    .isNull());

    // A number typed into the empty dialog shows the customer's first meter by number, and corrects it.
    w->bsSkinSpeedButton12Click();
    w->sEdit_A11->setText(QStringLiteral("100002"));
    // Leaving the box looks the typed number up and shows the first meter's reading, 135.
    w->sEdit_A11Exit();
    EXPECT_EQ(w->sEdit_A13->text(), QStringLiteral("135"));
    w->sEdit_A14->setText(QStringLiteral("136"));
    w->bsSkinButton15Click();
    EXPECT_EQ(reading(QStringLiteral("")), QStringLiteral("136"));
    EXPECT_EQ(reading(QStringLiteral("B2")), QStringLiteral("160"));
}

TEST_P(FinanceWindow, ExportsTheSettlementListWithTrimmedTitles)
{
    // Gives L_水费结算 one row, M1, which the trimmed-title export below selects.
    sql(QStringLiteral("insert into L_水费结算 (总表名称) values ('M1')"));
    auto w = onMasterMeter();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The chosen name has no extension; the export adds ".xlsx", which is why the read-back below
    // appends it.
    const QString chosen = dir.filePath(QStringLiteral("结算"));
    int asked = 0;
    // Counts the calls, so the test can check that the export asks for a file exactly once.
    finance::setSaveFileChooser([&](QWidget*) {
        ++asked;
        return chosen;
    });
    w->bsSkinSpeedButton3Click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages().last().caption, QStringLiteral("导出提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("你已经成功导出列表中的数据!"));
    EXPECT_EQ(messages().last().icon, MsgIcon::None);
    const QStringList titles = firstRow(chosen + QStringLiteral(".xlsx"));
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles.mid(0, 4), (QStringList{"用户编号", "水表编号", "用户姓名", "所属总表"}));
    EXPECT_EQ(w->sDBGrid1->currentIndex().row(), 1);  // left on the last record

    // Titles are trimmed; the file cannot be written: the warning.
    auto* model = new QSqlQueryModel(w.get());
    // The alias has a space on each side; the exported header must come out as "总表".
    conn().setModelQuery(model, QStringLiteral("select 总表名称 as \" 总表 \" from L_水费结算"));
    QTableView grid;
    grid.setModel(model);
    finance::ExportGridToExcel(&grid, dir.filePath(QStringLiteral("t.xlsx")));
    EXPECT_EQ(firstRow(dir.filePath(QStringLiteral("t.xlsx"))), QStringList{"总表"});
    // The missing directory makes the write fail, which must produce the warning box and no
    // exception.
    finance::ExportGridToExcel(&grid, dir.filePath(QStringLiteral("missing/t.xlsx")));
    EXPECT_EQ(messages().last().caption, QStringLiteral("警告"));
    EXPECT_EQ(messages().last().text, QStringLiteral("系统发生不可预料的错误，请你检查excel的格式是否正确！"));
    EXPECT_EQ(messages().last().icon, MsgIcon::None);

    // Cancelling the dialog does nothing.
    messages().clear();
    // An empty path stands for a cancelled dialog: no file is written and no box is shown.
    finance::setSaveFileChooser([](QWidget*) { return QString(); });
    w->bsSkinSpeedButton3Click();
    EXPECT_TRUE(messages().empty());
}

TEST_P(FinanceWindow, PrepaymentPanelTopsUp)
{
    // One customer, 张一, exists in both tables that the prepayment search reads.
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100001', '张一')"));
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 总表名称, 本组序号) values ('100001', 'M1', 1)"));
    auto w = openWindow();
    w->bsSkinButton11Click();
    EXPECT_TRUE(w->sPanFrmG->isVisible());
    EXPECT_EQ(w->sPanFrmG->title(), QStringLiteral("[用户预存水费]"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:用户预存水费模块"));
    // The panel opens with an empty list, so the top-up button has no customer to act on.
    EXPECT_EQ(w->listQuery()->rowCount(), 0);
    // With no row there is no customer: nothing happens.
    w->sBut_G2Click();
    EXPECT_FALSE(w->sPanFrm_GB->isVisible());

    w->sBut_G1Click();
    ASSERT_TRUE(w->sPanFrm_GA->isVisible());
    // Searches by the 户主姓名 field for 张一; the search dialog closes and the list holds that
    // customer.
    w->sCmbBox_GA1->setEditText(QStringLiteral("户主姓名"));
    w->sEdit_GA1->setText(QStringLiteral("张一"));
    w->sBut_GA1Click();
    EXPECT_FALSE(w->sPanFrm_GA->isVisible());
    ASSERT_EQ(w->listQuery()->rowCount(), 1);

    // Double-clicking the row opens the top-up dialog filled with that customer's number and name.
    w->sDBGrid_GDblClick();
    ASSERT_TRUE(w->sPanFrm_GB->isVisible());
    EXPECT_EQ(w->sEdit_GB1->text(), QStringLiteral("100001"));
    EXPECT_EQ(w->sEdit_GB2->text(), QStringLiteral("张一"));
    // A negative amount is refused; the dialog stays and nothing is booked.
    w->sEdit_GB4->setText(QStringLiteral("-5"));
    w->sBut_GB1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("预存金额不能小于0！"));
    EXPECT_TRUE(w->sPanFrm_GB->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存日志")).toInt(), 0);
    messages().clear();
    w->sEdit_GB4->setText(QStringLiteral("50"));
    w->sBut_GB1Click();
    EXPECT_FALSE(w->sPanFrm_GB->isVisible());
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    // The stored amount is read as a Decimal and compared at two places, so 50 shows as "50.00".
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select 预存金额 from E_预存水费")), 2).toString(2), "50.00");
    EXPECT_EQ(scalar(QStringLiteral("select 经办人员 from E_预存日志")).toString(), QStringLiteral("会计"));
    // After the top-up the list is still one row.
    EXPECT_EQ(w->listQuery()->rowCount(), 1);

    // A second window for an employee without the applicant right: the top-up is refused with a
    // box and no dialog opens.
    auto clerk = openWindow(1, 0);
    clerk->bsSkinButton11Click();
    clerk->sBut_G2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有权限进行此操作!"));
    EXPECT_FALSE(clerk->sPanFrm_GB->isVisible());
}

// A master meter's list longer than a page: the check reads its first page only, and the export still
// writes every row.
TEST_P(FinanceWindow, ListsLongerThanAPage)
{
    // Adds 100003 to 100007; odd i gets no reading and even i gets 135, so 100003, 100005 and
    // 100007 are unread.
    for (int i = 3; i <= 7; ++i)
        addRow(QStringLiteral("10000%1").arg(i), QStringLiteral("M1"), i, kByVolume, Items(), i % 2 ? QVariant() : QVariant(135));
    auto w = onMasterMeter();
    // Pages of two rows, with at most two pages kept at a time, so seven rows span four pages.
    w->listQuery()->setPageSize(2);
    w->listQuery()->setWindowPages(2);
    w->bsSkinSpeedButton2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("本期计划的总表[M1]下还有一些用户还没有输入水表示数!"));
    // The check stops at its first page: two rows read, one page fetched.
    EXPECT_EQ(w->listQuery()->rowCount(), 2);
    EXPECT_EQ(w->listQuery()->pagesRead(), 1);

    // Clearing and re-choosing the meter reloads the list from the start, so the export begins
    // with a fresh list.
    w->sCmbBoxA2->setCurrentIndex(-1);
    w->sCmbBoxA2->setCurrentIndex(0);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("list.xlsx"));
    finance::setSaveFileChooser([&](QWidget*) { return chosen; });
    w->bsSkinSpeedButton3Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你已经成功导出列表中的数据!"));
    QStringList customers;
    for (const QStringList& row : sheetRows(chosen))
        customers << row.value(0);
    // The header plus all seven customers, in order, though the list pages two rows at a time.
    EXPECT_EQ(customers, (QStringList{"用户编号", "100001", "100002", "100003", "100004", "100005", "100006", "100007"}));
    // The grid is left on row 6, the last of the seven records.
    EXPECT_EQ(w->sDBGrid1->currentIndex().row(), 6);
}

QUORVEL_DB_TEST(FinanceWindow);

}  // namespace
