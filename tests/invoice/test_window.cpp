#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>

#include "invm_window.h"
#include "invoice_fixture.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

class InvoiceWindow : public InvoiceTest {
protected:
    // Rights in the frame's order: 申请人员 … 系统管理.
    std::unique_ptr<TFrm_INVM> openWindow(int invoicer = 1, int admin = 0)
    {
        const QString number = QStringLiteral("00%1").arg(++employees_);
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员, 系统管理) values (?, ?, ?, ?, ?)"),
            {number, QStringLiteral("票员"), QStringLiteral("pw"), invoicer, admin});
        auto window = std::make_unique<TFrm_INVM>();
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        window->Today = QDate(2010, 5, 20);
        return window;
    }
    int logRows() { return scalar(QStringLiteral("select count(*) from V_系统日志")).toInt(); }
    QString picturePath()
    {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = home() + QStringLiteral("/form.jpg");
        image.save(path, "JPG");
        return path;
    }

private:
    int employees_ = 0;
};

TEST_P(InvoiceWindow, FunctionButtonsCheckConnectionRightAndLog)
{
    auto none = openWindow(0, 0);
    for (auto handler : {&TFrm_INVM::bsSkinButton8Click, &TFrm_INVM::bsSkinButton4Click,
                         &TFrm_INVM::bsSkinButton5Click, &TFrm_INVM::bsSkinButton6Click,
                         &TFrm_INVM::bsSkinButton7Click}) {
        ((*none).*handler)();
        EXPECT_EQ(messages().last().text, QStringLiteral("你没有该功能的操作权限!"));
        EXPECT_EQ(messages().last().icon, MsgIcon::Information);
    }
    EXPECT_EQ(logRows(), 0);

    auto w = openWindow(0, 1);
    messages().clear();
    w->bsSkinButton5Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:票据维护"));
    EXPECT_EQ(w->sPanFrmD->title(), QStringLiteral("票据维护"));
    w->bsSkinButton8Click();
    w->bsSkinButton4Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:票据维护"));  // unchanged by the layout panels
    EXPECT_TRUE(w->sPanFrmF->isVisible());
    EXPECT_FALSE(w->sPanFrmD->isVisible());
    w->bsSkinButton7Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:收费卡打印"));
    w->bsSkinButton6Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(logRows(), 3);
    EXPECT_FALSE(w->sButD4->isEnabled());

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
    w->sButDA2Click();
    EXPECT_FALSE(w->sPanFrmDA->isVisible());
    EXPECT_EQ(w->listQuery()->rowCount(), 5);
    w->sButD1Click();
    w->sEditDA1->setText(QStringLiteral("104"));
    w->sEditDA2->setText(QStringLiteral("110"));
    w->sButDA2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("有部分票据已经入库,请重新设置入库票据号!"));
    EXPECT_TRUE(w->sEditDA1->text().isEmpty());
    EXPECT_TRUE(w->sPanFrmDA->isVisible());
}

TEST_P(InvoiceWindow, DesignerStoresManagerShowsAndDeletes)
{
    auto w = openWindow();
    w->bsSkinButton8Click();
    w->sBut_C2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请先加载图片，然后再保存入库!"));
    ASSERT_TRUE(w->loadDesignerPicture(picturePath()));
    w->sEdit_CC->setText(QStringLiteral("票样A"));
    w->sEdit_CA->setText(QStringLiteral("100"));
    w->sEdit_CB->setText(QStringLiteral("200"));
    EXPECT_EQ(w->Img_CA->size(), QSize(756, 378));
    w->designerLabels[0]->move(w->Img_CA->x() - 10, w->Img_CA->y() + 7);
    messages().clear();
    w->sBut_C2Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select bzxh_x from T_票据图片")).toInt(), -10);
    EXPECT_EQ(scalar(QStringLiteral("select bzxh_y from T_票据图片")).toInt(), 7);
    w->sBut_C2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("该票据名称已经存在，请检查好后再设置!"));

    w->bsSkinButton4Click();
    ASSERT_EQ(w->sListBox_D->count(), 1);
    w->sListBox_D->setCurrentRow(0);
    w->sListBox_DListBoxClick();
    EXPECT_EQ(w->sMemo_D->toPlainText(), QStringLiteral("票据名：票样A\n票据宽：200\n票据长：100"));
    EXPECT_EQ(w->Img_D->size(), QSize(660, 330));
    messages().answerNext(false);
    w->sBut_FClick();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片")).toInt(), 1);
    messages().answerNext(true);
    w->sBut_FClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("删除票据将不可能回复，你确实要删除吗？"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片")).toInt(), 0);
    EXPECT_EQ(w->sListBox_D->count(), 0);
}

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
    ASSERT_TRUE(w->loadDesignerPicture(picturePath()));
    InvoiceLayout layout;
    layout.name = QStringLiteral("票样A");
    QFile file(picturePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    layout.picture = file.readAll();
    layout.positions[0] = QPoint(-5, 20);
    ASSERT_TRUE(storeLayout(conn(), layout, QStringLiteral("100"), QStringLiteral("200")).done());

    w->bsSkinButton6Click();
    w->sButE1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("选择你要打印的抄表计划"));
    w->sCmbBoxE1->setCurrentIndex(w->sCmbBoxE1->findText(kPlan));
    EXPECT_EQ(w->sCmbBoxE1->toolTip(), QStringLiteral("M12&M1&"));
    EXPECT_EQ(w->sCmbBoxEA11->count(), 2);  // "M2" has no ";" after it
    EXPECT_EQ(w->listQuery()->rowCount(), 3);
    w->sButE1Click();
    EXPECT_TRUE(w->sPanFrmEA->isVisible());

    w->sCmbBoxEA->setCurrentIndex(0);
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
    EXPECT_EQ(w->listQuery()->rowCount(), 2);
    w->sButE4Click();
    EXPECT_EQ(w->listQuery()->rowCount(), 1);

    // The reset needs 系统管理.
    w->bsSkinSpeedButton7Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有操作该功能的权限，对不起啦！"));
    auto admin = openWindow(1, 1);
    admin->bsSkinButton6Click();
    admin->sCmbBoxE1->setCurrentIndex(admin->sCmbBoxE1->findText(kPlan));
    admin->bsSkinSpeedButton7Click();
    EXPECT_TRUE(admin->sPanFrmEC->isVisible());
    admin->sCmbBox_EC1->setCurrentText(QStringLiteral("M1"));
    admin->sEdit_EC1->setText(QStringLiteral("2"));
    admin->sEdit_EC2->setText(QStringLiteral("3"));
    admin->sBut_EC2Click();
    EXPECT_FALSE(admin->sPanFrmEC->isVisible());
    EXPECT_EQ(rowText("c2", "票据状态"), QStringLiteral("未打印"));
}

TEST_P(InvoiceWindow, WaterCardPanelSelects)
{
    sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1')"));
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('c1', '张')"));
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称, 本组序号) values ('c1', 'W1', 'M1', 1)"));
    sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号) values ('W1', 'DN15')"));
    sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values ('c1', 'W1', 9)"));
    auto w = openWindow();
    w->bsSkinButton7Click();
    EXPECT_EQ(w->sEdit_G2->text(), QStringLiteral("1~1"));
    w->sEdit_G1->setText(QStringLiteral("x"));
    w->sCmbBox_G->setCurrentIndex(0);
    EXPECT_TRUE(w->sEdit_G1->text().isEmpty());
    EXPECT_EQ(w->Cards.size(), 1u);
    EXPECT_EQ(w->sStaPanA->text(), QStringLiteral("第1页   共1页"));
    w->sEdit_G1KeyPress();
    EXPECT_EQ(messages().last().text, QStringLiteral("请输入你要打表卡的用户编号!"));
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(pdfCount(), 1);
    expectPrivatePrints();
}

QUORVEL_DB_TEST(InvoiceWindow);

}  // namespace
