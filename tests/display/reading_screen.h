#pragma once
// The reading grid on a real X server: a book of five customers and the helpers that drive the grid with a
// clerk's own keys and clicks and wait for what the grid and the table then hold.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTimer>
#include <functional>

#include "db_fixture.h"
#include "display_support.h"
#include "mrdg_window.h"
#include "plans.h"
#include "string_grid.h"
#include "x_input.h"

namespace quorvel::test {

inline const QString kBookPlan = QStringLiteral("2010N5_2010N6");
inline const QString kBookTable = QStringLiteral("CB_2010N5_2010N6_A");

// Five customers of book 1 of M1, 王一 … 王五, last read at 100, 200, … 500; the last one read again at 510.
class ReadingBookOnScreen : public DbTest {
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

    // Attaches the window; `body` runs once it is shown modal (as the entry export shows it) with the book
    // loaded, and the window closes after it.
    void runOnBook(const std::function<void()>& body)
    {
        TFrm_MRDG w;
        w.attach(&conn(), QStringLiteral("001"), QStringLiteral("一厂"));
        ASSERT_TRUE(w.readEmployee());
        window = &w;
        grid = w.sGrid_M;
        RealMessageBoxes boxes;
        QTimer::singleShot(0, &w, [&] {
            w.bsSkinButton5Click();
            w.sButD1Click();
            w.sCmbBoxDA1->setCurrentText(kBookPlan);
            w.sCmbBoxDA2->setCurrentText(QStringLiteral("M1"));
            w.sCmbBoxDA3->setCurrentText(QStringLiteral("1"));
            w.sButDA2Click();
            [&] {
                ASSERT_EQ(grid->rowCountAll(), 6);
                ASSERT_TRUE(waitFor([&] { return keyboardOnGrid(); })) << x::focusNow();
                body();
            }();
            w.done(0);
        });
        w.exec();
        window = nullptr;
        grid = nullptr;
    }

    bool keyboardOnGrid() { return x::hasFocus(window) && QApplication::focusWidget() == grid; }
    QPoint cellAt(int column, int row)
    {
        return grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(row, column)).center());
    }

    // Waits until the cell (column, row) is current and highlighted, the keyboard is on the grid and the book
    // holds `stored`.
    bool expectState(const char* after, int column, int row, const QString& stored)
    {
        SCOPED_TRACE(after);
        const bool reached = waitFor([&] {
            return grid->col() == column && grid->row() == row && grid->selectionModel()->isSelected(grid->currentIndex()) &&
                   keyboardOnGrid() && readings() == stored;
        });
        EXPECT_TRUE(reached) << "current column " << grid->col() << ", row " << grid->row() << " for column " << column
                             << ", row " << row << "; stored " << readings().toStdString() << " for " << stored.toStdString()
                             << "; " << x::focusNow();
        return reached;
    }

    // Runs `move`; the box it shows is answered with the button `answer` once the box has the keyboard. Returns
    // the box's text.
    QString answering(const QString& answer, const std::function<void()>& move)
    {
        return answeringBox(answer, move, [&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer) {
                    x::click(button->mapToGlobal(button->rect().center()));
                    return true;
                }
            return false;
        });
    }
    // The same answered with Enter: the box's default button.
    QString answeringWithEnter(const std::function<void()>& move)
    {
        return answeringBox(QStringLiteral("Enter"), move, [](QMessageBox*) {
            x::key(Qt::Key_Return);
            return true;
        });
    }

    QString answeringBox(const QString& answer, const std::function<void()>& move,
                         const std::function<bool(QMessageBox*)>& press)
    {
        QString shown;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !x::hasFocus(box))
                return;
            const QString text = box->text();
            if (!press(box))
                return;
            poll.stop();
            shown = text;
        });
        poll.start();
        move();
        EXPECT_TRUE(waitFor([&] { return !shown.isEmpty() && QApplication::activeModalWidget() == window; }))
            << "no box answered " << answer.toStdString() << "; " << x::focusNow();
        return shown;
    }

    TFrm_MRDG* window = nullptr;
    reading::StringGrid* grid = nullptr;
};

}  // namespace quorvel::test
