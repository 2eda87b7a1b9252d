// The reading grid under a clerk's own keys and clicks: leaving a row computes it, the cursor ends where the
// clerk moved, and each reading is stored on the row it was typed into. The window is modal, as the entry
// export shows it, and its boxes are real ones with event loops of their own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTimer>

#include "db_fixture.h"
#include "display_support.h"
#include "mrdg_window.h"
#include "plans.h"
#include "string_grid.h"
#include "x_input.h"

using namespace quorvel;
using namespace quorvel::test;
using quorvel::reading::StringGrid;

namespace {

const QString kBookPlan = QStringLiteral("2010N5_2010N6");
const QString kBookTable = QStringLiteral("CB_2010N5_2010N6_A");

// Five customers of book 1 of M1, 王一 … 王五, last read at 100, 200, … 500; the last one read again at 510.
class ReadingMovesOnScreen : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(x::available()) << "the X server has no XTest extension";
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 总表维护, 抄表人员) values ('001', '张三', 'pw', 1, 1)"));
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('A居民', 2.5, 0.8, 0.2)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('A居民', 'LXS-15', 3)"));
        sql(QStringLiteral("insert into D_总表信息 (水表编号, 总表名称, 总表别名, 管理人员, 总表性质, 贴补水量, 是否核减, 抄表示数) "
                           "values ('Z001', 'M1', 'M1A', '张三', '一级总表', 0, 0, 1000)"));
        const QStringList names{"王一", "王二", "王三", "王四", "王五"};
        for (int i = 1; i <= 5; ++i) {
            const QString customer = QString::number(100010 + i);
            const QString meter = QStringLiteral("B0%1").arg(i);
            sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"), {customer, names[i - 1]});
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'LXS-15', '在用', 99999)"),
                {meter});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, 收费方式, 用户状态) "
                               "values (?, ?, 'A居民', 0, 'M1', '1', ?, '用水量*用水单价', '正常')"),
                {customer, meter, i});
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减, 抄表时间, 抄表计划) "
                               "values (?, ?, ?, 0, 0, 0, '4', '2010N3_2010N4')"),
                {customer, meter, 100 * i});
        }
        reading::GenerationInput in;
        in.name = kBookPlan;
        in.date = QStringLiteral("2010-06-05");
        in.masters = {QStringLiteral("M1")};
        in.startMonth = QStringLiteral("5");
        in.endMonth = QStringLiteral("6");
        const reading::Outcome out = reading::generatePlan(conn(), in);
        ASSERT_TRUE(out.written) << out.error.toStdString();
        sql(QStringLiteral("update %1 set 本期示数 = 510, 抄表水量 = 10, 抄表水费 = 25 where 用户编号 = '100015'").arg(kBookTable));
    }

    // The book's stored readings in its order, "-" for none.
    QString readings()
    {
        QStringList out;
        QSqlQuery q = sql(QStringLiteral("select 本期示数 from %1 order by 本组序号").arg(kBookTable));
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("-") : QString::number(q.value(0).toLongLong()));
        return out.join(QLatin1Char('|'));
    }
};

TEST_P(ReadingMovesOnScreen, EachReadingLandsOnTheRowTypedAndTheCursorWhereTheClerkMoved)
{
    TFrm_MRDG window;
    window.attach(&conn(), QStringLiteral("001"), QStringLiteral("一厂"));
    ASSERT_TRUE(window.readEmployee());
    StringGrid* grid = window.sGrid_M;
    const auto keyboardOnGrid = [&] { return x::hasFocus(&window) && QApplication::focusWidget() == grid; };
    const auto cellAt = [&](int column, int row) {
        return grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(row, column)).center());
    };

    // Waits until the cell (column, row) is current and highlighted, the keyboard is on the grid and the book
    // holds `stored`.
    const auto expectState = [&](const char* after, int column, int row, const QString& stored) {
        SCOPED_TRACE(after);
        const bool reached = waitFor([&] {
            return grid->col() == column && grid->row() == row && grid->selectionModel()->isSelected(grid->currentIndex()) &&
                   keyboardOnGrid() && readings() == stored;
        });
        EXPECT_TRUE(reached) << "current column " << grid->col() << ", row " << grid->row() << " for column " << column
                             << ", row " << row << "; stored " << readings().toStdString() << " for " << stored.toStdString()
                             << "; " << x::focusNow();
        return reached;
    };

    // Runs `move`; the box it shows is answered with the button `answer` once the box has the keyboard. Returns
    // the box's text.
    const auto answering = [&](const QString& answer, const std::function<void()>& move) {
        QString shown;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !x::hasFocus(box))
                return;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() != answer)
                    continue;
                poll.stop();
                shown = box->text();
                x::click(button->mapToGlobal(button->rect().center()));
            }
        });
        poll.start();
        move();
        EXPECT_TRUE(waitFor([&] { return !shown.isEmpty() && QApplication::activeModalWidget() == &window; }))
            << "no box answered " << answer.toStdString() << "; " << x::focusNow();
        return shown;
    };

    RealMessageBoxes boxes;
    QTimer::singleShot(0, &window, [&] {
        window.bsSkinButton5Click();
        window.sButD1Click();
        window.sCmbBoxDA1->setCurrentText(kBookPlan);
        window.sCmbBoxDA2->setCurrentText(QStringLiteral("M1"));
        window.sCmbBoxDA3->setCurrentText(QStringLiteral("1"));
        window.sButDA2Click();
        [&] {
            ASSERT_EQ(grid->rowCountAll(), 6);
            ASSERT_TRUE(waitFor(keyboardOnGrid)) << x::focusNow();

            // Readings typed down the book to its last row, which holds one already.
            x::click(cellAt(6, 1));
            ASSERT_TRUE(expectState("a click on the first row", 6, 1, "-|-|-|-|510"));
            x::type(QStringLiteral("110"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("110 and Enter", 6, 2, "110|-|-|-|510"));
            x::type(QStringLiteral("210"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("210 and Enter", 6, 3, "110|210|-|-|510"));
            x::type(QStringLiteral("310"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("310 and Enter", 6, 4, "110|210|310|-|510"));
            x::type(QStringLiteral("410"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("410 and Enter", 6, 5, "110|210|310|410|510"));

            // Away from the last row, which holds a reading.
            x::click(cellAt(6, 1));
            ASSERT_TRUE(expectState("a click on the first row from the last", 6, 1, "110|210|310|410|510"));
            x::type(QStringLiteral("120"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("120 and Enter on the first row", 6, 2, "120|210|310|410|510"));
            x::type(QStringLiteral("220"));
            x::key(Qt::Key_Up);
            ASSERT_TRUE(expectState("220 and Up", 6, 1, "120|220|310|410|510"));
            x::type(QStringLiteral("130"));
            x::key(Qt::Key_Down);
            ASSERT_TRUE(expectState("130 and Down", 6, 2, "130|220|310|410|510"));
            for (int row = 3; row <= 5; ++row) {
                x::key(Qt::Key_Down);
                ASSERT_TRUE(expectState("Down", 6, row, "130|220|310|410|510"));
            }
            x::key(Qt::Key_PageUp);
            ASSERT_TRUE(expectState("PageUp from the last row", 6, 1, "130|220|310|410|510"));
            x::click(cellAt(6, 5));
            ASSERT_TRUE(expectState("a click on the last row", 6, 5, "130|220|310|410|510"));
            x::type(QStringLiteral("530"));
            x::key(Qt::Key_Tab);
            ASSERT_TRUE(expectState("530 and Tab", 7, 5, "130|220|310|410|530"));

            // A reading below the previous one: the question names the row left. Yes lets the move stand with
            // the reading not computed; no empties the cell and keeps the clerk on it.
            x::click(cellAt(6, 3));
            ASSERT_TRUE(expectState("a click on the third row", 6, 3, "130|220|310|410|530"));
            x::type(QStringLiteral("290"));
            EXPECT_EQ(answering(QStringLiteral("是"), [] { x::key(Qt::Key_Up); }).toStdString(),
                      "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“");
            ASSERT_TRUE(expectState("290, Up and yes", 6, 2, "130|220|310|410|530"));
            EXPECT_EQ(grid->cell(6, 3).toStdString(), "290");
            x::click(cellAt(6, 3));
            ASSERT_TRUE(expectState("a click on the third row again", 6, 3, "130|220|310|410|530"));
            x::type(QStringLiteral("280"));
            EXPECT_EQ(answering(QStringLiteral("否"), [&] { x::click(cellAt(6, 1)); }).toStdString(),
                      "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“");
            ASSERT_TRUE(expectState("280, a click on the first row and no", 6, 3, "130|220|310|410|530"));
            EXPECT_EQ(grid->cell(6, 3).toStdString(), "");
            x::type(QStringLiteral("330"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("330 and Enter", 6, 4, "130|220|330|410|530"));

            // A reading and Up, then a rollover on the row above: asked and stored for that row's customer.
            x::type(QStringLiteral("420"));
            x::key(Qt::Key_Up);
            ASSERT_TRUE(expectState("420 and Up", 6, 3, "130|220|330|420|530"));
            x::type(QStringLiteral("290"));
            EXPECT_EQ(answering(QStringLiteral("是"), [] { x::key(Qt::Key_Return); }).toStdString(),
                      "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
            ASSERT_TRUE(expectState("290, Enter and yes", 6, 4, "130|220|290|420|530"));
            EXPECT_EQ(scalar(QStringLiteral("select 抄表水量 from %1 where 用户编号 = '100013'").arg(kBookTable)).toInt(), 99989);

            // A reading the unit refuses: the box shows, nothing is stored, and the move stands.
            x::type(QStringLiteral("100000"));
            EXPECT_EQ(answering(QStringLiteral("确定"), [] { x::key(Qt::Key_PageUp); }).toStdString(),
                      "本期示数不能大于水表的最大示数99999！");
            ASSERT_TRUE(expectState("100000, PageUp and OK", 6, 1, "130|220|290|420|530"));
            EXPECT_EQ(grid->cell(6, 4).toStdString(), "100000");
            x::type(QStringLiteral("140"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("140 and Enter", 6, 2, "140|220|290|420|530"));
        }();
        window.done(0);
    });
    // Shown once, as the entry export shows it.
    window.exec();
}

QUORVEL_DB_TEST(ReadingMovesOnScreen);

}  // namespace
