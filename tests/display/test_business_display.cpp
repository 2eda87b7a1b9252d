// The business window on a real X server: its work order preview and its material lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>

#include "busm_window.h"
#include "db_fixture.h"
#include "display_support.h"
#include "screen_checks.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kPlant = QStringLiteral("一水厂");

// The work order's print preview opens over most of the screen with its page readable, not at the dialog's
// own size with the whole page at a third of its size.
class WorkOrderPreviewDisplay : public DbTest {};

TEST_P(WorkOrderPreviewDisplay, OpensOverMostOfTheScreenWithThePageAsWideAsTheView)
{
    sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                       "检修人员, 抄表人员, 财务查询, 系统管理) values('0001','张三','abc',1,1,1,1,1,1,1,1,1)"));
    sql(QStringLiteral("insert into F_报装申请 (传票号, 用户编号, 申请日期, 申请户主, 联系人, 联系电话, 家庭住址, 用水性质, 用户性质, "
                       "收费方式, 传票状态, 所属总表, 所属账本, 账本序号, 最小需量) values ('KE-100001-1', '100001', '2010-05-01', "
                       "'王五', '王五', '555', '一路1号', '居民', '个人用水', '用水量*用水单价', '2', 'M1', '1', '3', '5')"));
    TFrm_BUSM window;
    window.attach(&conn(), QStringLiteral("0001"), kPlant);
    showAndSettle(&window);
    messages().answerNext(true);  // "你确实要打印报装勘察单?"
    const bool previewShown = whenShown(
        [](QWidget* w) { return qobject_cast<QPrintPreviewDialog*>(w) != nullptr; },
        [&](QWidget* w) {
            auto* preview = static_cast<QPrintPreviewDialog*>(w);
            expectPainted(preview, "print preview");
            const QRect available = preview->screen()->availableGeometry();
            const QRect shown = shownByX(preview);
            EXPECT_GE(shown.width(), available.width() * 8 / 10) << describe(shown);
            EXPECT_GE(shown.height(), available.height() * 8 / 10) << describe(shown);
            EXPECT_TRUE(available.contains(shown)) << describe(shown) << " beyond " << describe(available);
            auto* page = preview->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->zoomMode(), QPrintPreviewWidget::FitToWidth);
            // The A4 page at least at its own size on the screen.
            EXPECT_GE(page->zoomFactor(), 1.0);
            preview->reject();  // nothing printed
        },
        [&] { window.PrintConnectionWorkOrder(QStringLiteral("KE-100001-1"), QStringLiteral("新装勘察"), false, false, false); });
    EXPECT_TRUE(previewShown);
    window.close();
}

QUORVEL_DB_TEST(WorkOrderPreviewDisplay);

// After "材料清单" the fee panels show the stored material list: the title row, at least three materials and
// all four columns, each cell whole, at the desktop's font and at a 25 % larger one. A longer list scrolls
// its rows, never its columns.
class MaterialListDisplay : public DbTest {
protected:
    // The grid's first `shown` rows are whole in every column; with `shown` its every row, nothing scrolls.
    static void expectShown(QTableWidget* grid, int rows, int shown)
    {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_TRUE(grid->horizontalHeader()->isHidden()) << "numbered column header";
        EXPECT_TRUE(grid->verticalHeader()->isHidden()) << "numbered row header";
        ASSERT_EQ(grid->rowCount(), rows);
        ASSERT_EQ(grid->columnCount(), 4);
        const auto cellShown = [&](int r, int c) {
            const QRect cell = grid->visualRect(grid->model()->index(r, c));
            return visiblePart(grid->viewport()).contains(cell) &&
                   cell.width() >= grid->fontMetrics().horizontalAdvance(grid->item(r, c) ? grid->item(r, c)->text() : QString());
        };
        const auto allShown = [&] {
            for (int r = 0; r < shown; ++r)
                for (int c = 0; c < 4; ++c)
                    if (!cellShown(r, c))
                        return false;
            return true;
        };
        waitFor(allShown, 3000);  // the panel may still be growing to the grid on a loaded machine
        for (int r = 0; r < shown; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(cellShown(r, c)) << "row " << r << ", column " << c << ": cell "
                                             << describe(grid->visualRect(grid->model()->index(r, c))) << ", the grid shows "
                                             << describe(visiblePart(grid->viewport()));
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        if (shown == rows)
            EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
    }
};

TEST_P(MaterialListDisplay, FeePanelsShowTheirTitlesMaterialsAndColumns)
{
    // Three materials for the new connection, five for the relocation.
    const QString three = QStringLiteral("镀锌钢管-DN20(15.5*12=186)#球阀-DN20(35*2=70)#水表箱-标准型(120*1=120)#");
    const QString five = three + QStringLiteral("生料带-小卷(1.5*4=6)#弯头-DN20(3.25*6=19.5)#");
    sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                       "检修人员, 抄表人员, 财务查询, 系统管理) values('0001','张三','abc',1,1,1,1,1,1,1,1,1)"));
    sql(QStringLiteral("insert into F_报装申请 (传票号, 用户编号, 申请日期, 联系人, 用水性质, 传票状态, 材料清单) "
                       "values ('KE-100001-1', '100001', '2010-05-01', '王五', '居民', '3', ?)"),
        {three});
    sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 申请种类, 执行情况, 材料清单) "
                       "values ('KE-100002-2', '100002', '移表', '待缴费', ?)"),
        {five});
    const QFont desktop = QApplication::font();
    for (const double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        QFont font = desktop;
        if (desktop.pointSizeF() > 0)
            font.setPointSizeF(desktop.pointSizeF() * scale);
        else
            font.setPixelSize(qRound(desktop.pixelSize() * scale));
        QApplication::setFont(font);
        TFrm_BUSM w;
        w.attach(&conn(), QStringLiteral("0001"), kPlant);
        w.showMaximized();
        showAndSettle(&w);
        waitFor([&] { return w.isMaximized(); });

        w.bsSkinButton4Click();
        w.bsSkinSpeedButton3Click();
        w.sCmbBoxC31->setCurrentIndex(w.sCmbBoxC31->findText(QStringLiteral("KE-100001-1")));
        w.sButC34Click();
        expectShown(w.sStringGridC31, 5, 5);  // the titles, three materials and the empty row

        w.bsSkinButton11Click();
        w.control<QPushButton>(QStringLiteral("sButJ4"))->click();
        w.control<QComboBox>(QStringLiteral("sCmbBoxJ41"))->setCurrentIndex(0);
        w.control<QPushButton>(QStringLiteral("sButJ43"))->click();
        expectShown(w.control<QTableWidget>(QStringLiteral("sStringGridJ41")), 7, 4);
        w.close();
    }
    QApplication::setFont(desktop);
}

QUORVEL_DB_TEST(MaterialListDisplay);

}  // namespace
