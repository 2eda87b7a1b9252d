// A clerk's edits in the editable grids, with the window system's own keys and clicks. Whatever commits a
// cell (Enter, Tab, Down, a click on the cell below), the keyboard stays on the grid. A value the cell
// refuses shows its box, which the clerk closes with Enter or with a click, and leaves the cell current,
// showing its stored value, with nothing stored. The boxes are real ones and run event loops of their own;
// the windows are modal, as the entry exports show them.
#include <gtest/gtest.h>

#include <array>

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>

#include "batch_meter_change.h"
#include "business_fixture.h"
#include "busm_window.h"
#include "datb_window.h"
#include "display_support.h"
#include "form_kit.h"
#include "list_model.h"
#include "inrb_window.h"
#include "mtrm_window.h"
#include "quorvel/fields.h"
#include "x_input.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// The toolkit's warnings while it lives: an editor committed or closed by a grid that no longer holds it
// shows here.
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

enum class Commit { Enter, Tab, Down, Click };

const char* nameOf(Commit commit)
{
    switch (commit) {
        case Commit::Enter: return "Enter";
        case Commit::Tab: return "Tab";
        case Commit::Down: return "Down";
        case Commit::Click: return "a click on the cell below";
    }
    return "";
}

// The editor open on the grid's cell that has the keyboard, or null.
QWidget* editorIn(const QTableView* grid)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != grid && grid->isAncestorOf(focus) ? focus : nullptr;
}

bool keyboardOn(const QTableView* grid)
{
    return x::hasFocus(grid->window()) && (QApplication::focusWidget() == grid || editorIn(grid));
}

std::string cellText(const QModelIndex& cell)
{
    return QStringLiteral("row %1, column %2").arg(cell.row()).arg(cell.column()).toStdString();
}

QPoint onScreen(const QTableView* grid, const QModelIndex& cell)
{
    return grid->viewport()->mapToGlobal(grid->visualRect(cell).center());
}

// The cell Tab goes to from `cell`: the next shown column of the row, after the last one the first of the
// next row.
QModelIndex nextShown(const QTableView* grid, const QModelIndex& cell)
{
    const QHeaderView* header = grid->horizontalHeader();
    int row = cell.row();
    for (int v = header->visualIndex(cell.column()) + 1;; ++v) {
        if (v == header->count()) {
            v = 0;
            ++row;
        }
        if (!header->isSectionHidden(header->logicalIndex(v)))
            return cell.sibling(row, header->logicalIndex(v));
    }
}

// Closes the box that shows while `body` runs, with Enter or with a click on its button, once the box has the
// keyboard; returns its text, empty when none showed.
QString closingTheBox(bool withEnter, const std::function<void()>& body)
{
    QString shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !x::hasFocus(box))
            return;
        poll.stop();
        shown = box->text();
        if (withEnter) {
            x::key(Qt::Key_Return);
        } else {
            QAbstractButton* ok = box->buttons().value(0);
            x::click(ok->mapToGlobal(ok->rect().center()));
        }
    });
    poll.start();
    body();
    return shown;
}

// One editable grid: the column typed into, a value it refuses with its box's text (none: no refusal is
// tried), the values it stores (one for each way of committing), and whether Enter moves to the next row.
struct GridCase {
    const char* what;
    QTableView* grid;
    const char* table;  // where the column is stored; the row by its id
    const char* column;
    const char* bad;
    QString refusal;
    std::array<const char*, 4> good;
    bool enterMovesDown;
};

// A value committed into a cell with a key that moves on (Tab, Backtab, Down, Return), then text typed
// without selecting anything first, and Return. The value is stored, refused (`refusal`: its box's text,
// closed with Enter) or the one the cell holds; the text lands in the cell the key leads to: the `next`
// column of the row after Tab or Backtab, the cell below after Down, the cell itself after Return in a list
// that stays there and after a refused value.
struct TypedAfter {
    const char* what;
    const char* row;  // the row, as a condition on its table
    const char* column;
    const char* value;
    Qt::Key key;
    const char* next;
    const char* typed;
    QString refusal = QString();
};

class GridEditing : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(x::available()) << "the X server has no XTest extension";
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                           "检修人员, 抄表人员, 财务查询, 系统管理) values ('0901', '管理员', 'pw', 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
    }

    // Two customers of M1 with a batch new connection each and a batch meter change filled.
    void addBatchOrders()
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
    }

    // Runs `session` in `window`'s own modal loop, once the window has the keyboard. The Qt warnings of the
    // whole session are checked after it.
    void runModal(QDialog* window, const std::function<void()>& session)
    {
        RealMessageBoxes boxes;
        QtWarnings warnings;
        QTimer::singleShot(0, window, [&] {
            EXPECT_TRUE(waitFor([&] { return x::hasFocus(window); })) << x::focusNow();
            session();
            window->done(0);
        });
        // Shown once, as the entry export shows it: a window shown, hidden and shown again at once can
        // leave the window manager without it, so that it never gets the keyboard.
        window->exec();
        EXPECT_EQ(QtWarnings::kept.join(QLatin1Char('\n')).toStdString(), "");
    }

    // The grid's cell current, the keyboard on the grid, no editor open.
    void start(QTableView* grid, const QModelIndex& cell)
    {
        if (editorIn(grid)) {
            x::key(Qt::Key_Escape);
            EXPECT_TRUE(waitFor([&] { return !editorIn(grid); }));
        }
        grid->setFocus();
        grid->setCurrentIndex(cell);  // a grid editing the current cell opens an editor on it
        EXPECT_TRUE(waitFor([&] { return keyboardOn(grid); })) << x::focusNow();
    }

    // Types `text` into the current cell as a clerk does (an editor on the cell, its text replaced) and
    // commits it with `commit`. Whatever box shows is closed with Enter or a click (`boxWithEnter`); returns
    // its text, empty when none showed.
    QString typeAndCommit(QTableView* grid, const QString& text, Commit commit, bool boxWithEnter)
    {
        if (!editorIn(grid))
            x::key(Qt::Key_F2);
        EXPECT_TRUE(waitFor([&] { return editorIn(grid) != nullptr; })) << "no editor on the cell; " << x::focusNow();
        const QPointer<QWidget> editor = editorIn(grid);
        if (!editor)
            return QString();
        const QModelIndex below = grid->currentIndex().sibling(grid->currentIndex().row() + 1, grid->currentIndex().column());
        return closingTheBox(boxWithEnter, [&] {
            x::key(Qt::Key_A, Qt::ControlModifier);
            x::type(text);
            switch (commit) {
                case Commit::Enter: x::key(Qt::Key_Return); break;
                case Commit::Tab: x::key(Qt::Key_Tab); break;
                case Commit::Down: x::key(Qt::Key_Down); break;
                case Commit::Click: x::click(onScreen(grid, below)); break;
            }
            // The grid lets the editor go once the value is committed, after any box.
            EXPECT_TRUE(waitFor([&] { return !editor || !editor->isVisible(); })) << "the editor stays open; " << x::focusNow();
        });
    }

    // Every commit of a refused value (when the grid has one) and of a stored value.
    void check(const GridCase& c)
    {
        SCOPED_TRACE(c.what);
        QTableView* grid = c.grid;
        auto* model = qobject_cast<QSqlQueryModel*>(grid->model());
        ASSERT_TRUE(model);
        ASSERT_GE(model->rowCount(), 2);
        const QString column = QString::fromUtf8(c.column);
        const int col = model->record().indexOf(column);
        ASSERT_GE(col, 0);
        const QVariant id = model->data(model->index(0, model->record().indexOf(QStringLiteral("id"))));
        const auto stored = [&] {
            return scalar(QStringLiteral("select %1 from %2 where id=?").arg(column, QString::fromUtf8(c.table)), {id});
        };
        const QModelIndex cell = model->index(0, col);
        bool boxWithEnter = true;
        for (const Commit commit : {Commit::Enter, Commit::Tab, Commit::Down, Commit::Click}) {
            SCOPED_TRACE(nameOf(commit));
            if (c.bad) {
                SCOPED_TRACE(boxWithEnter ? "box closed with Enter" : "box closed with a click");
                start(grid, cell);
                const QVariant before = stored();
                const QString shows = model->data(cell).toString();
                EXPECT_EQ(typeAndCommit(grid, QString::fromUtf8(c.bad), commit, boxWithEnter).toStdString(), c.refusal.toStdString());
                boxWithEnter = !boxWithEnter;
                EXPECT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == grid->window() && keyboardOn(grid); }))
                    << x::focusNow();
                EXPECT_EQ(QApplication::focusWidget(), grid) << x::focusNow();
                EXPECT_EQ(grid->currentIndex(), cell) << cellText(grid->currentIndex());
                EXPECT_EQ(model->data(cell).toString(), shows);
                EXPECT_EQ(stored(), before);
            }
            start(grid, cell);
            const QString good = QString::fromUtf8(c.good[static_cast<int>(commit)]);
            EXPECT_EQ(typeAndCommit(grid, good, commit, true).toStdString(), "");
            EXPECT_EQ(stored().toString().toStdString(), good.toStdString());
            // The grid shows what was stored once its list is read again, with the cell the key moved to
            // current and the keyboard on the grid.
            const QModelIndex next = commit == Commit::Tab                             ? nextShown(grid, cell)
                                     : commit == Commit::Enter && !c.enterMovesDown ? cell
                                                                                      : cell.sibling(1, col);
            EXPECT_TRUE(waitFor([&] {
                return model->data(cell).toString() == good && grid->currentIndex() == next && keyboardOn(grid);
            })) << "shows " << model->data(cell).toString().toStdString() << ", current " << cellText(grid->currentIndex())
                << " for " << cellText(next) << "; " << x::focusNow();
        }
    }

    // The row of the list's `id` now (-1: none).
    static int rowOfId(const QSqlQueryModel* model, const QVariant& id)
    {
        const int c = model->record().indexOf(QStringLiteral("id"));
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, c)) == id)
                return r;
        return -1;
    }

    // A value as the list or the database gives it, against the text typed: numbers by their value.
    static bool sameValue(const QVariant& value, const QString& typed)
    {
        bool a = false, b = false;
        const double x = value.toString().toDouble(&a), y = typed.toDouble(&b);
        return a && b ? x == y : value.toString() == typed;
    }

    // Commits `c.value` into its cell with `c.key`, then types `c.typed` as a clerk does, without selecting
    // anything first, and commits it with Return: the cell the key leads to stores exactly the typed text.
    void typeAfter(QTableView* grid, const char* table, const TypedAfter& c)
    {
        SCOPED_TRACE(c.what);
        auto* model = qobject_cast<QSqlQueryModel*>(grid->model());
        ASSERT_TRUE(model);
        const QString tableName = QString::fromUtf8(table);
        const int col = model->record().indexOf(QString::fromUtf8(c.column));
        const int nextCol = model->record().indexOf(QString::fromUtf8(c.next));
        ASSERT_GE(col, 0);
        ASSERT_GE(nextCol, 0);
        const QVariant id = scalar(QStringLiteral("select id from %1 where %2").arg(tableName, QString::fromUtf8(c.row)));
        const int row = rowOfId(model, id);
        ASSERT_GE(row, 0);
        const QModelIndex cell = model->index(row, col);
        const bool refused = !c.refusal.isEmpty();
        const int idCol = model->record().indexOf(QStringLiteral("id"));
        // The arrows and the page keys move a row, and none past either end of the list.
        int nextRow = row;
        if (c.key == Qt::Key_Down || c.key == Qt::Key_PageDown)
            nextRow = std::min(row + 1, model->rowCount() - 1);
        else if (c.key == Qt::Key_Up || c.key == Qt::Key_PageUp)
            nextRow = std::max(row - 1, 0);
        const QVariant nextId = model->data(model->index(nextRow, idCol));
        ASSERT_TRUE(nextId.isValid());
        const bool tab = c.key == Qt::Key_Tab || c.key == Qt::Key_Backtab;
        const auto stored = [&](const char* column, const QVariant& at) {
            return scalar(QStringLiteral("select %1 from %2 where id=?").arg(QString::fromUtf8(column), tableName), {at});
        };
        const QVariant before = stored(c.column, id);

        start(grid, cell);
        x::key(Qt::Key_F2);
        ASSERT_TRUE(waitFor([&] { return editorIn(grid) != nullptr; })) << "no editor on the cell; " << x::focusNow();
        const QString shown = closingTheBox(true, [&] {
            x::key(Qt::Key_A, Qt::ControlModifier);
            x::type(QString::fromUtf8(c.value));
            x::key(c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            // Where the key leads: the cell typed into next current, with an editor of its own after Tab,
            // and the list read again after a stored cell.
            const int nextColumn = refused ? col : nextCol;
            EXPECT_TRUE(waitFor([&] {
                if (QApplication::activeModalWidget() != grid->window() || !keyboardOn(grid))
                    return false;
                const QModelIndex current = grid->currentIndex();
                const int at = rowOfId(model, id);
                if (current.row() != rowOfId(model, nextId) || current.column() != nextColumn)
                    return false;
                if (tab && !refused && !(editorIn(grid) && grid->indexWidget(current) == editorIn(grid)))
                    return false;
                // A refused value's editor goes once its box is closed.
                if (refused && editorIn(grid))
                    return false;
                return refused || (at >= 0 && sameValue(model->data(model->index(at, col)), QString::fromUtf8(c.value)));
            })) << "current " << cellText(grid->currentIndex()) << ", editor " << (editorIn(grid) ? "open" : "none")
                << "; " << x::focusNow();
        });
        EXPECT_EQ(shown.toStdString(), c.refusal.toStdString());
        if (refused)
            EXPECT_EQ(stored(c.column, id), before);
        else
            EXPECT_TRUE(sameValue(stored(c.column, id), QString::fromUtf8(c.value)))
                << stored(c.column, id).toString().toStdString();

        const char* into = refused ? c.column : c.next;
        const int intoCol = refused ? col : nextCol;
        const QString late = closingTheBox(true, [&] {
            x::type(QString::fromUtf8(c.typed));
            x::key(Qt::Key_Return);
            EXPECT_TRUE(waitFor([&] {
                const int at = rowOfId(model, nextId);
                // Return closes the cell's editor; a grid that edits the cell it moves to opens the next one.
                return QApplication::activeModalWidget() == grid->window() && keyboardOn(grid) && at >= 0 &&
                       !grid->indexWidget(model->index(at, intoCol)) &&
                       sameValue(model->data(model->index(at, intoCol)), QString::fromUtf8(c.typed));
            })) << "shows " << model->data(model->index(rowOfId(model, nextId), intoCol)).toString().toStdString()
                << "; " << x::focusNow();
        });
        EXPECT_EQ(late.toStdString(), "");
        EXPECT_TRUE(sameValue(stored(into, nextId), QString::fromUtf8(c.typed)))
            << "stored " << stored(into, nextId).toString().toStdString();
    }
};

TEST_P(GridEditing, BatchGridsKeepTheKeyboardAndTheRefusedCell)
{
    addBatchOrders();
    if (HasFatalFailure())
        return;
    TFrm_BUSM batch;
    batch.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    batch.Today = QStringLiteral("2010-08-15");
    runModal(&batch, [&] {
        batch.bsSkinButton5Click();
        batch.sND12Click();
        check({"batch new connection", batch.sDBGridD1, "F_报装申请", "申请日期", "abc", fields::notDateText(QStringLiteral("申请日期")),
               {"2010-06-01", "2010-06-02", "2010-06-03", "2010-06-04"}, true});
        batch.bsSkinButton8Click();
        batch.sButG2Click();
        check({"batch meter change", batch.sDBGridG1, "P_批量换表", "新表示数", "abc", QStringLiteral("新表示数必须是整数！"),
               {"121", "122", "123", "124"}, true});
    });
}

TEST_P(GridEditing, MeterStockAndMasterMeterGridsKeepTheKeyboardAndTheRefusedCell)
{
    addMeter(QStringLiteral("S1"), 0, QStringLiteral("正品"));
    addMeter(QStringLiteral("S2"), 0, QStringLiteral("正品"));
    TFrm_MTRM meters;
    meters.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    meters.Today = QDate(2010, 5, 20);
    runModal(&meters, [&] {
        meters.bsSkinButton4Click();
        check({"new meters in stock", meters.sDBGrid_C, "E_水表信息", "初始示数", "abc",
               fields::notWholeText(QStringLiteral("初始示数")),
               {"5", "6", "7", "8"}, false});
    });

    for (const char* customer : {"100001", "100002"})
        sql(QStringLiteral("insert into R_A用户分割 (用户编号, 户主姓名, 原总表, 新总表, 入库状态) values (?, '甲', '东一', '西一', '3')"),
            {QString::fromLatin1(customer)});
    TFrm_INRB masters;
    masters.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    runModal(&masters, [&] {
        masters.bsSkinButton7Click();
        masters.sButF3Click();
        check({"split archive", masters.grid(QStringLiteral("sDBGridF")), "R_A用户分割", "新账序号", "abc",
               QStringLiteral("新账序号必须是整数！"), {"3", "4", "5", "6"}, false});
    });
}

// The basic-data lists are read again after each stored cell, under the editor Tab has opened on the next one;
// a refused cell is answered by the list's own check.
TEST_P(GridEditing, BasicDataGridKeepsTheKeyboard)
{
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('A管', 'DN15', 12.5)"));
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('B管', 'DN20', 13.5)"));
    TFRM_DATB basic;
    basic.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    runModal(&basic, [&] {
        basic.bsSkinButton6->click();
        check({"materials", basic.sDBGridD, "C_材料设置", "单价", "abc", fields::notNumberText(QStringLiteral("单价")),
               {"14.25", "15.25", "16.25", "17.25"}, false});
    });
}

// After a cell is committed with a key that moves on, what the clerk types replaces the text of the cell the
// key leads to, whether the cell before was stored (and its list read again under the new editor), refused
// or left as it was.
TEST_P(GridEditing, BasicDataListsTypingAfterACommitReplacesTheNextCell)
{
    sql(QStringLiteral("update A_职工信息 set 联系电话='111', 家庭住址='Road1' where 职工工号='0901'"));
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 联系电话, 家庭住址) values ('0902', '王五', '222', 'Road9')"));
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('A管', 'DN15', 12.5), ('B管', 'DN20', 13.5)"));
    sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('A', 'LXS-20', 5), ('B', 'LXS-20', 9)"));
    sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('居民生活', 2.8, 0.8, 0.2), "
                       "('行政事业', 3.1, 1, 0.3)"));
    sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 初始示数, 示数位数, 检修人员, 初始日期, 最近校验, 校验周期, 生产厂家, "
                       "水表状态, 最大示数) values ('M-1', 'C20', 0, 5, '张三', '2010-01-05', '2010-01-05', 6, '上海光华', '正品', "
                       "99999), ('M-2', 'C20', 0, 5, '张三', '2010-01-05', '2010-01-05', 6, '宁波', '正品', 99999)"));
    for (const char* name : {"北区", "南区"})
        sql(QStringLiteral("insert into D_总表信息 (水表编号, 总表名称, 总表别名, 管理人员, 总表位置, 户头定额, 容量定额, 水损定额, 水损奖, "
                           "水损罚, 收费分配率, 水厂提留率, 总表性质, 集体用户损耗率, 水工集体用户, 水价结算, 贴补水量, 是否核减) "
                           "values ('Z-1', ?, ?, '张三', '北门', 1, 1, 1, 1, 1, 1, 1, '一级总表', 0, 0, 0, 0, 0)"),
            {QString::fromUtf8(name), QString::fromUtf8(name)});
    TFRM_DATB basic;
    basic.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    struct List {
        QPushButton* button;
        QTableView* grid;
        const char* table;
        QList<TypedAfter> cases;
    };
    const QList<List> lists{
        {basic.bsSkinButton11, basic.sDBGridH, "E_水表信息",
         {{"meter, stored, Tab", "水表编号='M-1'", "校验周期", "13", Qt::Key_Tab, "生产厂家", "ABC"},
          {"meter, stored, Backtab", "水表编号='M-1'", "生产厂家", "XYZ", Qt::Key_Backtab, "校验周期", "14"},
          {"meter, unchanged, Tab", "水表编号='M-2'", "规格型号", "C20", Qt::Key_Tab, "初始示数", "7"},
          {"meter, refused, Tab", "水表编号='M-2'", "校验周期", "abc", Qt::Key_Tab, "生产厂家", "15",
           fields::notNumberText(QStringLiteral("校验周期"))}}},
        {basic.bsSkinButton7, basic.sDBGridE, "A_职工信息",
         {{"employee, stored, Tab", "职工工号='0901'", "联系电话", "555", Qt::Key_Tab, "家庭住址", "Road2"},
          {"employee, stored, Down", "职工工号='0901'", "联系电话", "556", Qt::Key_Down, "联系电话", "557"},
          {"employee, stored, Return", "职工工号='0902'", "家庭住址", "Road3", Qt::Key_Return, "家庭住址", "Road4"}}},
        {basic.bsSkinButton6, basic.sDBGridD, "C_材料设置",
         {{"material, stored, Tab", "规格='DN15'", "规格", "Z9", Qt::Key_Tab, "单价", "7"},
          {"material, unchanged, Tab", "规格='DN20'", "规格", "DN20", Qt::Key_Tab, "单价", "8"}}},
        {basic.bsSkinButton9, basic.sDBGridF, "I_容量水费",
         {{"capacity fee, stored, Down", "用水性质='A'", "容量水费", "7.5", Qt::Key_Down, "容量水费", "8"}}},
        {basic.bsSkinButton10, basic.sDBGridG, "B_用水性质",
         {{"use type, stored, Tab", "用水性质='居民生活'", "水费单价", "3.25", Qt::Key_Tab, "排污水费", "1.5"},
          // A new name moves the row in the list's order; the typing follows it.
          {"use type renamed, Tab", "用水性质='行政事业'", "用水性质", "JG", Qt::Key_Tab, "水费单价", "4"}}},
        {basic.bsSkinButton12, basic.sDBGridI, "D_总表信息",
         {{"master meter, stored, Tab", "总表别名='北区'", "管理人员", "Zhang", Qt::Key_Tab, "总表位置", "North"}}},
    };
    runModal(&basic, [&] {
        for (const List& list : lists) {
            list.button->click();
            for (const TypedAfter& c : list.cases)
                typeAfter(list.grid, list.table, c);
        }
    });
}

// A key that cannot move (Up or PageUp in the first row, Down or PageDown in the last, Tab after the last
// cell, Backtab before the first) still ends the edit as a move would: what is typed next is a new value.
TEST_P(GridEditing, AMoveKeyAtAnEndEndsTheEdit)
{
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('A管', 'DN15', 12.5), ('B管', 'DN20', 13.5)"));
    TFRM_DATB basic;
    basic.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    const QList<TypedAfter> materials{
        {"material, first row, Up", "规格='DN15'", "单价", "21", Qt::Key_Up, "单价", "5"},
        {"material, first row, PageUp", "规格='DN15'", "规格", "D1", Qt::Key_PageUp, "规格", "D2"},
        {"material, last row, Down", "规格='DN20'", "单价", "22", Qt::Key_Down, "单价", "6"},
        {"material, last row, PageDown", "规格='DN20'", "规格", "E1", Qt::Key_PageDown, "规格", "E2"},
    };
    runModal(&basic, [&] {
        basic.bsSkinButton6->click();
        for (const TypedAfter& c : materials)
            typeAfter(basic.sDBGridD, "C_材料设置", c);
    });

    addMeter(QStringLiteral("S1"), 0, QStringLiteral("正品"));
    addMeter(QStringLiteral("S2"), 0, QStringLiteral("正品"));
    TFrm_MTRM meters;
    meters.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    meters.Today = QDate(2010, 5, 20);
    runModal(&meters, [&] {
        meters.bsSkinButton4Click();
        for (const TypedAfter& c : {TypedAfter{"stock, first row, Up", "水表编号='S1'", "生产厂家", "MakerA", Qt::Key_Up, "生产厂家", "MakerB"},
                                    TypedAfter{"stock, last row, PageDown", "水表编号='S2'", "初始示数", "11", Qt::Key_PageDown,
                                               "初始示数", "12"}})
            typeAfter(meters.sDBGrid_C, "E_水表信息", c);
    });

    for (const char* customer : {"100001", "100002"})
        sql(QStringLiteral("insert into R_A用户分割 (用户编号, 户主姓名, 原总表, 新总表, 入库状态) values (?, '甲', '东一', '西一', '3')"),
            {QString::fromLatin1(customer)});
    TFrm_INRB masters;
    masters.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    runModal(&masters, [&] {
        masters.bsSkinButton7Click();
        masters.sButF3Click();
        QTableView* grid = masters.grid(QStringLiteral("sDBGridF"));
        for (const TypedAfter& c : {TypedAfter{"split archive, first row, PageUp", "用户编号='100001'", "新账序号", "3", Qt::Key_PageUp,
                                               "新账序号", "4"},
                                    TypedAfter{"split archive, last row, Down", "用户编号='100002'", "新账序号", "5", Qt::Key_Down,
                                               "新账序号", "6"}})
            typeAfter(grid, "R_A用户分割", c);
    });
}

TEST_P(GridEditing, BatchGridsAMoveKeyAtAnEndEndsTheEdit)
{
    addBatchOrders();
    if (HasFatalFailure())
        return;
    TFrm_BUSM batch;
    batch.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    batch.Today = QStringLiteral("2010-08-15");
    runModal(&batch, [&] {
        batch.bsSkinButton5Click();
        batch.sND12Click();
        for (const TypedAfter& c : {TypedAfter{"batch new connection, first row, Up", "用户编号='100001'", "申请日期", "2010-06-01",
                                               Qt::Key_Up, "申请日期", "2010-06-02"},
                                    TypedAfter{"batch new connection, last row, PageDown", "用户编号='100002'", "申请日期",
                                               "2010-06-03", Qt::Key_PageDown, "申请日期", "2010-06-04"}})
            typeAfter(batch.sDBGridD1, "F_报装申请", c);
        batch.bsSkinButton8Click();
        batch.sButG2Click();
        for (const TypedAfter& c : {TypedAfter{"batch meter change, first row, PageUp", "用户编号='100001'", "新表示数", "121",
                                               Qt::Key_PageUp, "新表示数", "122"},
                                    TypedAfter{"batch meter change, last row, Down", "用户编号='100002'", "新表示数", "123",
                                               Qt::Key_Down, "新表示数", "124"}})
            typeAfter(batch.sDBGridG1, "P_批量换表", c);
    });
}

// A new key committed by a click on another row's cell: the list, read again in its new order, leaves the
// cursor on the cell clicked, and what the clerk types next goes into that cell.
TEST_P(GridEditing, BasicDataListsAKeyCommittedByAClickEndsOnTheCellClicked)
{
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名) values ('0101', '王一'), ('0102', '王二')"));
    sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('AJM', 2.8, 0.8, 0.2), "
                       "('BSY', 3.1, 1, 0.3)"));
    for (const char* name : {"M1", "M2"})
        sql(QStringLiteral("insert into D_总表信息 (水表编号, 总表名称, 总表别名, 管理人员, 总表位置, 户头定额, 容量定额, 水损定额, 水损奖, "
                           "水损罚, 收费分配率, 水厂提留率, 总表性质, 集体用户损耗率, 水工集体用户, 水价结算, 贴补水量, 是否核减) "
                           "values ('Z-1', ?, ?, '张三', '北门', 1, 1, 1, 1, 1, 1, 1, '一级总表', 0, 0, 0, 0, 0)"),
            {QString::fromUtf8(name), QString::fromUtf8(name)});
    TFRM_DATB basic;
    basic.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    // The row renamed past the row clicked, which moves up a place.
    struct Case {
        const char* what;
        QPushButton* button;
        QTableView* grid;
        const char* table;
        const char* key;
        const char* renamed;  // the row, as a condition
        const char* newKey;
        const char* clicked;  // the row, as a condition
        const char* column;   // of the cell clicked
        const char* typed;
    };
    const Case cases[] = {
        {"use types", basic.bsSkinButton10, basic.sDBGridG, "B_用水性质", "用水性质", "用水性质='AJM'", "ZJM", "用水性质='BSY'",
         "水费单价", "4.5"},
        {"employees", basic.bsSkinButton7, basic.sDBGridE, "A_职工信息", "职工工号", "职工工号='0101'", "0999", "职工工号='0102'",
         "联系电话", "555"},
        {"master meters", basic.bsSkinButton12, basic.sDBGridI, "D_总表信息", "总表名称", "总表名称='M1'", "M9", "总表名称='M2'",
         "管理人员", "Zhang"},
    };
    runModal(&basic, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.button->click();
            QTableView* grid = c.grid;
            auto* model = qobject_cast<QSqlQueryModel*>(grid->model());
            ASSERT_TRUE(model);
            const QString table = QString::fromUtf8(c.table);
            const QVariant renamed = scalar(QStringLiteral("select id from %1 where %2").arg(table, QString::fromUtf8(c.renamed)));
            const QVariant clicked = scalar(QStringLiteral("select id from %1 where %2").arg(table, QString::fromUtf8(c.clicked)));
            const int keyCol = model->record().indexOf(QString::fromUtf8(c.key));
            const int col = model->record().indexOf(QString::fromUtf8(c.column));
            ASSERT_GE(keyCol, 0);
            ASSERT_GE(col, 0);
            const QString before =
                scalar(QStringLiteral("select %1 from %2 where id=?").arg(QString::fromUtf8(c.column), table), {renamed}).toString();
            ASSERT_LT(rowOfId(model, renamed), rowOfId(model, clicked));

            start(grid, model->index(rowOfId(model, renamed), keyCol));
            x::key(Qt::Key_F2);
            ASSERT_TRUE(waitFor([&] { return editorIn(grid) != nullptr; })) << "no editor on the cell; " << x::focusNow();
            x::key(Qt::Key_A, Qt::ControlModifier);
            x::type(QString::fromUtf8(c.newKey));
            x::click(onScreen(grid, model->index(rowOfId(model, clicked), col)));
            EXPECT_TRUE(waitFor([&] {
                const int at = rowOfId(model, renamed);
                return keyboardOn(grid) && !editorIn(grid) && at > rowOfId(model, clicked) &&
                       model->data(model->index(at, keyCol)).toString() == QString::fromUtf8(c.newKey) &&
                       grid->currentIndex() == model->index(rowOfId(model, clicked), col);
            })) << "current " << cellText(grid->currentIndex()) << ", the cell clicked at "
                << cellText(model->index(rowOfId(model, clicked), col)) << "; " << x::focusNow();

            x::type(QString::fromUtf8(c.typed));
            x::key(Qt::Key_Return);
            EXPECT_TRUE(waitFor([&] {
                const int at = rowOfId(model, clicked);
                return keyboardOn(grid) && !editorIn(grid) && at >= 0 &&
                       sameValue(model->data(model->index(at, col)), QString::fromUtf8(c.typed));
            })) << "current " << cellText(grid->currentIndex()) << "; " << x::focusNow();
            const auto stored = [&](const char* column, const QVariant& id) {
                return scalar(QStringLiteral("select %1 from %2 where id=?").arg(QString::fromUtf8(column), table), {id});
            };
            EXPECT_EQ(stored(c.key, renamed).toString().toStdString(), c.newKey);
            EXPECT_TRUE(sameValue(stored(c.column, clicked), QString::fromUtf8(c.typed))) << stored(c.column, clicked).toString().toStdString();
            EXPECT_EQ(stored(c.column, renamed).toString(), before);
        }
    });
}

// An editor left as it opened, under which the list was read again with another desk's value, writes
// nothing when a click or a key commits it: the other desk's value stays stored and shown.
TEST_P(GridEditing, AnUnchangedCellLeavesAnotherDesksValue)
{
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('A管', 'DN15', 12.5), ('B管', 'DN20', 12.5)"));
    TFRM_DATB basic;
    basic.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    runModal(&basic, [&] {
        basic.bsSkinButton6->click();
        QTableView* grid = basic.sDBGridD;
        auto* model = basic.DataSource1;
        const int price = model->columnOf(QStringLiteral("单价"));
        for (const Commit commit : {Commit::Click, Commit::Tab, Commit::Enter}) {
            SCOPED_TRACE(commit == Commit::Click ? "a click on the row above" : nameOf(commit));
            sql(QStringLiteral("update C_材料设置 set 单价 = 12.5"));
            form::readOrShow([&] { model->reopen(0); });
            const QModelIndex cell = model->index(1, price);
            start(grid, cell);
            x::key(Qt::Key_F2);
            ASSERT_TRUE(waitFor([&] { return editorIn(grid) != nullptr; })) << "no editor on the cell; " << x::focusNow();
            // Another desk stores 15, and the list is read again under the open editor.
            sql(QStringLiteral("update C_材料设置 set 单价 = 15 where 材料 = 'B管'"));
            form::readOrShow([&] { model->reopen(1); });
            ASSERT_TRUE(sameValue(model->data(cell), QStringLiteral("15")));
            switch (commit) {
                case Commit::Click: x::click(onScreen(grid, model->index(0, price))); break;
                case Commit::Tab: x::key(Qt::Key_Tab); break;
                default: x::key(Qt::Key_Return); break;
            }
            EXPECT_TRUE(waitFor([&] { return keyboardOn(grid) && !grid->indexWidget(cell); })) << x::focusNow();
            EXPECT_TRUE(sameValue(scalar(QStringLiteral("select 单价 from C_材料设置 where 材料 = 'B管'")), QStringLiteral("15")));
            EXPECT_TRUE(sameValue(model->data(cell), QStringLiteral("15")));
        }
    });
}

TEST_P(GridEditing, StockAndMasterMeterGridsTypingAfterACommitReplacesTheNextCell)
{
    addMeter(QStringLiteral("S1"), 0, QStringLiteral("正品"));
    addMeter(QStringLiteral("S2"), 0, QStringLiteral("正品"));
    TFrm_MTRM meters;
    meters.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    meters.Today = QDate(2010, 5, 20);
    runModal(&meters, [&] {
        meters.bsSkinButton4Click();
        typeAfter(meters.sDBGrid_C, "E_水表信息",
                  {"new meters in stock, stored, Backtab", "水表编号='S1'", "初始示数", "6", Qt::Key_Backtab, "规格型号", "LXS-20"});
    });

    for (const char* customer : {"100001", "100002"})
        sql(QStringLiteral("insert into R_A用户分割 (用户编号, 户主姓名, 原总表, 新总表, 入库状态) values (?, '甲', '东一', '西一', '3')"),
            {QString::fromLatin1(customer)});
    TFrm_INRB masters;
    masters.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    runModal(&masters, [&] {
        masters.bsSkinButton7Click();
        masters.sButF3Click();
        QTableView* grid = masters.grid(QStringLiteral("sDBGridF"));
        typeAfter(grid, "R_A用户分割",
                  {"split archive, stored, Backtab", "用户编号='100001'", "新账序号", "3", Qt::Key_Backtab, "新属账本", "B7"});
        typeAfter(grid, "R_A用户分割",
                  {"split archive, refused, Backtab", "用户编号='100002'", "新账序号", "abc", Qt::Key_Backtab, "新属账本", "4",
                   QStringLiteral("新账序号必须是整数！")});
    });
}

TEST_P(GridEditing, BatchGridsTypingAfterACommitReplacesTheNextCell)
{
    addBatchOrders();
    if (HasFatalFailure())
        return;
    TFrm_BUSM batch;
    batch.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    batch.Today = QStringLiteral("2010-08-15");
    runModal(&batch, [&] {
        batch.bsSkinButton5Click();
        batch.sND12Click();
        typeAfter(batch.sDBGridD1, "F_报装申请",
                  {"batch new connection, stored, Tab", "用户编号='100001'", "申请日期", "2010-06-01", Qt::Key_Tab, "用水性质",
                   "JM"});
        batch.bsSkinButton8Click();
        batch.sButG2Click();
        typeAfter(batch.sDBGridG1, "P_批量换表",
                  {"batch meter change, stored, Tab", "用户编号='100001'", "新表示数", "121", Qt::Key_Tab, "老表示数", "5"});
    });
}

QUORVEL_DB_TEST(GridEditing);

}  // namespace
