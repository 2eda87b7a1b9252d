/*
 * Drives the invoice window the way a clerk would. Each test opens a window for a freshly inserted
 * employee with chosen rights, then presses its handlers, fills its boxes or sends it key events.
 * The tests check panels, grids, stored rows, printed PDFs and the messages recorded by the
 * fixture. The tests cover right and login checks, stock intake, paged stock and settlement lists,
 * the layout designer and manager, ticket number assignment with continuations, printing, reset
 * and the water card panel. Several tests shrink the list model's page size so that reading,
 * printing and continuing must cross page ends.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPrintPreviewWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>

#include "invm_window.h"
#include "invoice_fixture.h"
#include "paged_rows.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

// Adds helpers that act like a clerk on the window, beyond what the invoice fixture offers.
class InvoiceWindow : public InvoiceTest {
protected:
    // Rights in the frame's order: 申请人员 … 系统管理.
    std::unique_ptr<TFrm_INVM> openWindow(int invoicer = 1, int admin = 0)
    {
        // Each call inserts a new employee number ("001", "002", …). A second window opened in the
        // same test, such as an admin one, therefore does not clash on 职工工号.
        const QString number = QStringLiteral("00%1").arg(++employees_);
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员, 系统管理) values (?, ?, ?, ?, ?)"),
            {number, QStringLiteral("票员"), QStringLiteral("pw"), invoicer, admin});
        auto window = std::make_unique<TFrm_INVM>();
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        // The window's date is pinned after it is shown, so date-dependent results do not follow
        // the day the test runs.
        window->Today = QDate(2010, 5, 20);
        return window;
    }
    // Counts system log rows. The tests use it to check that refused functions write nothing and
    // allowed ones do.
    int logRows() { return scalar(QStringLiteral("select count(*) from V_系统日志")).toInt(); }
    // A choice from a box's list, as the clerk makes it.
    static void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        // A failed ASSERT here returns only from this helper, and the calling test carries on with
        // the box unchanged.
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not raise activated, which Qt emits only for user choices.
        // The window's reaction hangs on that signal, so it is emitted by hand.
        emit box->activated(index);
    }
    static void key(QWidget* widget, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent delivers the press synchronously, with no matching release, so the widget has
        // reacted by the time this returns.
        QCoreApplication::sendEvent(widget, &press);
    }
    static void type(QComboBox* box, const QString& text)
    {
        // The box is filled key by key, each character as the text of a Key_unknown press, instead
        // of by setText. Tests can then show that typing alone triggers nothing until Enter or a
        // button takes the value.
        box->lineEdit()->clear();
        for (const QChar ch : text)
            key(box, Qt::Key_unknown, QString(ch));
    }
    void storeSample(const QString& name, int length = 100, int width = 200)
    {
        InvoiceLayout layout;
        layout.name = name;
        QFile file(picturePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        layout.picture = file.readAll();
        // Only the first label gets a position, (-5, 20), which the preview test later finds
        // relative to the picture's origin.
        layout.positions[0] = QPoint(-5, 20);
        // Length and width are passed as text, the way the size boxes hold them.
        ASSERT_TRUE(storeLayout(conn(), layout, QString::number(length), QString::number(width)).done());
    }
    QString picturePath()
    {
        // Each call rewrites the same 80x40 blue JPEG under home() and returns its path.
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = home() + QStringLiteral("/form.jpg");
        image.save(path, "JPG");
        return path;
    }

private:
    // Serial for employee numbers, one per opened window.
    int employees_ = 0;
};

TEST_P(InvoiceWindow, FunctionButtonsCheckConnectionRightAndLog)
{
    auto none = openWindow(0, 0);
    // Each function button is called through a member pointer on a window whose user has neither
    // right. Every one must answer with the same information message.
    for (auto handler : {&TFrm_INVM::bsSkinButton8Click, &TFrm_INVM::bsSkinButton4Click,
                         &TFrm_INVM::bsSkinButton5Click, &TFrm_INVM::bsSkinButton6Click,
                         &TFrm_INVM::bsSkinButton7Click}) {
        ((*none).*handler)();
        EXPECT_EQ(messages().last().text, QStringLiteral("你没有该功能的操作权限!"));
        EXPECT_EQ(messages().last().icon, MsgIcon::Information);
    }
    // Refused functions leave no log row.
    EXPECT_EQ(logRows(), 0);

    // 系统管理 alone, without 开票人员, passes the right check of all five buttons.
    auto w = openWindow(0, 1);
    messages().clear();
    w->bsSkinButton5Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:票据维护"));
    EXPECT_EQ(w->sPanFrmD->title(), QStringLiteral("票据维护"));
    w->bsSkinButton8Click();
    w->bsSkinButton4Click();
    // The layout designer and manager buttons switch panels without changing the status line's
    // module text.
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:票据维护"));  // unchanged by the layout panels
    EXPECT_TRUE(w->sPanFrmF->isVisible());
    EXPECT_FALSE(w->sPanFrmD->isVisible());
    w->bsSkinButton7Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:收费卡打印"));
    w->bsSkinButton6Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    // Five presses leave three log rows.
    EXPECT_EQ(logRows(), 3);
    EXPECT_FALSE(w->sButD4->isEnabled());

    // Once disconnected, the login check answers before any right check.
    w->disconnectClick();
    w->bsSkinButton5Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有登陆，请先登陆！"));
}

TEST_P(InvoiceWindow, StockIntakeFromThePanel)
{
    auto w = openWindow();
    w->bsSkinButton5Click();
    w->sButD1Click();
    EXPECT_TRUE(w->sPanFrmDA->isVisible());
    w->sEditDA1->setText(QStringLiteral("100"));
    w->sEditDA2->setText(QStringLiteral("104"));
    // The range 100~104 is inclusive, so five tickets are taken in and listed.
    w->sButDA2Click();
    EXPECT_FALSE(w->sPanFrmDA->isVisible());
    EXPECT_EQ(w->listQuery()->rowCount(), 5);
    w->sButD1Click();
    w->sEditDA1->setText(QStringLiteral("104"));
    w->sEditDA2->setText(QStringLiteral("110"));
    w->sButDA2Click();
    // 104~110 overlaps the stock at 104, so the whole intake is refused. The start box is cleared
    // and the panel stays open for another try.
    EXPECT_EQ(messages().last().text, QStringLiteral("有部分票据已经入库,请重新设置入库票据号!"));
    EXPECT_TRUE(w->sEditDA1->text().isEmpty());
    EXPECT_TRUE(w->sPanFrmDA->isVisible());
}

// Checks that the paged stock lists show exactly the rows of the plain selects they stand for,
// across page and window boundaries.
TEST_P(InvoiceWindow, StockListsReadInPagesMatchTheirWholeSelects)
{
    // Repeated numbers, tickets without a state and void ones among them.
    sql(QStringLiteral("with recursive seq(i) as (select 1 union all select i + 1 from seq where i < 30) "
                       "insert into M_票据状态 (票据编号, 票据状态, 打印用户) "
                       "select 100 + i % 7, case i % 5 when 0 then '作废' when 1 then null when 2 then '未打印' "
                       "else '未用' end, 'U' || i from seq"));
    // NULL is shown as "NULL" so a state-less ticket differs from one with an empty state.
    const auto values = [](const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); };
    // Reference rows from one unpaged select with the given filter and order.
    const auto whole = [&](const QString& condition, const QString& order) {
        QSqlQuery q = sql(QStringLiteral("select 票据编号, 票据状态, 打印用户 from M_票据状态 where %1 order by %2")
                              .arg(condition, order));
        QStringList out;
        while (q.next())
            out << QStringList{values(q.value(0)), values(q.value(1)), values(q.value(2))}.join(QLatin1Char('|'));
        return out;
    };
    auto w = openWindow();
    PagedListModel* m = w->listQuery();
    // Fetching ahead first makes rowCount cover the whole list. With four-row pages and a two-page
    // window, reading every cell then forces pages to be read again as rows leave the window.
    const auto grid = [&] {
        m->fetchUpTo(1000);
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << values(m->data(m->index(r, c)));
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    m->setPageSize(4);
    m->setWindowPages(2);
    w->bsSkinButton5Click();
    // Opening the panel loads one page only.
    EXPECT_EQ(m->rowCount(), 4);
    // Numbers repeat (100 + i % 7), so id breaks ties. Of 30 tickets, i % 5 == 0 gives 6 void and
    // i % 5 == 1 gives 6 NULL states. The NULL states also fail not(…='作废') in SQL, leaving 30 - 6
    // - 6 = 18.
    const QStringList notVoid = whole(QStringLiteral("not(票据状态='作废')"), QStringLiteral("票据编号, id"));
    ASSERT_EQ(notVoid.size(), 18);
    EXPECT_EQ(grid(), notVoid);
    w->sButD2Click();
    // The list of tickets without a state is ordered by id alone.
    EXPECT_EQ(grid(), whole(QStringLiteral("票据状态 is null"), QStringLiteral("id")));
    w->sCheckBoxDD2->setChecked(true);
    w->sButDD2Click();
    // i % 5 == 2 gives the 6 unprinted tickets.
    const QStringList unprinted = whole(QStringLiteral("票据状态='未打印'"), QStringLiteral("票据编号, id"));
    ASSERT_EQ(unprinted.size(), 6);
    EXPECT_EQ(grid(), unprinted);
}

TEST_P(InvoiceWindow, DesignerStoresManagerShowsAndDeletes)
{
    auto w = openWindow();
    w->bsSkinButton8Click();
    // Saving before a picture is loaded is refused.
    w->sBut_C2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请先加载图片，然后再保存入库!"));
    ASSERT_TRUE(w->loadDesignerPicture(picturePath()));
    w->sEdit_CC->setText(QStringLiteral("票样A"));
    w->sEdit_CA->setText(QStringLiteral("100"));
    w->sEdit_CB->setText(QStringLiteral("200"));
    // A 100 by 200 ticket shows at 756x378 in the designer.
    EXPECT_EQ(w->Img_CA->size(), QSize(756, 378));
    // A size box is quiet while typed into; its refusal shows when the value is taken.
    messages().clear();
    // An invalid size is not reported while it is typed; only editingFinished raises the range
    // message.
    w->sEdit_CA->setText(QStringLiteral("1x"));
    EXPECT_TRUE(messages().empty());
    emit w->sEdit_CA->editingFinished();
    EXPECT_EQ(messages().texts().join(u'|'), QStringLiteral("票据长(mm)必须是1到10000之间的整数！"));
    w->sEdit_CA->setText(QStringLiteral("100"));
    // Going back to a valid size restores the same picture size.
    EXPECT_EQ(w->Img_CA->size(), QSize(756, 378));
    // Placing the label 10 px left of and 7 px below the picture's corner is stored as (-10, 7),
    // relative to the picture.
    w->designerLabels[0]->move(w->Img_CA->x() - 10, w->Img_CA->y() + 7);
    messages().clear();
    w->sBut_C2Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select bzxh_x from T_票据图片")).toInt(), -10);
    EXPECT_EQ(scalar(QStringLiteral("select bzxh_y from T_票据图片")).toInt(), 7);
    // A second save under the same name is refused.
    w->sBut_C2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("该票据名称已经存在，请检查好后再设置!"));

    w->bsSkinButton4Click();
    ASSERT_EQ(w->sListBox_D->count(), 1);
    w->sListBox_D->setCurrentRow(0);
    w->sListBox_DListBoxClick();
    // The manager describes the chosen layout and shows it at 660x330, smaller than in the
    // designer.
    EXPECT_EQ(w->sMemo_D->toPlainText(), QStringLiteral("票据名：票样A\n票据宽：200\n票据长：100"));
    EXPECT_EQ(w->Img_D->size(), QSize(660, 330));
    // Declining the confirmation leaves the layout stored.
    messages().answerNext(false);
    w->sBut_FClick();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片")).toInt(), 1);
    // Accepting deletes the row and empties the list.
    messages().answerNext(true);
    w->sBut_FClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("删除票据将不可能回复，你确实要删除吗？"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片")).toInt(), 0);
    EXPECT_EQ(w->sListBox_D->count(), 0);
}

// Stock holds 5001, 5003 and 6001~6002. Starting group 2 of M1 at 5001 gives c1 5001. c2 would
// need 5002, which is missing, so the continuation panel opens on that list. 6001 then gives c2
// 6001 and c3 6002.
TEST_P(InvoiceWindow, NumberApplyLayoutAndPrintFromThePanel)
{
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "2", 1);
    addRow("c2", "M1", "2", 2);
    addRow("c3", "M1", "2", 3);
    addStock(5001, 5001);
    addStock(5003, 5003);
    addStock(6001, 6002);
    auto w = openWindow();
    storeSample(QStringLiteral("票样A"));

    w->bsSkinButton6Click();
    w->sButE1Click();
    // Applying a layout before a plan is chosen only asks for the plan.
    EXPECT_EQ(messages().last().text, QStringLiteral("选择你要打印的抄表计划"));
    choose(w->sCmbBoxE1, kPlan);
    EXPECT_EQ(w->sCmbBoxE1->toolTip(), QStringLiteral("M12&M1&"));
    EXPECT_EQ(w->sCmbBoxEA11->count(), 2);  // "M2" has no ";" after it
    // Choosing the plan lists its three rows.
    EXPECT_EQ(w->listQuery()->rowCount(), 3);
    w->sButE1Click();
    EXPECT_TRUE(w->sPanFrmEA->isVisible());

    choose(w->sCmbBoxEA, QStringLiteral("票样A"));
    EXPECT_EQ(w->Img_Pj->size(), QSize(756, 378));
    EXPECT_EQ(w->Ticket.pixelSize(), QSize(756, 378));
    EXPECT_EQ(w->previewLabels[0]->pos(), w->Img_Pj->pos() + QPoint(-5, 20));
    EXPECT_TRUE(w->previewLabels[11]->isVisible());

    w->sCmbBoxEA11->setCurrentText(QStringLiteral("M1"));
    w->sCmbBoxEA12->setCurrentText(QStringLiteral("2"));
    w->sEditEA1->setText(QStringLiteral("5001"));
    messages().clear();
    w->sButEA2Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_TRUE(w->sPanFrmEB->isVisible());
    // The continuation panel opens with the missing-number list, one row, in the grid.
    EXPECT_EQ(w->sPanFrmEB->toolTip(), QStringLiteral("PrtTjA"));
    EXPECT_EQ(w->listQuery()->rowCount(), 1);
    w->sEditEB1->setText(QStringLiteral("6001"));
    w->sButEB2Click();
    EXPECT_FALSE(w->sPanFrmEB->isVisible());
    ASSERT_EQ(w->listQuery()->rowCount(), 3);
    EXPECT_EQ(rowNumber("c3"), 6002);

    // The preview of a row, then print from the second row on.
    w->sDBGridE->setCurrentIndex(w->listQuery()->index(1, 0));
    w->sDBGridECellClick();
    EXPECT_EQ(w->previewLabels[fieldIndex(QStringLiteral("je"))]->text(), QStringLiteral("82.00"));
    EXPECT_EQ(w->previewLabels[fieldIndex(QStringLiteral("zpr"))]->text(), QStringLiteral("票员"));
    // With the radio checked, printing starts from the current row, index 1. c1 stays unprinted,
    // c2 and c3 print as two PDFs, and the only message says no printer was found.
    w->sRadCheckEA->setChecked(true);
    messages().clear();
    w->sButE2Click();
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未打印"));
    EXPECT_EQ(rowText("c2", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(rowText("c3", "收费人员"), QStringLiteral("票员"));
    EXPECT_EQ(pdfCount(), 2);
    expectPrivatePrints();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("没有找到打印机")));

    w->sButE3Click();
    // The two list buttons narrow the grid to two rows and then one.
    EXPECT_EQ(w->listQuery()->rowCount(), 2);
    w->sButE4Click();
    EXPECT_EQ(w->listQuery()->rowCount(), 1);

    // The reset needs 系统管理.
    w->bsSkinSpeedButton7Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有操作该功能的权限，对不起啦！"));
    auto admin = openWindow(1, 1);
    admin->bsSkinButton6Click();
    choose(admin->sCmbBoxE1, kPlan);
    admin->bsSkinSpeedButton7Click();
    EXPECT_TRUE(admin->sPanFrmEC->isVisible());
    admin->sCmbBox_EC1->setCurrentText(QStringLiteral("M1"));
    // Positions 2 to 3 of M1 are reset, so c2's printed state goes back to 未打印.
    admin->sEdit_EC1->setText(QStringLiteral("2"));
    admin->sEdit_EC2->setText(QStringLiteral("3"));
    admin->sBut_EC2Click();
    EXPECT_FALSE(admin->sPanFrmEC->isVisible());
    EXPECT_EQ(rowText("c2", "票据状态"), QStringLiteral("未打印"));
}

// The print panel opens on the settlement listing, read in pages: the rows of the old plain select.
TEST_P(InvoiceWindow, PrintPanelOpensOnTheSettlementListingInPages)
{
    // Equal names and NULLs, in no order.
    sql(QStringLiteral("with recursive seq(i) as (select 1 union all select i + 1 from seq where i < 7) "
                       "insert into L_水费结算 (总表名称) select case i % 3 when 0 then null else 'M' || (i % 2) end from seq"));
    // Seven rows with repeated names and NULL names must come back in the same order from paged
    // reading as from the plain select.
    EXPECT_EQ(pagedRows(conn(), PagedSelect::wholeTable(QStringLiteral("L_水费结算")), 1),
              selectRows(conn(), QStringLiteral("select 总表名称 from L_水费结算 order by id")));
    auto w = openWindow();
    PagedListModel* m = w->listQuery();
    m->setPageSize(2);
    w->bsSkinButton6Click();
    ASSERT_TRUE(m->isPaged());
    // A two-row page means only the first page is loaded on opening.
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->record().fieldName(0), QStringLiteral("总表名称"));
}

// Printing from the current row takes the rest of a list longer than a page as it goes: every row from
// there on is printed once, those above it not at all.
TEST_P(InvoiceWindow, PrintingTakesTheRestOfAPagedListOnce)
{
    settle(QStringLiteral("M1"));
    const char* const customers[] = {"c1", "c2", "c3", "c4", "c4b", "c5", "c6", "c7"};
    // Eight rows in two-row pages put both position-4 rows on either side of a page end.
    const int positions[] = {1, 2, 3, 4, 4, 5, 6, 7};  // one position holds two rows, across a page's end
    for (int i = 0; i < 8; ++i)
        addRow(QString::fromUtf8(customers[i]), "M1", "2", positions[i], QStringLiteral("未打印"));
    auto w = openWindow();
    storeSample(QStringLiteral("票样A"));
    PagedListModel* m = w->listQuery();
    m->setPageSize(2);
    m->setWindowPages(2);
    w->bsSkinButton6Click();
    choose(w->sCmbBoxE1, kPlan);
    choose(w->sCmbBoxEA, QStringLiteral("票样A"));
    ASSERT_EQ(m->rowCount(), 2);
    w->sDBGridE->setCurrentIndex(m->index(1, 0));
    messages().clear();
    // Printing from row 1 (c2) must read later pages as it goes. Seven rows, 8 - 1, are printed
    // once each, which the seven PDFs confirm, and c1 is left alone.
    w->sButE2Click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("没有找到打印机")));
    EXPECT_EQ(rowText("c1", "票据状态"), QStringLiteral("未打印"));
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(rowText(QString::fromUtf8(customers[i]), "票据状态"), QStringLiteral("已打印")) << customers[i];
    EXPECT_EQ(pdfCount(), 7);
}

// Seeds one customer with a meter, model and reading under master M1 so the card panel has exactly
// one card.
TEST_P(InvoiceWindow, WaterCardPanelSelects)
{
    sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1')"));
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('c1', '张')"));
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称, 本组序号) values ('c1', 'W1', 'M1', 1)"));
    sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号) values ('W1', 'DN15')"));
    sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values ('c1', 'W1', 9)"));
    auto w = openWindow();
    w->bsSkinButton7Click();
    // The range box starts at the group's positions, here 1~1.
    EXPECT_EQ(w->sEdit_G2->text(), QStringLiteral("1~1"));
    w->sEdit_G1->setText(QStringLiteral("x"));
    w->sCmbBox_G->setCurrentIndex(0);
    // Choosing a master clears the customer box and selects that master's cards.
    EXPECT_TRUE(w->sEdit_G1->text().isEmpty());
    EXPECT_EQ(w->Cards.size(), 1u);
    EXPECT_EQ(w->sStaPanA->text(), QStringLiteral("第1页   共1页"));
    // Pressing the customer box's key with it empty asks for a customer number.
    w->sEdit_G1KeyPress();
    EXPECT_EQ(messages().last().text, QStringLiteral("请输入你要打表卡的用户编号!"));
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(pdfCount(), 1);
    expectPrivatePrints();
}

// Checks that a second group cannot start from a number already used and that each failed
// continuation explains itself. a1 in group 1 takes 5001 first.
TEST_P(InvoiceWindow, GroupsFromOneFirstNumberAndContinuationsSayWhy)
{
    settle(QStringLiteral("M1"));
    addRow("a1", "M1", "1", 1);
    addRow("b1", "M1", "2", 1);
    addRow("b2", "M1", "2", 2);
    addStock(5001, 5002);
    addStock(5004, 5004);
    storeSample(QStringLiteral("票样A"));
    auto w = openWindow();
    w->bsSkinButton6Click();
    choose(w->sCmbBoxE1, kPlan);
    w->sButE1Click();
    choose(w->sCmbBoxEA, QStringLiteral("票样A"));
    w->sCmbBoxEA11->setCurrentText(QStringLiteral("M1"));
    w->sCmbBoxEA12->setCurrentText(QStringLiteral("1"));
    w->sEditEA1->setText(QStringLiteral("5001"));
    w->sButEA2Click();
    ASSERT_EQ(rowNumber("a1"), 5001);

    // The second group from the same first number: told why, and the missing-number list is shown.
    w->sButE1Click();
    w->sCmbBoxEA12->setCurrentText(QStringLiteral("2"));
    w->sEditEA1->setText(QStringLiteral("5001"));
    messages().clear();
    // 5001 already belongs to a1, so group 2 gets nothing, one reason is shown and the
    // continuation panel opens.
    w->sButEA2Click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("票据[5001]已经分配给其他用户或者已经作废,不能再用!"));
    EXPECT_TRUE(w->sPanFrmEB->isVisible());
    EXPECT_EQ(rowNumber("b1"), 0);
    EXPECT_EQ(ticketCustomer(5001).toString(), QStringLiteral("a1"));

    // The grid holds the missing-number list: printing and the preview do nothing.
    const QString captionBefore = w->previewLabels[1]->text();
    w->sDBGridE->setCurrentIndex(w->listQuery()->index(0, 0));
    w->sDBGridECellClick();
    // While the grid holds the missing-number list, the preview keeps its caption and printing
    // makes no PDF and no message.
    w->sButE2Click();
    EXPECT_EQ(messages().messages.size(), 1u) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(w->previewLabels[1]->text(), captionBefore);
    EXPECT_EQ(pdfCount(), 0);

    // The joined messages must equal text, so a step with no text demands no message at all.
    struct Continuation {
        const char* number;
        const char* text;  // the message, or none
        bool finished;
    };
    const Continuation steps[] = {
        {"5002", "", false},  // b2 gets 5003, which the stock lacks
        {"5002", "联接票据编号[5002]开始的票号与本组前面用户的票号重复,请重新输入!", false},
        {"5001", "票据[5001]已经分配给其他用户或者已经作废,不能再用!", false},
        {"5004", "", true},
    };
    for (const Continuation& c : steps) {
        SCOPED_TRACE(c.number);
        messages().clear();
        w->sEditEB1->setText(QString::fromLatin1(c.number));
        w->sButEB2Click();
        EXPECT_EQ(messages().texts().join(u'|'), QString::fromUtf8(c.text));
        EXPECT_EQ(w->sPanFrmEB->isVisible(), !c.finished);
    }
    // Only the last step, 5004, finishes the group. The earlier 5002 step had given b1 5002, which
    // the duplicate check then guarded.
    EXPECT_EQ(rowNumber("b1"), 5002);
    EXPECT_EQ(rowNumber("b2"), 5004);
    EXPECT_EQ(w->listQuery()->rowCount(), 2);
    expectStockMatchesRows();
}

TEST_P(InvoiceWindow, PrintingNeedsALayoutAndPrintsAmountsWithTheirPlaces)
{
    // A row that is already numbered and unprinted, with amounts set so that their decimal places
    // show in the preview.
    addRow("p1", "M1", "1", 1, QStringLiteral("未打印"));
    sql(QStringLiteral("update %1 set 滞纳金 = 1.2, 水费单价 = 2.5, 上期欠费 = 0, 累积欠费 = 10.1, 本期示数 = 2801, "
                       "抄表水量 = 12, 票据编号 = 7001")
            .arg(kTable));
    storeSample(QStringLiteral("票样A"));
    auto w = openWindow();
    w->bsSkinButton6Click();
    choose(w->sCmbBoxE1, kPlan);
    w->sButE1Click();
    w->sDBGridE->setCurrentIndex(w->listQuery()->index(0, 0));
    messages().clear();
    w->sButE2Click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    // Without a chosen layout, printing only asks for one and changes nothing.
    EXPECT_EQ(messages().last().text, QStringLiteral("请先选择票据样式,然后再出票!"));
    EXPECT_EQ(pdfCount(), 0);
    EXPECT_EQ(rowText("p1", "票据状态"), QStringLiteral("未打印"));

    // The preview shows what prints: every amount with its column's places, on both backends.
    w->sDBGridECellClick();
    const struct {
        const char* code;
        const char* text;
    } printed[] = {{"znj", "1.20"}, {"dj", "2.50"}, {"sqqf", "0.00"}, {"bqqf", "10.10"},
                   {"byss", "2801"}, {"sl", "12"},  {"je", "82.00"}, {"bzxh", "1"}};
    for (const auto& p : printed)
        EXPECT_EQ(w->previewLabels[fieldIndex(QString::fromLatin1(p.code))]->text(), QString::fromLatin1(p.text))
            << p.code;

    // A layout name typed in full is taken by the button that prints.
    type(w->sCmbBoxEA, QStringLiteral("票样A"));
    messages().clear();
    w->sButE2Click();
    EXPECT_EQ(w->Ticket.pixelSize(), QSize(756, 378));
    EXPECT_EQ(rowText("p1", "票据状态"), QStringLiteral("已打印"));
    EXPECT_EQ(pdfCount(), 1);
    expectPrivatePrints();
}

TEST_P(InvoiceWindow, ResetTurnsOnlyPrintedRowsBack)
{
    // States before the reset: printed, unassigned and unprinted.
    addRow("r1", "M1", "1", 1, QStringLiteral("已打印"));
    addRow("r2", "M1", "1", 2, QStringLiteral("未分配"));
    addRow("r3", "M1", "1", 3, QStringLiteral("未打印"));
    auto admin = openWindow(1, 1);
    admin->bsSkinButton6Click();
    choose(admin->sCmbBoxE1, kPlan);
    admin->bsSkinSpeedButton7Click();
    admin->sCmbBox_EC1->setCurrentText(QStringLiteral("M1"));
    admin->sEdit_EC1->setText(QStringLiteral("1"));
    admin->sEdit_EC2->setText(QStringLiteral("3"));
    admin->sBut_EC2Click();
    EXPECT_EQ(rowText("r1", "票据状态"), QStringLiteral("未打印"));
    // Reset turns back only the printed row, and 未分配 stays as it is.
    EXPECT_EQ(rowText("r2", "票据状态"), QStringLiteral("未分配"));
    EXPECT_EQ(rowText("r3", "票据状态"), QStringLiteral("未打印"));
}

TEST_P(InvoiceWindow, BoxesAreCheckedWhenTheirValueIsTaken)
{
    settle(QStringLiteral("M1"));
    addRow("c1", "M1", "1", 1);
    storeSample(QStringLiteral("票样A"));
    auto w = openWindow();
    w->bsSkinButton6Click();
    messages().clear();

    // Keys alone run nothing: no complaint about a partly typed plan or layout name; the button that
    // needs the plan takes it.
    type(w->sCmbBoxE1, QStringLiteral("2009"));
    type(w->sCmbBoxEA, QStringLiteral("样"));
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    w->sButE1Click();
    // The button takes the typed plan and reports it. Nothing gets loaded, so the group list stays
    // empty and the panels stay hidden.
    EXPECT_EQ(messages().texts().join(u'|'), QStringLiteral("计划名称[2009]不能用作表名"));
    EXPECT_EQ(w->sCmbBoxEA11->count(), 0);
    EXPECT_FALSE(w->sPanFrmEA->isVisible());
    EXPECT_FALSE(w->previewLabels[0]->isVisible());

    // Enter takes the typed text: an unknown plan is reported once, an unknown layout changes nothing.
    messages().clear();
    // Enter on an unknown layout name is silent. The default ticket size stays, and the text is
    // not added as an item.
    key(w->sCmbBoxEA, Qt::Key_Return);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_FALSE(w->previewLabels[0]->isVisible());
    EXPECT_EQ(w->Ticket.pixelSize(), TicketLayout().pixelSize());
    EXPECT_EQ(w->sCmbBoxEA->count(), 1);
    key(w->sCmbBoxE1, Qt::Key_Return);
    // Enter on the unknown plan reports it once and does not add it to the list.
    EXPECT_EQ(messages().texts().join(u'|'), QStringLiteral("计划名称[2009]不能用作表名"));
    EXPECT_EQ(w->sCmbBoxE1->count(), 1);

    // A whole name and Enter: the plan is chosen, the layout applied.
    type(w->sCmbBoxE1, kPlan);
    key(w->sCmbBoxE1, Qt::Key_Return);
    EXPECT_EQ(w->sCmbBoxEA11->count(), 2);
    EXPECT_EQ(w->listQuery()->rowCount(), 1);
    w->sButE1Click();
    ASSERT_TRUE(w->sPanFrmEA->isVisible());
    type(w->sCmbBoxEA, QStringLiteral("票样A"));
    key(w->sCmbBoxEA, Qt::Key_Return);
    EXPECT_TRUE(w->previewLabels[0]->isVisible());
    EXPECT_EQ(w->Ticket.pixelSize(), QSize(756, 378));
    // The only message is the one left over from the plan, so choosing the plan and applying the
    // layout raise none.
    EXPECT_EQ(messages().messages.size(), 1u);
}

TEST_P(InvoiceWindow, LayoutManagerFollowsTheKeyboard)
{
    // Two layouts with different sizes, so the manager's picture size shows which one is current.
    storeSample(QStringLiteral("A"), 100, 200);
    storeSample(QStringLiteral("B"), 50, 80);
    auto w = openWindow();
    w->bsSkinButton4Click();
    ASSERT_EQ(w->sListBox_D->count(), 2);
    EXPECT_TRUE(w->sMemo_D->toPlainText().isEmpty());
    w->sListBox_D->setFocus();
    // Two Down presses make row 1, layout B, current, and the memo and picture follow the key, not
    // a click.
    key(w->sListBox_D, Qt::Key_Down);
    key(w->sListBox_D, Qt::Key_Down);
    ASSERT_EQ(w->sListBox_D->currentRow(), 1);
    EXPECT_EQ(w->sMemo_D->toPlainText(), QStringLiteral("票据名：B\n票据宽：80\n票据长：50"));
    // B's 50 by 80 ticket shows at 264x165.
    EXPECT_EQ(w->Img_D->size(), QSize(264, 165));

    messages().answerNext(true);
    w->sBut_FClick();
    EXPECT_EQ(scalar(QStringLiteral("select 票据名称 from T_票据图片")).toString(), QStringLiteral("A"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片")).toInt(), 1);
    ASSERT_EQ(w->sListBox_D->count(), 1);
    EXPECT_EQ(w->sListBox_D->item(0)->text(), QStringLiteral("A"));
    // After the deletion, only A is left, the picture is cleared and A is not described until it
    // is chosen.
    EXPECT_TRUE(w->Img_D->pixmap().isNull());

    // Back up to A by key, and A is what goes next.
    key(w->sListBox_D, Qt::Key_Up);
    EXPECT_TRUE(w->sMemo_D->toPlainText().startsWith(QStringLiteral("票据名：A")));
    messages().answerNext(true);
    w->sBut_FClick();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片")).toInt(), 0);
    EXPECT_EQ(w->sListBox_D->count(), 0);
}

TEST_P(InvoiceWindow, WaterCardZoomStaysWithinBounds)
{
    auto w = openWindow();
    w->bsSkinButton7Click();
    // Thirteen zoom-outs are more than the range needs, so the factor stops at 0.1.
    for (int i = 0; i < 13; ++i)
        w->bsSkinSpeedButton2Click();
    EXPECT_NEAR(w->QRPreview1->zoomFactor(), 0.1, 1e-9);
    // Sixty zoom-ins stop at 5.0.
    for (int i = 0; i < 60; ++i)
        w->bsSkinSpeedButton5Click();
    EXPECT_NEAR(w->QRPreview1->zoomFactor(), 5.0, 1e-9);
}

QUORVEL_DB_TEST(InvoiceWindow);

}  // namespace
