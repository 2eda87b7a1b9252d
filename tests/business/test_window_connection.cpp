/*
 * Drives the single new-connection panel of TFrm_BUSM and its printouts. Opening the panel needs a
 * live connection and writes a log row, and each step button first checks the applicant right. The
 * application step proposes the next order and customer numbers, refuses an order number that
 * names another customer, and moves on to the next number when another desk has taken the proposed
 * one. The survey's material grid adds rows, deletes the row the clerk last moved to and stores
 * the list in reverse; the payment step shows and sums that list before storing the advance. The
 * last tests load the work-order sheet, print through the preview to one PDF, and record the
 * page's drawing to check its fonts.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QRawFont>
#include <QTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTableWidget>

#include "meter_orders.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "ticket_printer.h"
#include "window_fixture.h"
#include "work_order_print.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// Helpers shared by the panel tests; fillSurvey sets every box the survey submit needs.
class ConnectionWindow : public BusinessWindowTest {
protected:
    // Asserts that the entry exists, so a missing list entry fails here instead of setting the
    // index to -1. The ASSERT only returns from this helper, not from the test.
    void choose(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    QString cell(QTableWidget* grid, int row, int column)
    {
        // An empty cell has no item, so it reads as an empty text instead of dereferencing null.
        return grid->item(row, column) ? grid->item(row, column)->text() : QString();
    }
    // The survey of KE-100001-1 on M1, ready for 提交缴费.
    void fillSurvey(TFrm_BUSM& w)
    {
        choose(w.sCmbBoxC21, QStringLiteral("KE-100001-1"));
        w.sCmbBoxC22->setEditText(QStringLiteral("M1"));
        w.sCmbBoxC23->setEditText(QStringLiteral("老王"));
        w.sEditC21->setText(QStringLiteral("B1"));
        w.sEditC22->setText(QStringLiteral("4"));
        w.sCmbBoxC24->setEditText(QStringLiteral("DN15"));
    }
};

TEST_P(ConnectionWindow, PanelNeedsConnectionAndLogsItsOpening)
{
    auto w = openWindow();
    EXPECT_EQ(w->OrderPrefix, QStringLiteral("KE"));
    // The connection is closed after the window opens, so opening the panel must refuse and keep
    // the panel hidden.
    conn().close();
    w->bsSkinButton4Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有和服务器连接!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_FALSE(w->sPanFrmC->isVisible());
}

TEST_P(ConnectionWindow, OpeningWritesTheLogRowAndStatus)
{
    addOrder("KE-100001-1", "100001", "集1");
    auto w = openWindow();
    w->bsSkinButton4Click();
    EXPECT_TRUE(w->sPanFrmC->isVisible());
    EXPECT_EQ(w->CurrentPanel, w->sPanFrmC);
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:业务新装"));
    EXPECT_EQ(count("V_系统日志", "操作='进入业务管理->业务新装系统' and 姓名='营业员'"), 1);
    EXPECT_EQ(w->listQuery()->rowCount(), 1);  // batch rows are listed too
}

TEST_P(ConnectionWindow, StepsNeedTheApplicantRight)
{
    // With this rights string, each of the five step buttons shows exactly one refusal, and none
    // of them opens the application panel.
    auto w = openWindow(QStringLiteral("011111111"));
    w->bsSkinButton4Click();
    for (auto step : {&TFrm_BUSM::bsSkinSpeedButton1Click, &TFrm_BUSM::bsSkinSpeedButton2Click,
                      &TFrm_BUSM::bsSkinSpeedButton3Click, &TFrm_BUSM::bsSkinSpeedButton4Click,
                      &TFrm_BUSM::bsSkinSpeedButton5Click}) {
        messages().clear();
        (w.get()->*step)();
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().text, QStringLiteral("你没有此操作权限!"));
    }
    EXPECT_FALSE(w->sPanFrmC1->isVisible());
}

TEST_P(ConnectionWindow, ApplicationProposesNumbersAndOffersThePrintout)
{
    sql(QStringLiteral("insert into B_用水性质 (用水性质) values ('居民')"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    w->bsSkinSpeedButton1Click();
    EXPECT_TRUE(w->sPanFrmC1->isVisible());
    // With no customers yet the proposal is 100001 and KE-100001-1, matching the numbering of a
    // count of 0.
    EXPECT_EQ(w->sEditC11->text(), QStringLiteral("2010-08-15"));
    EXPECT_EQ(w->sEditC12->text(), QStringLiteral("KE-100001-1"));
    EXPECT_EQ(w->sEditC13->text(), QStringLiteral("100001"));

    w->sButC12Click();
    // With the applicant boxes empty, saving is refused.
    EXPECT_EQ(messages().last().text, QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!"));
    w->sEditC14->setText(QStringLiteral("张三"));
    w->sEditC15->setText(QStringLiteral("一路1号"));
    w->sEditC16->setText(QStringLiteral("李四"));
    w->sEditC17->setText(QStringLiteral("555"));
    choose(w->sCmbBoxC11, QStringLiteral("居民"));
    choose(w->sCmbBoxC12, QStringLiteral("个人用水"));
    messages().clear();
    messages().answerNext(false);  // no printout
    w->sButC12Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你确实要打印报装勘察单?"));
    // The printout was declined, so no preview was opened.
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(w->sPanFrmC1->isVisible());
    EXPECT_EQ(orderText("KE-100001-1", "申请户主"), QStringLiteral("张三"));
    EXPECT_EQ(w->listQuery()->rowCount(), 1);

    // The second application is offered the next number; yes shows the printout.
    w->bsSkinSpeedButton1Click();
    // With one customer stored, the next proposal is 100002.
    EXPECT_EQ(w->sEditC13->text(), QStringLiteral("100002"));
    // A number box that names another customer than the customer box is refused.
    w->sEditC12->setText(QStringLiteral("KE-200000-1"));
    w->sEditC14->setText(QStringLiteral("王五"));
    w->sEditC15->setText(QStringLiteral("二路"));
    w->sEditC16->setText(QStringLiteral("王五"));
    w->sEditC17->setText(QStringLiteral("666"));
    choose(w->sCmbBoxC11, QStringLiteral("居民"));
    choose(w->sCmbBoxC12, QStringLiteral("集体用水"));
    messages().clear();
    w->sButC12Click();
    // The expected text is the one orderNoCustomerProblem gives for this mismatch. Nothing is
    // stored: the order count is still 1.
    EXPECT_EQ(messages().last().text, *orderNoCustomerProblem(QStringLiteral("KE-200000-1"), QStringLiteral("100002")));
    EXPECT_EQ(count("F_报装申请"), 1);
    w->sEditC12->setText(QStringLiteral("KE-100002-1"));
    w->sButC12Click();
    EXPECT_EQ(previews, 1);
    // The accepted printout leaves a non-empty PDF.
    EXPECT_GT(QFileInfo(lastPdf).size(), 0);
    EXPECT_EQ(orderText("KE-100002-1", "用户编号"), QStringLiteral("100002"));

    // Another desk stores an application while this one is open: the clerk is told the stored number.
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(w->sEditC12->text(), QStringLiteral("KE-100003-1"));
    EXPECT_EQ(quorvel::fields::boxLimit(w->sEditC14), 16);  // the column's size
    // Another desk stores KE-100003-1 after the proposal was made. Saving must take the next free
    // number, KE-100004-1, and say so in the first box, before the printout question.
    addOrder("KE-100003-1", "100003", "2");
    w->sEditC14->setText(QStringLiteral("赵六"));
    w->sEditC15->setText(QStringLiteral("三路"));
    w->sEditC16->setText(QStringLiteral("赵六"));
    w->sEditC17->setText(QStringLiteral("777"));
    choose(w->sCmbBoxC11, QStringLiteral("居民"));
    choose(w->sCmbBoxC12, QStringLiteral("个人用水"));
    messages().clear();
    messages().answerNext(false);
    w->sButC12Click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().messages[0].caption, QStringLiteral("QuorvelV2010"));
    EXPECT_EQ(messages().messages[0].text, QStringLiteral("该编号已被其他申请使用,本申请的传票号为:KE-100004-1"));
    EXPECT_EQ(orderText("KE-100004-1", "申请户主"), QStringLiteral("赵六"));
}

TEST_P(ConnectionWindow, SurveyMaterialGridAddsDeletesAndStoresInReverse)
{
    addOrder("KE-100001-1", "100001", "2");
    // Each material appears in the combo as material-spec/price, the form materialFromChoice
    // splits.
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2), ('阀门', 'DN15', 5), ('弯头', 'DN20', 1)"));
    sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1')"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    w->bsSkinSpeedButton2Click();
    EXPECT_EQ(w->sCmbBoxC21->count(), 1);
    EXPECT_EQ(w->sCmbBoxC27->itemText(0), QStringLiteral("水管-DN20/2"));
    // A fresh grid has only the title row and the empty entry row.
    EXPECT_EQ(w->sStringGridC21->rowCount(), 2);

    // No row selected: the question, then the refusal.
    messages().clear();
    w->sButC21Click();
    ASSERT_EQ(messages().messages.size(), 2u);
    EXPECT_EQ(messages().messages[0].text, QStringLiteral("数据删除不可回复,你确实要删除材料的信息吗?"));
    EXPECT_EQ(messages().last().text, QStringLiteral("选择你要删除的材料!"));

    // Each add inserts above the entry row, giving title + 3 materials + entry = 5 rows.
    for (const auto& [material, quantity] : {std::pair{"水管-DN20/2", "3"}, {"阀门-DN15/5", "1"}, {"弯头-DN20/1", "4"}}) {
        choose(w->sCmbBoxC27, QString::fromUtf8(material));
        w->sEditC24->setText(QString::fromUtf8(quantity));
        w->sButC22Click();
    }
    EXPECT_EQ(w->sStringGridC21->rowCount(), 5);
    // Row 1 amount: 2 × 3 = 6.
    EXPECT_EQ(cell(w->sStringGridC21, 1, 3), QStringLiteral("6"));
    // Row 3 is the third material added; deleting it leaves 4 rows.
    w->sStringGridC21SelectCell(3);  // 弯头
    w->sButC21Click();
    EXPECT_EQ(w->sStringGridC21->rowCount(), 4);
    // The empty entry row is not deleted.
    w->sStringGridC21SelectCell(3);
    w->sButC21Click();
    EXPECT_EQ(w->sStringGridC21->rowCount(), 4);

    fillSurvey(*w);
    // Accepting the printout makes the preview count 1.
    messages().answerNext(true);
    w->sButC24Click();
    // The list is stored in reverse, so the second row added, 阀门, comes first; the deleted 弯头 is
    // absent.
    EXPECT_EQ(orderText("KE-100001-1", "材料清单"), QStringLiteral("阀门-DN15(5*1=5)#水管-DN20(2*3=6)#"));
    // The survey submit moves the order to state 3.
    EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("3"));
    EXPECT_EQ(previews, 1);
}

// A survey opened again starts with no material chosen: the row chosen before names another material now,
// and "删除所选" says so instead of deleting it.
TEST_P(ConnectionWindow, ReopenedSurveyForgetsTheChosenMaterial)
{
    addOrder("KE-100001-1", "100001", "2");
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2), ('阀门', 'DN15', 5), ('弯头', 'DN20', 1)"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    // The first pass selects row 2 and closes the panel. The second pass reopens it and adds the
    // same three materials, so row 2 holds 阀门 again.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        w->bsSkinSpeedButton2Click();
        for (const char* material : {"水管-DN20/2", "阀门-DN15/5", "弯头-DN20/1"}) {
            choose(w->sCmbBoxC27, QString::fromUtf8(material));
            w->sEditC24->setText(QStringLiteral("1"));
            w->sButC22Click();
        }
        if (open == 0) {
            clickCell(w->sStringGridC21, 2, 0);
            w->closeSubPanel();
        }
    }
    // Reopening resets the chosen row to 0, so deletion is refused and all five rows remain.
    EXPECT_EQ(w->SelectedMaterialRow, 0);
    messages().clear();
    messages().answerNext(true);
    w->sButC21Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("选择你要删除的材料!"));
    EXPECT_EQ(w->sStringGridC21->rowCount(), 5);
    EXPECT_EQ(cell(w->sStringGridC21, 2, 0), QStringLiteral("阀门-DN15"));
}

// "删除所选" deletes the row the clerk last moved to, by a click or by the keys; the title row and the empty
// entry row are no material. What the survey stores is what the grid then shows.
TEST_P(ConnectionWindow, SurveyMaterialGridDeletesTheRowMovedTo)
{
    addOrder("KE-100001-1", "100001", "2");
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2), ('阀门', 'DN15', 5), ('弯头', 'DN20', 1)"));
    sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1')"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    // Each case gives the row clicked, the keys pressed after it, the materials left and the
    // expected refusal. For example, clicking row 3 and pressing Up twice lands on row 1, so 水管 is
    // deleted. Clicking row 1 and pressing Down three times lands on the entry row, which is asked
    // about but not deleted. Pressing Up twice from row 2 reaches the title row, which is refused.
    // Clicking row 1 and pressing Down once deletes 阀门.
    const struct {
        int clicked;
        std::vector<Qt::Key> keys;
        const char* left;  // the materials the grid holds afterwards
        const char* refusal;
    } cases[] = {
        {3, {Qt::Key_Up, Qt::Key_Up}, "阀门-DN15|弯头-DN20", ""},
        {1, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, "水管-DN20|阀门-DN15|弯头-DN20", ""},  // the entry row
        {2, {Qt::Key_Up, Qt::Key_Up}, "水管-DN20|阀门-DN15|弯头-DN20", "选择你要删除的材料!"},  // the titles
        {1, {Qt::Key_Down}, "水管-DN20|弯头-DN20", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        // Each case reopens the survey and adds the three materials again, so every case starts
        // from the same grid.
        w->bsSkinSpeedButton2Click();
        for (const auto& [material, quantity] : {std::pair{"水管-DN20/2", "3"}, {"阀门-DN15/5", "1"}, {"弯头-DN20/1", "4"}}) {
            choose(w->sCmbBoxC27, QString::fromUtf8(material));
            w->sEditC24->setText(QString::fromUtf8(quantity));
            w->sButC22Click();
        }
        QTableWidget* grid = w->sStringGridC21;
        clickCell(grid, c.clicked, 0);
        ASSERT_EQ(grid->currentRow(), c.clicked);
        pressKeys(grid, c.keys);
        messages().clear();
        messages().answerNext(true);
        w->sButC21Click();
        // An empty refusal means the last box must be the confirmation question itself.
        EXPECT_EQ(messages().last().text.toStdString(), *c.refusal ? c.refusal : "数据删除不可回复,你确实要删除材料的信息吗?");
        QStringList left;
        // Only rows 1 to count-2 are read, skipping the title row and the entry row.
        for (int r = 1; r < grid->rowCount() - 1; ++r)
            left << cell(grid, r, 0);
        EXPECT_EQ(left.join(QLatin1Char('|')).toStdString(), c.left);
    }

    fillSurvey(*w);
    messages().answerNext(false);
    w->sButC24Click();
    // The grid after the last case holds 水管 and 弯头, stored reversed.
    EXPECT_EQ(orderText("KE-100001-1", "材料清单"), QStringLiteral("弯头-DN20(1*4=4)#水管-DN20(2*3=6)#"));
}

TEST_P(ConnectionWindow, PaymentShowsTheStoredMaterialsAndSumsThem)
{
    addOrder("KE-100001-1", "100001", "3");
    // Seeds a stored list whose amounts sum to 11, and an opening fee of 100.
    sql(QStringLiteral("update F_报装申请 set 材料清单='B(5*1=5)#A(2*3=6)#'"));
    sql(QStringLiteral("update T_开户费用 set 开户费用=100"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    w->bsSkinSpeedButton3Click();
    EXPECT_EQ(w->sEditC31->text(), QStringLiteral("100"));
    // Short, the fees alone with the material grid hidden below them; open, the grid too. Either at the
    // given height or taller where the desktop's font needs it.
    const auto isShort = [&] { return !w->sStringGridC31->isVisibleTo(w->sPanFrmC3) && w->sPanFrmC3->height() >= 121; };
    const auto isOpen = [&] { return w->sStringGridC31->isVisibleTo(w->sPanFrmC3) && w->sPanFrmC3->height() >= 249; };
    EXPECT_TRUE(isShort());
    w->sButC34Click();
    // The material details need an order chosen first.
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有确认传票号,请选择传票号!"));
    choose(w->sCmbBoxC31, QStringLiteral("KE-100001-1"));
    w->sButC34Click();
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(cell(w->sStringGridC31, 1, 0), QStringLiteral("B"));
    EXPECT_EQ(cell(w->sStringGridC31, 2, 0), QStringLiteral("A"));
    w->sButC37Click();
    // Summing the shown amounts gives 5 + 6 = 11.
    EXPECT_EQ(w->sEditC32->text(), QStringLiteral("11"));
    w->sButC36Click();
    EXPECT_TRUE(isShort());

    // An empty advance asks first; no stops.
    w->sEditC33->setText(QStringLiteral("0"));
    messages().clear();
    messages().answerNext(false);
    w->sButC32Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("该户没有预交水费"));
    EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("3"));
    w->sEditC34->setText(QStringLiteral("200"));
    messages().answerNext(false);  // no printout
    w->sButC32Click();
    EXPECT_EQ(orderText("KE-100001-1", "传票状态"), QStringLiteral("4"));
    // 89 matches 200 paid, less the 100 opening fee and the 11 of materials.
    EXPECT_EQ(Decimal::fromVariant(scalar("select 预存金额 from E_预存水费")).toString(), QStringLiteral("89"));
}

TEST_P(ConnectionWindow, WorkOrderSheetPrintsTheSectionsOfTheStage)
{
    addOrder("KE-100001-1", "100001", "2");
    // Two rows carry the same order number. Without an id the sheet takes the first row; given
    // max(id), it takes the second.
    addOrder("KE-100001-1", "999999", "2");
    const WorkOrderSheet first = loadWorkOrderSheet(conn(), QStringLiteral("一水厂"), QStringLiteral("KE-100001-1"),
                                                    QStringLiteral("新装勘察"), false, false, false);
    // The title starts with the plant name that was passed in.
    EXPECT_EQ(first.title, QStringLiteral("一水厂客户新装、增容业务受理单"));
    const QStringList texts = workOrderTexts(first);
    EXPECT_TRUE(texts.contains(QStringLiteral("用户编号 =100001")));  // the first row
    EXPECT_TRUE(texts.contains(QStringLiteral("【新装勘察】")));
    // At 新装勘察 with all three flags false, the payment and construction sections are left out; with
    // every flag true, the archive section and the evaluation are printed.
    EXPECT_FALSE(texts.contains(QStringLiteral("【缴费信息】")));
    EXPECT_FALSE(texts.contains(QStringLiteral("【施工信息】")));
    const WorkOrderSheet chosen =
        loadWorkOrderSheet(conn(), QString(), QStringLiteral("KE-100001-1"), QStringLiteral("新装勘察"), false, false,
                           false, scalar("select max(id) from F_报装申请"));
    EXPECT_TRUE(workOrderTexts(chosen).contains(QStringLiteral("用户编号 =999999")));  // the row chosen
    const WorkOrderSheet all = loadWorkOrderSheet(conn(), QString(), QStringLiteral("KE-100001-1"),
                                                  QStringLiteral("检验归档"), true, true, true);
    EXPECT_TRUE(workOrderTexts(all).contains(QStringLiteral("【检验归档】")));
    EXPECT_TRUE(workOrderTexts(all).contains(QStringLiteral("用户评价=")));
    // An unknown order still prints the labels, with empty values.
    const WorkOrderSheet none = loadWorkOrderSheet(conn(), QString(), QStringLiteral("KE-X"), QString(), false, false, false);
    EXPECT_TRUE(workOrderTexts(none).contains(QStringLiteral("用户编号 =")));
    EXPECT_LE(workOrderDetailBottom(), 15.6 + 133.35);
    EXPECT_GT(workOrderDetailBottom(), 15.6 + 120);  // the band is used, not shrunk away
}

// "打印" in the preview writes the page to one PDF file at once, nothing asked in between (Qt's print dialog
// asked whether to overwrite the empty file that opening the preview had made); a preview closed unprinted
// leaves no file.
TEST_P(ConnectionWindow, PreviewPrintsInOneStepToOneFile)
{
    addOrder("KE-100001-1", "100001", "2");
    auto w = openWindow();
    // Uses the program's own preview and a chooser that always targets a new PDF. The previous
    // chooser is kept so it can be restored at the end.
    TFrm_BUSM::previewRunner() = programPreview();
    const invoice::PrintTargetChooser chooser = invoice::setPrintTargetChooser(
        [](const QString& job) { return invoice::PrintTarget{QString(), invoice::newPdfPath(job)}; });
    const auto pdfs = [] { return QDir(invoice::printsFolder()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files); };
    for (const bool print : {true, false}) {
        SCOPED_TRACE(print ? "printed" : "closed");
        // The folder is emptied before each round, so the count after it is that round's alone.
        for (const QFileInfo& f : pdfs())
            QFile::remove(f.absoluteFilePath());
        QStringList others;  // any other window on the way
        int filesWhilePreviewed = -1;
        QTimer act;
        // Polls the active modal window every 50 ms. Any other modal is recorded and closed, so an
        // unexpected dialog fails the test instead of hanging it. On the preview, the timer counts
        // the files, then either rejects the preview or triggers its Print action, found by its
        // translated text.
        QObject::connect(&act, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            if (!preview) {
                others << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
                return;
            }
            // Opening the preview alone must not have created a file yet.
            filesWhilePreviewed = static_cast<int>(pdfs().size());
            if (!print) {
                preview->reject();
                return;
            }
            for (QAction* a : preview->findChildren<QAction*>())
                if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) {
                    a->trigger();
                    return;
                }
        });
        act.start(50);
        messages().clear();
        messages().answerNext(true);  // "你确实要打印报装勘察单?"
        // Blocks inside the modal preview until the timer acts on it.
        w->PrintConnectionWorkOrder(QStringLiteral("KE-100001-1"), QStringLiteral("新装勘察"), false, false, false);
        act.stop();
        EXPECT_TRUE(others.isEmpty()) << others.join(u',').toStdString();
        EXPECT_EQ(filesWhilePreviewed, 0);
        const QFileInfoList files = pdfs();
        // Printing leaves one file; closing the preview unprinted leaves none.
        ASSERT_EQ(files.size(), print ? 1 : 0);
        if (print) {
            EXPECT_GT(files[0].size(), 1000);
            // The notice names the written file by its absolute path.
            EXPECT_EQ(messages().last().text, invoice::pdfNotice(files[0].absoluteFilePath()));
        }
    }
    // Restores the chooser so that later tests print as before.
    invoice::setPrintTargetChooser(chooser);
}

// Every text of the page in the face that shows its Chinese, and set at its printed size on the device:
// the digits took another face, and a 4-pixel font magnified by the painter came out over-bold and smeared
// in the preview.
TEST(WorkOrderPage, TextInOneFaceAtItsPrintedSize)
{
    // A paint engine that keeps each drawn text with its font and the painter's world transform,
    // and ignores all other drawing.
    struct Recorder : QPaintEngine {
        Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            texts.push_back({item.text(), item.font(), painter()->worldTransform()});
        }
        Type type() const override { return QPaintEngine::User; }
        struct Text {
            QString text;
            QFont font;
            QTransform transform;
        };
        std::vector<Text> texts;
    };
    // A 1200 dpi page of 8976 × 13086 dots, which is 190 × 277 mm. The engine is mutable because
    // paintEngine is const.
    struct Page : QPaintDevice {
        QPaintEngine* paintEngine() const override { return &engine; }
        int metric(PaintDeviceMetric m) const override
        {
            switch (m) {
            case PdmWidth: return 8976;
            case PdmHeight: return 13086;
            case PdmWidthMM: return 190;
            case PdmHeightMM: return 277;
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1200;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return 0;
            }
        }
        mutable Recorder engine;
    };
    WorkOrderSheet sheet;
    sheet.title = QStringLiteral("一水厂客户新装、增容业务受理单");
    sheet.orderNo = QStringLiteral("KE-100001-1");
    sheet.stage = QStringLiteral("新装勘察");
    sheet.values.insert(QStringLiteral("用户编号"), QStringLiteral("100001"));
    Page page;
    // 1200 / 25.4 ≈ 47.24 dots per millimetre.
    const double dotsPerMm = 1200 / 25.4;
    {
        QPainter painter(&page);
        paintWorkOrder(painter, dotsPerMm, sheet);
    }
    ASSERT_FALSE(page.engine.texts.empty());
    for (const Recorder::Text& t : page.engine.texts) {
        SCOPED_TRACE(t.text.toStdString());
        // Every text must use the face that the Simplified Chinese writing system resolves to, so
        // digits and Chinese share one face.
        EXPECT_EQ(t.font.family(), QRawFont::fromFont(t.font, QFontDatabase::SimplifiedChinese).familyName());
        // An identity transform means the size was set on the font, not produced by the painter
        // scaling the text.
        EXPECT_TRUE(t.transform.isIdentity());
        const double mm = t.text == sheet.title ? 6 : 4;
        // The title is 6 mm, so qRound(6 × 47.24) = 283 dots; every other text is 4 mm, so 189
        // dots.
        EXPECT_EQ(t.font.pixelSize(), qRound(mm * dotsPerMm));
    }
}

}  // namespace

QUORVEL_DB_TEST(ConnectionWindow);
