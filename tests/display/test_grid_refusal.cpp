// A clerk's slip in the editable batch grids: a value the cell refuses, then Enter. The refusal's box runs an
// event loop of its own, so the boxes are real ones, closed as a clerk closes them, with Enter or a click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "batch_meter_change.h"
#include "display_support.h"
#include "quorvel/fields.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

enum class Close { Enter, Click };

// The toolkit's warnings while it lives: an editor used after the grid let it go shows here before it
// brings the program down.
struct QtWarnings {
    QtWarnings()
    {
        kept.clear();
        previous = qInstallMessageHandler(&QtWarnings::keep);
    }
    ~QtWarnings() { qInstallMessageHandler(previous); }
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            kept.append(text);
    }
    static inline QStringList kept;
    QtMessageHandler previous;
};

// A key as the window system delivers it: to the focus widget of `window`.
void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Types `text` into the grid's current cell as a clerk does (an editor on the cell, its text replaced) and
// presses Enter. Whatever box shows is closed by `close`; returns its text, empty when none showed.
QString typeAndEnter(QTableView* grid, const QString& text, Close close)
{
    QWidget* window = grid->window();
    EXPECT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    if (QApplication::focusWidget() == grid)
        press(window, Qt::Key_F2);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() != grid && grid->isAncestorOf(QApplication::focusWidget()); }))
        << "no editor on the cell";
    press(window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar ch : text)
        QTest::keyClick(window->windowHandle(), ch.toLatin1());

    QString shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow())
            return;
        poll.stop();
        shown = box->text();
        if (close == Close::Enter) {
            press(box, Qt::Key_Return);
        } else {
            QAbstractButton* ok = box->buttons().value(0);
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
        }
    });
    poll.start();
    press(window, Qt::Key_Return);
    // The grid commits the value after the key has passed; a refusal shows then.
    waitFor([&] { return !shown.isEmpty(); }, 1000);
    EXPECT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == window && window->isActiveWindow(); }));
    return shown;
}

// One grid's edit session: the column typed into, a value it refuses with `refusal`, a value it stores.
struct GridCase {
    const char* what;
    std::function<void(TFrm_BUSM&)> open;
    QTableView* TFrm_BUSM::*grid;
    const char* table;
    const char* column;
    const char* bad;
    QString refusal;
    const char* good;
};

class GridRefusal : public BusinessWindowTest {
protected:
    void check(TFrm_BUSM& w, const GridCase& c, Close close)
    {
        c.open(w);
        QTableView* grid = w.*c.grid;
        auto* model = static_cast<QSqlQueryModel*>(grid->model());
        ASSERT_EQ(model->rowCount(), 2);
        const QString table = QString::fromUtf8(c.table);
        const QString column = QString::fromUtf8(c.column);
        const int col = model->record().indexOf(column);
        const QVariant id = model->data(model->index(0, model->record().indexOf(QStringLiteral("id"))));
        const QString stored = QStringLiteral("select %1 from %2 where id=?").arg(column, table);
        const QVariant before = scalar(stored, {id});
        grid->setFocus();
        grid->setCurrentIndex(model->index(0, col));

        EXPECT_EQ(typeAndEnter(grid, QString::fromUtf8(c.bad), close).toStdString(), c.refusal.toStdString());
        ASSERT_TRUE(w.isVisible());
        EXPECT_EQ(grid->currentIndex(), model->index(0, col)) << "current row " << grid->currentIndex().row();
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(scalar(stored, {id}), before);

        EXPECT_EQ(typeAndEnter(grid, QString::fromUtf8(c.good), close).toStdString(), "");
        EXPECT_EQ(scalar(stored, {id}).toString().toStdString(), c.good);
        EXPECT_EQ(grid->currentIndex(), model->index(1, col)) << "current row " << grid->currentIndex().row();
        sql(QStringLiteral("update %1 set %2=? where id=?").arg(table, column), {before, id});
    }
};

TEST_P(GridRefusal, RefusedCellStaysCurrentNothingStoredAndAGoodValueMovesOn)
{
    addOrder(QStringLiteral("KE-100001-1"), QStringLiteral("100001"), QStringLiteral("集1"));
    addOrder(QStringLiteral("KE-100002-1"), QStringLiteral("100002"), QStringLiteral("集1"));
    sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1')"));
    for (const QString& c : {QStringLiteral("100001"), QStringLiteral("100002")}) {
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"), {c, QStringLiteral("户") + c});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values (?, ?, 'M1')"), {c, QStringLiteral("O") + c});
        addMeter(QStringLiteral("O") + c, 0, QStringLiteral("在用"));
    }
    ASSERT_TRUE(fillMeterChange(conn(), QStringLiteral("M1")).done());
    const GridCase cases[] = {
        {"batch new connection", [](TFrm_BUSM& w) { w.bsSkinButton5Click(); w.sND12Click(); }, &TFrm_BUSM::sDBGridD1,
         "F_报装申请", "申请日期", "abc", fields::notDateText(QStringLiteral("申请日期")), "2010-06-01"},
        {"batch meter change", [](TFrm_BUSM& w) { w.bsSkinButton8Click(); w.sButG2Click(); }, &TFrm_BUSM::sDBGridG1,
         "P_批量换表", "新表示数", "abc", QStringLiteral("新表示数必须是整数！"), "123"},
    };

    auto w = openWindow();
    RealMessageBoxes boxes;
    QtWarnings warnings;
    // The window is modal, as the entry export shows it: the keys and the boxes run inside its event loop.
    QTimer::singleShot(0, w.get(), [&] {
        waitFor([&] { return w->isActiveWindow(); }, 3000);
        for (const GridCase& c : cases)
            for (const Close close : {Close::Enter, Close::Click}) {
                SCOPED_TRACE(std::string(c.what) + (close == Close::Enter ? ", box closed with Enter" : ", box closed with a click"));
                check(*w, c, close);
            }
        w->done(0);
    });
    w->hide();  // shown again by exec(), modal
    w->exec();
    EXPECT_EQ(QtWarnings::kept.join(QLatin1Char('\n')).toStdString(), "");
}

QUORVEL_DB_TEST(GridRefusal);

}  // namespace
