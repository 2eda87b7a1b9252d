/*
 * Drives the counter window's charging panel end to end against seeded plan tables. Each test adds
 * bill rows, logs a cashier in, searches customers and clicks or keys through the grids to load a
 * bill. It then types a ticket number and the amount received and presses print. The checks cover
 * the window's labels, the messages the fixture captured, previews and written files, and the rows
 * and prepaid balance in the database. Late fees use the plan factor 0.057, or 0.003 per day for
 * earlier plans' unpaid bills, and the 49-day traces put today at 2010-05-20.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPrinter>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSet>
#include <QTableView>
#include <QTableWidget>

#include "customer_grid.h"
#include "desk_window_fixture.h"
#include "halvex_window.h"
#include "payment.h"
#include "settlement.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

TEST_P(CounterWindow, ChargePrintToPdfAndBook)
{
    addRow(kTable, "100001", 1, metered("87.50"));
    addRow(kTable, "100002", 2, metered("10"));
    // A prepaid balance of 3 for 100001, which the booking below adds the change to.
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', 3)"));
    login("007", "pw");
    messages().clear();
    w().bsSkinButton6Click();
    ASSERT_TRUE(w().sPanFrmE->isVisibleTo(&w()));
    EXPECT_EQ(w().sPanFrmE->title(), "票据打印");
    // The plan's late-fee factor drives every current-plan amount in this file, e.g. 10 becomes
    // 10.57, invoiced as 11.
    EXPECT_EQ(w().LateFeeFactor, *Decimal::parse("0.057"));
    EXPECT_EQ(w().sCmbBox_EA->count(), 1);
    EXPECT_EQ(w().sGrid_EB->model()->columnCount(), 6);

    w().sButEA2Click();
    // Searching before a plan is chosen in the combo box is refused with a message instead of
    // running.
    EXPECT_EQ(messages().last().text, "请选择你要收费的计划！");
    w().sCmbBox_EA->setCurrentIndex(0);
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:\n今日收费户数:0");
    EXPECT_EQ(w().sCmbBox_EC1->count(), 2);

    w().sCmbBox_EC->setCurrentText("用户编号");
    w().sEdit_ED->setText("10000");
    w().sButEA2Click();
    // The typed 10000 matches both customer numbers, so both rows come back.
    ASSERT_EQ(w().sGrid_EB->model()->rowCount(), 2);
    EXPECT_EQ(w().sGrid_EB->model()->index(0, 1).data().toString(), "100001");

    // 87.50 × 0.057 = 4.9875 → 4.99; 92.49 invoiced as 92.
    w().sGrid_EBClick(0);
    EXPECT_EQ(w().CurrentCustomerNo, "100001");
    EXPECT_EQ(w().CurrentBillState, "未打印");
    EXPECT_EQ(label("je"), "92.00");
    EXPECT_EQ(label("g"), "贰");
    EXPECT_EQ(label("s"), "玖");
    EXPECT_EQ(label("b"), "￥");
    EXPECT_EQ(label("zpr"), "王五");
    EXPECT_EQ(label("sfr"), "张管");
    EXPECT_EQ(label("zprq"), "2010-05-20");
    // The history grid below holds one row here, since 100001 has no unpaid bill from an earlier
    // plan.
    EXPECT_EQ(w().sGrid_E->rowCount(), 1);

    w().sButEB2Click();
    // The ticket number is checked first, before the amount received is compared with the amount
    // due.
    EXPECT_EQ(messages().last().text, "你还没有输入票据编号，请你输入票据编号！");
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("91.99");
    w().sButEB2Click();
    // 91.99 is below the invoiced 92, so the print is refused before any preview opens.
    EXPECT_EQ(messages().last().text, "你输入的实收金额小于应收金额，请检查是否输入错误？");
    EXPECT_EQ(previews_, 0);

    // Closing the preview without printing books nothing.
    w().sEdit_EF->setText("100");
    // With this fixture flag off, the preview is closed without printing, so nothing may be
    // written to the table.
    printFromPreview_ = false;
    w().sButEB2Click();
    EXPECT_EQ(previews_, 1);
    EXPECT_TRUE(prints().isEmpty());
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());

    printFromPreview_ = true;
    messages().clear();
    w().sButEB2Click();
    ASSERT_EQ(prints().size(), 1);
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, "提示");
    // The notice names the file the PDF went to, so the cashier can find the printout.
    EXPECT_TRUE(messages().last().text.contains(prints().first())) << messages().last().text.toStdString();
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "5001");
    EXPECT_EQ(cell(kTable, "100001", "收费人员").toString(), "王五");
    EXPECT_EQ(balance("100001"), "11.00");  // 3 + (100 − 92)
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:92\n今日收费户数:1");
    // After a booking the ticket, amount and search fields are emptied, so the next charge starts
    // from blank input.
    EXPECT_TRUE(w().sEdit_EE->text().isEmpty());
    EXPECT_TRUE(w().sEdit_EF->text().isEmpty());
    EXPECT_TRUE(w().sEdit_ED->text().isEmpty());

    // The paid bill is not printed a second time, now or at the next click.
    w().sEdit_EE->setText("5002");
    w().sEdit_EF->setText("100");
    w().sButEB2Click();
    // The same customer is refused on a second print even with a new ticket number.
    EXPECT_EQ(messages().last().text, "该用户已经打印！");
    w().sGrid_EBClick(0);
    EXPECT_EQ(messages().last().text, "该用户发票已经打印！");
    // Neither refusal produced a second printout.
    EXPECT_EQ(prints().size(), 1);
}

TEST_P(CounterWindow, EarlierBillIsBookedOnItsOwnRow)
{
    // An earlier plan marked finished, whose unpaid rows the history grid lists under the current
    // search.
    makePlan(kOldPlan, QStringLiteral("完成"));
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    addRow(kTable, "100001", 1, metered("10"));
    // The unpaid-customer entry points the history grid at the old plan, with its late fee counted
    // from 2010-04-01.
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间) values ('100001', ?, '2010-04-01')"), {kOldPlan});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    // Column 2 of the history grid names the plan the earlier bill belongs to.
    ASSERT_EQ(w().sGrid_E->item(0, 2)->text(), kOldPlan);

    // 49 days × 0.003 = 0.147; 40 × 0.147 = 5.88: 45.88 invoiced as 46.
    w().sGrid_EClick(0);
    EXPECT_EQ(label("je"), "46.00");
    w().sEdit_EE->setText("6001");
    w().sEdit_EF->setText("60");
    w().sButEB2Click();
    // The booking lands on the old plan's row; the current plan's row for 100001 stays unprinted.
    EXPECT_EQ(cell(kOldTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kOldTable, "100001", "票据编号", 0), "6001");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());
    // No prepayment here, so the balance is only the change: 60 − 46 = 14.
    EXPECT_EQ(balance("100001"), "14.00");
    // The day totals are those of the plan chosen in the panel.
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:\n今日收费户数:0");
}

TEST_P(CounterWindow, EarlierBillsOfTwoMetersAreLoadedApart)
{
    // Customer 100001 left both meters' bills of the old plan unpaid: one listed with its meter, one listed
    // before the list named meters.
    makePlan(kOldPlan, QStringLiteral("完成"));
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    addRow(kOldTable, "100001", 2, metered("20"), QStringLiteral("未分配"));
    sql(QStringLiteral("update %1 set 水表编号 = 'S2' where 本组序号 = 2").arg(kOldTable));
    addRow(kTable, "100001", 1, metered("10"));
    // Two unpaid entries for the same old plan: one tied to meter S2, one with no meter at all.
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间, 水表编号) values ('100001', ?, '2010-04-01', 'S2'), "
                       "('100001', ?, '2010-04-01', NULL)"),
        {kOldPlan, kOldPlan});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    ASSERT_EQ(w().sGrid_E->rowCount(), 2);
    // With two meters in play, column 4 of the history grid shows each row's meter.
    EXPECT_EQ(w().sGrid_E->horizontalHeaderItem(4)->text(), "水表编号");
    // 49 days × 0.003 = 0.147: S2's 20 becomes 22.94, invoiced as 23; the row without a meter is the
    // customer's first unpaid bill by meter number, S100001's 40 with 5.88.
    for (int row = 0; row < 2; ++row) {
        // The row without a meter may have no item in column 4, so the null check comes before
        // reading its text.
        const bool named = w().sGrid_E->item(row, 4) && w().sGrid_E->item(row, 4)->text() == "S2";
        w().sGrid_EClick(row);
        EXPECT_EQ(label("sbh"), named ? "S2" : "S100001");
        EXPECT_EQ(label("je"), named ? "23.00" : "46.00");
    }
    EXPECT_EQ(money(kOldTable, "100001", "滞纳金"), "5.88");
    // The invoiced amount stored for S2 is the whole 23, not 22.94.
    EXPECT_EQ(scalar(QStringLiteral("select 开票金额 from %1 where 水表编号 = 'S2'").arg(kOldTable)).toString(), "23");
}

TEST_P(CounterWindow, ABillSettledAgainAfterTheClickShowsAgain)
{
    // Customer 100001 has two meters; the grid's second row is the second meter's bill.
    addRow(kTable, "100001", 1, metered("10"));
    addRow(kTable, "100001", 2, metered("40"));
    sql(QStringLiteral("update %1 set 水表编号 = 'S2' where 本组序号 = 2").arg(kTable));
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    ASSERT_EQ(w().sGrid_EB->model()->rowCount(), 2);
    // The search grid's column 3 shows the meter, so row 1 here is the S2 bill.
    ASSERT_EQ(w().sGrid_EB->model()->index(1, 3).data().toString(), "S2");
    // 40 × 0.057 = 2.28: 42.28 invoiced as 42.
    w().sGrid_EBClick(1);
    EXPECT_EQ(label("je"), "42.00");
    EXPECT_EQ(label("sbh"), "S2");

    // Settled again meanwhile (a corrected reading): nothing is booked and the bill shows what it now holds.
    sql(QStringLiteral("update %1 set 抄表水费 = 60, 滞纳金 = 3.42, 本期金额 = 63.42, 开票金额 = 63, 累积欠费 = 0.42 "
                       "where 水表编号 = 'S2'")
            .arg(kTable));
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("50");
    messages().clear();
    w().sButEB2Click();
    ASSERT_FALSE(messages().messages.empty());
    EXPECT_EQ(messages().messages.back().caption, "提示");
    // Booking compares the bill it loaded with the row as it now stands and stops when they
    // differ, with no preview.
    EXPECT_EQ(messages().messages.back().text, "该用户的水费已经变动，请重新查询！");
    EXPECT_EQ(previews_, 0);
    EXPECT_TRUE(prints().isEmpty());
    // The refusal reloads the bill, so the amount label already shows the new 63.
    EXPECT_EQ(label("je"), "63.00");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());
    // No prepaid balance row was written by the refused attempt.
    EXPECT_EQ(balance("100001"), "NULL");

    // The bill as shown now is booked, on its own row.
    w().sEdit_EF->setText("70");
    // The amount received, 70, is at least the new 63, so this press goes through.
    w().sButEB2Click();
    EXPECT_EQ(scalar(QStringLiteral("select 票据状态 from %1 where 水表编号 = 'S2'").arg(kTable)).toString(), "已打印");
    // Only S2's row is marked; the first meter's bill of the same customer is untouched.
    EXPECT_TRUE(scalar(QStringLiteral("select 票据状态 from %1 where 水表编号 = 'S100001'").arg(kTable)).isNull());
    // 70 − 63 = 7 left over as prepaid balance.
    EXPECT_EQ(balance("100001"), "7.00");
}

TEST_P(CounterWindow, ABillChangedOrPaidAtAnotherDeskDuringThePreviewPrintsNothing)
{
    // With this setting the bill of 12 carries no late fee, so its label shows exactly 12.00.
    setLateFee(false, QStringLiteral("0"), QStringLiteral("2010-05-01"));
    addRow(kTable, "100001", 1, metered("12"));
    addRow(kTable, "100002", 2, metered("20"));
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    ASSERT_EQ(label("je"), "12.00");
    // The desk's printer: each job the cashier confirms goes to a file of its own; a paper is a file written.
    invoice::setPrintTargetChooser([](const QString&) { return invoice::PrintTarget{"柜台打印机", QString()}; });
    int jobs = 0;
    // Each confirmed job writes its own PDF, paper-1.pdf, paper-2.pdf and so on, so the number of
    // non-empty files counts printed papers.
    w().printDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(home()).filePath(QStringLiteral("paper-%1.pdf").arg(++jobs)));
        return true;
    };
    const auto papers = [&] {
        int n = 0;
        for (const QFileInfo& f : QDir(home()).entryInfoList({"paper-*.pdf"}, QDir::Files))
            n += f.size() > 0 ? 1 : 0;
        return n;
    };
    // While the cashier looks at the preview, another desk (the fixture's own connection) acts on the bill.
    std::function<void()> otherDesk;
    // std::exchange clears otherDesk before calling it, so each scripted change runs during one
    // preview only.
    w().previewInvoice = [&](const QImage&) {
        ++previews_;
        if (otherDesk)
            std::exchange(otherDesk, nullptr)();
        return true;
    };

    // Settled again at 15: no ticket at 12, nothing booked, and the bill shows what it now holds.
    otherDesk = [&] {
        // Changes the bill behind the cashier's back after the bill was loaded but before anything
        // is booked.
        sql(QStringLiteral("update %1 set 抄表水费 = 15, 本期金额 = 15, 开票金额 = 15 where 用户编号 = '100001'").arg(kTable));
    };
    w().sEdit_EE->setText("5000004");
    w().sEdit_EF->setText("20");
    messages().clear();
    w().sButEB2Click();
    EXPECT_EQ(previews_, 1);
    // The check after the preview found the change, so no paper was written.
    EXPECT_EQ(papers(), 0);
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, "提示");
    EXPECT_EQ(messages().last().text, "该用户的水费已经变动，请重新查询！");
    EXPECT_EQ(label("je"), "15.00");
    EXPECT_TRUE(cell(kTable, "100001", "票据状态").isNull());
    EXPECT_TRUE(cell(kTable, "100001", "票据编号").isNull());
    EXPECT_EQ(balance("100001"), "NULL");
    // No prepayment log entry was written either.
    EXPECT_EQ(scalar("select count(*) from E_预存日志").toInt(), 0);

    // The number typed is still unused: the new amount goes out under it, once.
    EXPECT_EQ(w().sEdit_EE->text(), "5000004");
    // The bill now shows 15, and the received 20 still covers it, so this press prints and books.
    w().sButEB2Click();
    EXPECT_EQ(papers(), 1);
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "5000004");
    EXPECT_EQ(money(kTable, "100001", "开票金额", 0), "15");
    // 20 − 15 = 5 of change kept as prepaid balance.
    EXPECT_EQ(balance("100001"), "5.00");
    w().sEdit_EE->setText("5000004");
    w().sEdit_EF->setText("20");
    w().sButEB2Click();
    EXPECT_EQ(messages().last().text, "该用户已经打印！");
    // The already-printed refusal opens no preview either, which is why the count at the next
    // check is 3, not 4.
    EXPECT_EQ(papers(), 1);

    // Paid at the other desk meanwhile: no second ticket for it.
    w().sGrid_EBClick(1);
    ASSERT_EQ(label("je"), "20.00");
    // Gives cashier 008 the 开票人员 flag before the other desk books as 008.
    sql(QStringLiteral("update A_职工信息 set 开票人员 = 1 where 职工工号 = '008'"));
    otherDesk = [&] {
        const Bill shown = loadCurrentBill(conn(), kPlan, "100002", Decimal(), kToday);
        // The other desk books ticket 8000001 for the full 20 while this desk's preview is open.
        ASSERT_TRUE(bookPayment(conn(), {shown, "8000001", Decimal(20), Decimal(20), "赵六", "008", kToday}).done());
    };
    w().sEdit_EE->setText("5000005");
    w().sEdit_EF->setText("20");
    messages().clear();
    w().sButEB2Click();
    EXPECT_EQ(previews_, 3);
    EXPECT_EQ(papers(), 1);
    ASSERT_EQ(messages().messages.size(), 1u);
    // This desk is told the bill was already charged, and nothing of its own is written.
    EXPECT_EQ(messages().last().text, "该票据已经收费，不能重复收费！");
    // The other desk's ticket number and cashier stay on the row.
    EXPECT_EQ(money(kTable, "100002", "票据编号", 0), "8000001");
    EXPECT_EQ(cell(kTable, "100002", "收费人员").toString(), "赵六");
    // Exactly one prepayment log entry for 100002, the other desk's.
    EXPECT_EQ(scalar("select count(*) from E_预存日志 where 用户编号 = '100002'").toInt(), 1);
}

TEST_P(CounterWindow, ABillWithoutAnAmountIsRefusedByName)
{
    // An empty charge item leaves the bill without an amount: the label shows ".00".
    addRow(kTable, "100001", 1, {"10", "", "0", "0", "0", "0", "0"});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    ASSERT_EQ(label("je"), ".00");
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("10");
    messages().clear();
    w().sButEB2Click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, "提示");
    // The missing amount is caught before the received amount is compared, with no preview and no
    // booking.
    EXPECT_EQ(messages().last().text, "应收金额必须是数字！");
    EXPECT_EQ(previews_, 0);
    EXPECT_TRUE(prints().isEmpty());
    EXPECT_TRUE(cell(kTable, "100001", "票据状态").isNull());
}

TEST_P(CounterWindow, BillFollowsTheRowMovedByTheKeys)
{
    addRow(kTable, "100001", 1, metered("10"));
    addRow(kTable, "100002", 2, metered("20"));
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    ASSERT_EQ(w().sGrid_EB->model()->rowCount(), 2);
    EXPECT_TRUE(w().CurrentCustomerNo.isEmpty());  // filling the grid loads no bill

    // Sends the key straight to the grid, the way the cashier's arrow keys reach it.
    const auto key = [&](QWidget* grid, Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
    };
    key(w().sGrid_EB, Qt::Key_Down);
    key(w().sGrid_EB, Qt::Key_Down);
    ASSERT_EQ(w().sGrid_EB->currentIndex().row(), 1);
    EXPECT_EQ(w().CurrentCustomerNo, "100002");
    EXPECT_EQ(label("yhbh"), "100002");
    // 20 × 0.057 = 1.14, so 21.14 is due, invoiced as 21.
    EXPECT_EQ(label("je"), "21.00");  // 20 + 1.14, raised to the limits of settlement

    // "打印" books the highlighted bill.
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("21");
    w().sButEB2Click();
    // Only the highlighted 100002 is booked.
    EXPECT_EQ(cell(kTable, "100002", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());

    key(w().sGrid_EB, Qt::Key_Up);
    EXPECT_EQ(w().CurrentCustomerNo, "100001");
    // 10 × 0.057 = 0.57, so 10.57 is due, invoiced as 11; the key Up loaded it without a click.
    EXPECT_EQ(label("je"), "11.00");
    EXPECT_EQ(w().CurrentBillState, "未打印");
}

TEST_P(CounterWindow, HistoryShowsItsColumnsWholeAndLoadsABillOnAClickOnly)
{
    // Customer 100001 left two bills of the old plan: S100001's unpaid, SB1000012345's printed.
    makePlan(kOldPlan, QStringLiteral("完成"));
    // Unpaid bill of 40 on meter S100001.
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    // A bill of 20 on the old plan that is already printed.
    addRow(kOldTable, "100001", 2, metered("20"), QStringLiteral("已打印"));
    sql(QStringLiteral("update %1 set 水表编号 = 'SB1000012345' where 本组序号 = 2").arg(kOldTable));
    addRow(kTable, "100001", 1, metered("10"));
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间, 水表编号) values ('100001', ?, '2010-04-01', "
                       "'S100001'), ('100001', ?, '2010-04-01', 'SB1000012345')"),
        {kOldPlan, kOldPlan});
    login("007", "pw");
    // Showing the window gives the history grid a real viewport, whose width the layout checks
    // below need.
    w().show();
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    QTableWidget* history = w().sGrid_E;
    ASSERT_EQ(history->rowCount(), 2);
    // Lets pending layout and resize events run so the section sizes are final before they are
    // measured.
    QCoreApplication::processEvents();

    // Every caption and cell whole, and all columns at once: no sideways scrolling.
    const QHeaderView* header = history->horizontalHeader();
    int columns = 0;
    // Sums every column's width; column 0 is left out of the size-hint checks because it is held
    // at 8 pixels.
    for (int c = 0; c < header->count(); ++c) {
        columns += header->sectionSize(c);
        if (c == 0)
            continue;
        SCOPED_TRACE(history->horizontalHeaderItem(c)->text().toStdString());
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
        EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView*>(history)->sizeHintForColumn(c));
    }
    EXPECT_EQ(header->sectionSize(0), 8);
    // The summed widths fit the viewport, so no column needs horizontal scrolling.
    EXPECT_LE(columns, history->viewport()->width());

    // The keys move through the history and load nothing; the bill on display stays.
    messages().clear();
    const auto key = [&](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(history, &press);
    };
    // Down, Down, Up, Down leaves the highlight on row 1.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(history->currentRow(), 1);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    // The bill shown is still the current plan's 100001 bill loaded by the search grid click,
    // 11.00.
    EXPECT_EQ(label("sbh"), "S100001");
    EXPECT_EQ(label("je"), "11.00");

    // A click loads the clicked bill, once.
    const auto click = [&](int row) {
        const QPoint at = history->visualItemRect(history->item(row, 1)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), history->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(history->viewport(), &event);
        }
    };
    click(0);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(label("sbh"), "S100001");
    EXPECT_EQ(label("je"), "46.00");  // 40 + 49 days × 0.003 × 40
    click(1);
    // Clicking the printed bill gives exactly one message and still shows that bill's meter.
    EXPECT_EQ(messages().texts(), QStringList{"该用户发票已经打印！"});
    EXPECT_EQ(label("sbh"), "SB1000012345");
}

TEST_P(CounterWindow, ALongSearchShowsItsRowsInPagesAndAnyRowLoadsItsBill)
{
    // Filed out of order. 100007 and 100003 share a position and keep the order they were filed in, across
    // the end of the first page.
    struct Row {
        const char* customer;
        int position;
        const char* amount;
        const char* master;
    };
    // Sorted by master, then position, then filing order: M1's 100001 at 1, 100007 and 100003 at
    // 2, 100002 at 3, 100006 at 10, then M2's 100004 and 100005; 10 sorts after 3 as a number.
    const Row rows[] = {{"100005", 2, "50", "M2"}, {"100002", 3, "20", "M1"}, {"100007", 2, "70", "M1"},
                        {"100003", 2, "30", "M1"}, {"100001", 1, "10", "M1"}, {"100004", 1, "40", "M2"},
                        {"100006", 10, "60", "M1"}};
    for (const Row& r : rows)
        addRow(kTable, QString::fromLatin1(r.customer), r.position, metered(r.amount), QVariant(),
               QString::fromLatin1(r.master));
    login("007", "pw");
    openChargingOn(kPlan);
    // Pages of two rows, with at most two pages kept, so seven rows cannot all stay in memory.
    w().customerRows->list().setPageSize(2);
    w().customerRows->list().setWindowPages(2);
    w().sButEA2Click();

    QAbstractItemModel* grid = w().sGrid_EB->model();
    ASSERT_EQ(grid->rowCount(), 2);  // one page until the view asks for more
    // Pulls every page in, as scrolling to the end would.
    while (grid->canFetchMore({}))
        grid->fetchMore({});
    QStringList customers;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Column 0 is blank on every row; it is the 8-pixel column checked below.
        EXPECT_TRUE(grid->index(r, 0).data().toString().isEmpty());
        customers << grid->index(r, 1).data().toString();
    }
    EXPECT_EQ(customers, (QStringList{"100001", "100007", "100003", "100002", "100006", "100004", "100005"}));
    EXPECT_EQ(grid->columnCount(), 6);
    EXPECT_EQ(grid->headerData(5, Qt::Horizontal).toString(), "本组序号");
    EXPECT_EQ(w().sGrid_EB->columnWidth(0), 8);
    EXPECT_EQ(w().sGrid_EB->columnWidth(5), 70);
    EXPECT_TRUE(w().CurrentCustomerNo.isEmpty());

    // The second page has left memory by now; a click on its row reads it again. 30 × 1.057 = 31.71 → 32.
    w().sGrid_EB->setCurrentIndex(grid->index(2, 2));
    EXPECT_EQ(w().CurrentCustomerNo, "100003");
    EXPECT_EQ(label("sbh"), "S100003");
    EXPECT_EQ(label("je"), "32.00");
    // The last row: 50 × 1.057 = 52.85 → 53.
    w().sGrid_EB->setCurrentIndex(grid->index(6, 1));
    EXPECT_EQ(w().CurrentCustomerNo, "100005");
    EXPECT_EQ(label("je"), "53.00");

    // No match: one blank row.
    w().sEdit_ED->setText("9");
    w().sButEA2Click();
    // An empty search result still leaves one blank row and all six columns.
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->index(0, 1).data().toString().isEmpty());
    EXPECT_EQ(grid->columnCount(), 6);
}

TEST_P(CounterWindow, EarlierBillWithFactorZeroHasNoFee)
{
    makePlan(kOldPlan, QStringLiteral("完成"));
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    addRow(kTable, "100001", 1, metered("10"));
    // The late fee of that bill starts only after today.
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间) values ('100001', ?, '2010-06-01')"), {kOldPlan});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    w().sGrid_EClick(0);
    // The fee is stored as 0.00, not left empty.
    EXPECT_EQ(money(kOldTable, "100001", "滞纳金"), "0.00");
    EXPECT_EQ(label("je"), "40.00");
}

TEST_P(CounterWindow, UnsettledCustomerIsChargedAsSettlementWould)
{
    // Each settlement mode, including one where the 10 metered falls below the minimum of 20.
    const struct {
        const char* mode;
        const char* metered;
        const char* minimum;
    } cases[] = {
        {"用水量*用水单价", "30", "20"},
        {"基数*用水单价", "30", "20"},
        {"基数*用水单价", "10", "20"},
        {"(基数+用水量)*用水单价", "30", "20"},
    };
    login("007", "pw");
    openChargingOn(kPlan);
    int i = 0;
    for (const auto& c : cases) {
        ++i;
        // Twins on two master meters: the desk charges one before settlement, settlement the other.
        const QString desk = QStringLiteral("10000%1").arg(i), settled = QStringLiteral("20000%1").arg(i);
        const QString deskMaster = QStringLiteral("A%1").arg(i), settledMaster = QStringLiteral("B%1").arg(i);
        Items items = metered(c.metered);
        // Item 4 of the row's charge items takes the case's minimum.
        items[4] = QString::fromLatin1(c.minimum);
        addRow(kTable, desk, 1, items, QVariant(), deskMaster);
        addRow(kTable, settled, 1, items, QVariant(), settledMaster);
        sql(QStringLiteral("update %1 set 收费方式 = ? where 用户编号 in (?, ?)").arg(kTable),
            {QString::fromUtf8(c.mode), desk, settled});
        // Only the B master is settled, so the A twin reaches the desk unsettled and is charged by
        // the click below.
        ASSERT_TRUE(finance::settleMasterMeter(conn(), kPlan, settledMaster, kToday).done());

        w().sEdit_ED->setText(desk);
        w().sButEA2Click();
        w().sGrid_EBClick(0);
        // The desk's figures for every money column must equal settlement's for the same inputs.
        for (const char* column : {"抄表水费", "最小需量", "滞纳金", "本期金额", "开票金额", "累积欠费"})
            EXPECT_EQ(money(kTable, desk, column), money(kTable, settled, column)) << c.mode << " " << column;
        // The label shows settlement's whole invoiced amount with .00 appended.
        EXPECT_EQ(label("je"), money(kTable, settled, "开票金额", 0) + ".00") << c.mode;
    }
}

TEST_P(CounterWindow, PrintOffersThePrintDialog)
{
    addRow(kTable, "100001", 1, metered("10"));
    addRow(kTable, "100002", 2, metered("20"));
    // A printer target routes the job through the print dialog.
    invoice::setPrintTargetChooser([](const QString&) { return invoice::PrintTarget{"柜台打印机", QString()}; });
    const QString file = QDir(home()).filePath("dialog.pdf");
    int dialogs = 0;
    bool print = false;
    // The dialog hook returns the print flag: false is the cashier's cancel.
    w().printDialog = [&](QPrinter& printer) {
        ++dialogs;
        // The cashier's choice: here a file and two copies.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCopyCount(2);
        return print;
    };
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("20");

    // Cancelled in the dialog: nothing printed, nothing booked, nothing said.
    messages().clear();
    w().sButEB2Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(messages().empty());
    // A cancelled dialog writes no file.
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());

    print = true;
    w().sButEB2Click();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_TRUE(messages().empty());  // a printer: no PDF notice
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    // A job through the dialog is not recorded in prints().
    EXPECT_TRUE(prints().isEmpty());
}

TEST_P(CounterWindow, PrintStateResetTakesTheMasterAsTyped)
{
    // Three customers at positions 1 to 3 under the default master, all printed.
    for (int p = 1; p <= 3; ++p)
        addRow(kTable, QStringLiteral("10000%1").arg(p), p, metered("1"), QStringLiteral("已打印"));
    // Cashier 009 has the rights flags this test and the next need for the reset.
    addCashier("009", "管理员", "pw", 0, 1);
    login("009", "pw");
    openChargingOn(kPlan);
    w().sButEB3Click();
    ASSERT_TRUE(w().sPanFrmEC->isVisibleTo(&w()));

    // A master meter typed with a leading blank is no master meter of the plan.
    w().sCmbBox_EC1->setEditText(" M1");
    w().sEdit_EC1->setText("2");
    w().sEdit_EC2->setText("3");
    w().sBut_EC2Click();
    // The unmatched master resets nothing, even though the position range matches.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '未打印'").arg(kTable)).toInt(), 0);

    w().sButEB3Click();
    w().sCmbBox_EC1->setEditText("M1");
    // Positions 2 to 3 on M1: 100002 and 100003 are reset, 100001 at position 1 keeps its state.
    w().sEdit_EC1->setText("2");
    w().sEdit_EC2->setText("3");
    w().sBut_EC2Click();
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100002", "票据状态").toString(), "未打印");
    EXPECT_EQ(cell(kTable, "100003", "票据状态").toString(), "未打印");
    // A successful reset closes the sub-panel.
    EXPECT_FALSE(w().sPanFrmEC->isVisibleTo(&w()));
}

// The reset reopens paid bills: the cashier logged in when its "确定" is pressed must hold 系统管理, whoever
// opened the sub-panel; "重新登录" closes the sub-panel.
TEST_P(CounterWindow, PrintStateResetNeedsTheAdminRightOfTheCashierLoggedInNow)
{
    addRow(kTable, "100004", 1, metered("99"), QStringLiteral("已打印"));
    sql(QStringLiteral("update %1 set 票据编号 = 777, 收费人员 = '李会计'").arg(kTable));
    addCashier("009", "管理员", "pw", 0, 1);
    const struct {
        const char* next;  // the cashier who logs in after the administrator opened the sub-panel
        bool resets;
    } cases[] = {{"007", false}, {"009", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        // Every case starts with the bill printed again, since the previous case may have reset
        // it.
        sql(QStringLiteral("update %1 set 票据状态 = '已打印'").arg(kTable));
        login("009", "pw");
        openChargingOn(kPlan);
        w().sButEB3Click();
        ASSERT_TRUE(w().sPanFrmEC->isVisibleTo(&w()));
        // 重新登录 closes the sub-panel the administrator opened.
        w().bsSkinButton2Click();
        EXPECT_FALSE(w().sPanFrmEC->isVisibleTo(&w()));
        w().sEditA1->setText(c.next);
        // Leaves the number field before the password is typed, as moving focus away would.
        w().sEditA1Exit();
        w().sEditA3->setText("pw");
        w().sButA1Click();
        ASSERT_EQ(w().EmployeeNo, c.next);
        openChargingOn(kPlan);
        // The sub-panel's "确定" as the administrator left it filled in.
        w().sCmbBox_EC1->setEditText("M1");
        w().sEdit_EC1->setText("1");
        w().sEdit_EC2->setText("1");
        messages().clear();
        w().sBut_EC2Click();
        EXPECT_EQ(cell(kTable, "100004", "票据状态").toString(), c.resets ? "未打印" : "已打印");
        if (!c.resets) {
            ASSERT_EQ(messages().messages.size(), 1u);
            EXPECT_EQ(messages().last().text, "你没有该功能的操作权限!");
            EXPECT_EQ(messages().last().caption, "提示");
        }
        // The reset changes only the print state; the cashier who charged the bill is kept.
        EXPECT_EQ(cell(kTable, "100004", "收费人员").toString(), "李会计");
    }
}

}  // namespace
