/*
 * Checks the invoice-layout side of the counter window: a stored layout sizing and placing the
 * print preview, the designer panel that builds a layout from a picture and dragged labels, and
 * the manager panel that lists, shows and deletes layouts. Layouts are stored with a length and a
 * width in millimetres, and invoice::mmToPixels turns width into the preview's pixel width and
 * length into its height. The designer and the preview share field positions, so a drag on a
 * preview label moves the designer's label. What the designer stores is then listed by the
 * separate invoice window on the same connection.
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

#include "desk_window_fixture.h"
#include "halvex_window.h"
#include "invm_window.h"
#include "invoice_layout.h"
#include "jpeg.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

TEST_P(CounterWindow, AppliedLayoutPlacesThePreviewAndPrintsTheBackground)
{
    invoice::InvoiceLayout layout;
    layout.name = "标准票";
    layout.picture = jpeg(100, 60, Qt::yellow);
    // The amount field sits at (40, 30) relative to the picture.
    layout.positions[invoice::fieldIndex("je")] = QPoint(40, 30);
    ASSERT_TRUE(invoice::storeLayout(conn(), layout, "80", "120").done());
    addRow(kTable, "100001", 1, metered("10"));

    login("007", "pw");
    openChargingOn(kPlan);
    w().sCmbBox_EB->setCurrentIndex(w().sCmbBox_EB->findText("标准票"));
    EXPECT_EQ(w().Img_Pj->width(), invoice::mmToPixels(120));
    EXPECT_EQ(w().Img_Pj->height(), invoice::mmToPixels(80));
    QLabel* je = w().previewLabels.value("je");
    EXPECT_TRUE(je->isVisibleTo(&w()));
    // Preview labels are placed relative to the picture label, so its own position is added to the
    // stored one.
    EXPECT_EQ(je->pos(), QPoint(40, 30) + w().Img_Pj->pos());
    EXPECT_FALSE(w().InvoicePicture.isNull());

    w().sButEA2Click();
    w().sGrid_EBClick(0);
    // With this radio checked the print ends in prints() and books the bill.
    w().sRadBox_EA->setChecked(true);
    w().sEdit_EE->setText("7001");
    w().sEdit_EF->setText("20");
    w().sButEB2Click();
    ASSERT_EQ(prints().size(), 1);
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
}

TEST_P(CounterWindow, DesignerMakesALayoutTheInvoiceWindowLists)
{
    login("007", "pw");
    w().bsSkinButton4Click();
    invoice::LayoutDesigner* designer = w().sPanFrmC;
    ASSERT_TRUE(designer->isVisibleTo(&w()));
    EXPECT_EQ(designer->title(), "票据样式管理");
    // Opening the designer writes an entry to the system log under the cashier's name.
    EXPECT_EQ(scalar("select 操作 from V_系统日志 where 姓名 = '王五'").toString(), "进入票据管理->票据样式管理系统");

    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = QDir(home()).filePath("form.jpg");
    ASSERT_TRUE(image.save(path, "JPG"));
    // Replaces the picture file dialog with one that returns the saved JPEG, and puts the previous
    // chooser back right after the click.
    const auto previous = std::exchange(invoice::LayoutDesigner::pictureFileChooser(), [&](QWidget*) { return path; });
    designer->findChild<QPushButton*>("sBut_C1")->click();  // 加载票样 through the picture dialog
    invoice::LayoutDesigner::pictureFileChooser() = previous;
    ASSERT_FALSE(designer->DesignerPictureBytes.isEmpty());
    designer->sEdit_CC->setText("柜台票");
    designer->sEdit_CA->setText("80");
    designer->sEdit_CB->setText("120");
    // Width 120 and length 80 set the picture's size the same way as a stored layout does.
    EXPECT_EQ(designer->Img_CA->size(), QSize(invoice::mmToPixels(120), invoice::mmToPixels(80)));

    // Dragging the preview label of the amount moves the designer's amount label by the same offset.
    QLabel* je = designer->designerLabels[invoice::fieldIndex("je")];
    const QPoint before = je->pos();
    QLabel* preview = w().previewLabels.value("je");
    const QPoint previewAt = preview->pos();
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), preview->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(preview, &event);
    };
    mouse(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {32, 12}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {32, 12}, Qt::NoButton);
    // The drag from (2, 2) to (32, 12) moves the designer's label by (30, 10).
    EXPECT_EQ(je->pos(), before + QPoint(30, 10));
    // The preview label itself stays where it was.
    EXPECT_EQ(preview->pos(), previewAt);

    messages().clear();
    designer->findChild<QPushButton*>("sBut_C2")->click();  // 票据入库
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    // The stored x is the label's position relative to the designer picture, not to the panel.
    EXPECT_EQ(scalar("select je_x from T_票据图片 where 票据名称 = '柜台票'").toInt(), je->x() - designer->Img_CA->x());
    designer->findChild<QPushButton*>("sBut_C3")->click();  // 关闭
    EXPECT_FALSE(designer->isVisibleTo(&w()));

    // The invoice window lists the layout the desk made.
    addCashier("010", "票员", "pw", 1, 0);
    ::TFrm_INVM invoices;
    invoices.attach(&conn(), "010", kPlant);
    invoices.show();  // reads the clerk's rights
    invoices.bsSkinButton4Click();
    ASSERT_EQ(invoices.sListBox_D->count(), 1);
    EXPECT_EQ(invoices.sListBox_D->item(0)->text(), "柜台票");
}

TEST_P(CounterWindow, LayoutManagerShowsTheCurrentEntryAndDeletesThatOne)
{
    const QByteArray bytes = jpeg(40, 20, Qt::green);
    const struct {
        const char* name;
        const char* length;
        const char* width;
    } samples[] = {{"甲票", "100", "200"}, {"乙票", "50", "80"}, {"丙票", "60", "90"}};
    for (const auto& sample : samples) {
        invoice::InvoiceLayout layout;
        layout.name = sample.name;
        layout.picture = bytes;
        ASSERT_TRUE(invoice::storeLayout(conn(), layout, sample.length, sample.width).done());
    }
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < w().sListBox_D->count(); ++i)
            names << w().sListBox_D->item(i)->text();
        return names;
    };
    const auto key = [&](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w().sListBox_D, &press);
    };
    login("007", "pw");
    w().bsSkinButton5Click();
    ASSERT_TRUE(w().sPanFrmD->isVisibleTo(&w()));
    ASSERT_EQ(listed(), (QStringList{"甲票", "乙票", "丙票"}));

    // Nothing shown yet: "删除票样" asks nothing and deletes nothing.
    messages().clear();
    // With no layout shown, the delete button neither asks nor deletes.
    w().sPanFrmD->findChild<QPushButton*>("bsSkinSpeedButton1")->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(invoice::layoutNames(conn()).size(), 3);

    // The keys move the highlight, and the layout shown follows it.
    w().sListBox_D->setFocus();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    ASSERT_EQ(w().sListBox_D->currentRow(), 1);
    EXPECT_EQ(w().sMemo_D->toPlainText(), "票据名：乙票\n票据宽：80\n票据长：50");
    // 264 × 165 keeps 乙票's width-to-length ratio of 80:50, 1.6.
    EXPECT_EQ(w().Img_D->size(), QSize(264, 165));
    // So does a highlight moved by the program.
    w().sListBox_D->setCurrentRow(2);
    EXPECT_EQ(w().sMemo_D->toPlainText(), "票据名：丙票\n票据宽：90\n票据长：60");
    EXPECT_FALSE(w().Img_D->pixmap().isNull());

    // "删除票样" deletes the layout shown, entry and row, and shows no other in its place.
    messages().answerNext(true);
    w().bsSkinSpeedButton1Click();
    EXPECT_EQ(messages().last().text, "删除票据将不可能回复，你确实要删除吗？");
    EXPECT_EQ(invoice::layoutNames(conn()), (QStringList{"甲票", "乙票"}));
    EXPECT_EQ(listed(), (QStringList{"甲票", "乙票"}));
    // After a delete the picture is cleared and no other layout takes its place.
    EXPECT_TRUE(w().Img_D->pixmap().isNull());
    messages().clear();
    w().bsSkinSpeedButton1Click();
    // A second delete with nothing shown asks nothing.
    EXPECT_TRUE(messages().empty());

    // Up to 甲票 by key: that is the one that goes next.
    key(Qt::Key_Up);
    EXPECT_TRUE(w().sMemo_D->toPlainText().startsWith("票据名：甲票"));
    messages().answerNext(true);
    w().bsSkinSpeedButton1Click();
    // Only the layout shown, 甲票, is deleted; 乙票 remains in the table and the list.
    EXPECT_EQ(invoice::layoutNames(conn()), QStringList{"乙票"});
    EXPECT_EQ(listed(), QStringList{"乙票"});
}

}  // namespace
