// 0 typed into an empty cell of an editable grid and committed with Return or Tab is stored, on both
// backends: the cell's editor opens empty, so the 0 is a change. The server's driver hands a NULL number
// over as a typed null that reads as 0; an editor opened on that "0" took the typed 0 for the value it
// opened on and wrote nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <functional>

#include "batch_meter_change.h"
#include "business_fixture.h"
#include "busm_window.h"
#include "datb_window.h"
#include "inrb_window.h"
#include "mtrm_window.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// One editable grid: how its panel opens, and the column of the table its cells write; `rows` picks the two
// rows typed into (a condition on that table), both empty in that column.
struct GridCase {
    const char* what;
    std::function<QTableView*()> open;
    const char* table;
    const char* column;
    const char* rows;
};

class EmptyGridCells : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                           "检修人员, 抄表人员, 财务查询, 系统管理) values ('0901', '管理员', 'pw', 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
        // A batch meter change under M1, with nothing fitted yet.
        sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1'), ('M2')"));
        for (const QString& c : {QStringLiteral("100001"), QStringLiteral("100002")}) {
            sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"), {c, QStringLiteral("户") + c});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values (?, ?, 'M1')"), {c, QStringLiteral("O") + c});
            addMeter(QStringLiteral("O") + c, 0, QStringLiteral("在用"));
        }
        ASSERT_TRUE(fillMeterChange(conn(), QStringLiteral("M1")).done());
        // A batch new connection waiting for its fees.
        addOrder(QStringLiteral("KE-100003-1"), QStringLiteral("100003"), QStringLiteral("集3"));
        addOrder(QStringLiteral("KE-100004-1"), QStringLiteral("100004"), QStringLiteral("集3"));
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费) values ('甲类', 2.5, 1), ('乙类', 3, 1)"));
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 水表状态, 最大示数) values ('N1', '正品', 99999), ('N2', '正品', 99999), "
                           "('N3', '正品', 99999), ('N4', '正品', 99999)"));
        for (const char* customer : {"100005", "100006"})
            sql(QStringLiteral("insert into R_A用户分割 (用户编号, 户主姓名, 原总表, 新总表, 入库状态) values (?, '甲', 'M1', 'M2', '3')"),
                {QString::fromLatin1(customer)});
    }

    template <typename Window>
    void attach(Window& window)
    {
        window.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
        window.show();
    }

    // The row of the list's `id` now, read on as the clerk scrolls (-1: none).
    static int rowOfId(QSqlQueryModel* model, const QVariant& id)
    {
        const int c = model->record().indexOf(QStringLiteral("id"));
        for (int r = 0;; ++r) {
            if (r == model->rowCount() && model->canFetchMore())
                model->fetchMore();
            if (r >= model->rowCount())
                return -1;
            if (model->data(model->index(r, c)) == id)
                return r;
        }
    }

    // Types 0 into the column's empty cell of each row, the first committed with Return, the second with Tab,
    // and reads the table.
    void typeZero(const GridCase& c)
    {
        SCOPED_TRACE(c.what);
        QTableView* grid = c.open();
        ASSERT_TRUE(grid);
        auto* model = qobject_cast<QSqlQueryModel*>(grid->model());
        ASSERT_TRUE(model);
        const QString table = QString::fromUtf8(c.table);
        const QString column = QString::fromUtf8(c.column);
        const int col = model->record().indexOf(column);
        ASSERT_GE(col, 0);
        QVariantList ids;
        QSqlQuery q = sql(QStringLiteral("select id from %1 where %2 order by id").arg(table, QString::fromUtf8(c.rows)));
        while (q.next())
            ids << q.value(0);
        ASSERT_EQ(ids.size(), 2);
        const auto stored = [&](const QVariant& id) {
            return scalar(QStringLiteral("select %1 from %2 where id=?").arg(column, table), {id});
        };
        const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Tab};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(keys[i] == Qt::Key_Tab ? "Tab" : "Return");
            ASSERT_TRUE(stored(ids[i]).isNull());
            const int row = rowOfId(model, ids[i]);
            ASSERT_GE(row, 0);
            const QModelIndex cell = model->index(row, col);
            // Tab left the next cell open in an editor: the clerk leaves it as it is.
            if (QWidget* open = grid->indexWidget(grid->currentIndex())) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(open, &escape);
            }
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QWidget* editor = grid->indexWidget(cell);
            ASSERT_TRUE(editor) << "no editor on the cell";
            if (auto* box = qobject_cast<QComboBox*>(editor)) {
                EXPECT_EQ(box->currentText().toStdString(), "");
                box->setEditText(QStringLiteral("0"));
            } else {
                auto* edit = qobject_cast<QLineEdit*>(editor);
                ASSERT_TRUE(edit);
                EXPECT_EQ(edit->text().toStdString(), "");
                edit->setText(QStringLiteral("0"));
            }
            QKeyEvent press(QEvent::KeyPress, keys[i], Qt::NoModifier);
            QApplication::sendEvent(editor, &press);
            EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
            const QVariant now = stored(ids[i]);
            EXPECT_FALSE(now.isNull());
            EXPECT_EQ(now.toString().toDouble(), 0.0) << now.toString().toStdString();
        }
    }
};

TEST_P(EmptyGridCells, ZeroTypedIntoAnEmptyCellIsStored)
{
    TFrm_BUSM business;
    business.Today = QStringLiteral("2010-08-15");
    TFRM_DATB basic;
    TFrm_INRB masters;
    TFrm_MTRM meters;
    meters.Today = QDate(2010, 5, 20);
    const GridCase cases[] = {
        {"batch meter change, new reading",
         [&] {
             business.bsSkinButton8Click();
             business.sButG2Click();
             return business.sDBGridG1;
         },
         "P_批量换表", "新表示数", "换表状态='待换表'"},
        {"batch meter change, old reading", [&] { return business.sDBGridG1; }, "P_批量换表", "老表示数", "换表状态='待换表'"},
        // A pick list.
        {"batch meter change, credit deduction", [&] { return business.sDBGridG1; }, "P_批量换表", "贴补核减",
         "换表状态='待换表'"},
        {"batch new connection, fees",
         [&] {
             business.bsSkinButton5Click();
             business.N29Click();
             return business.sDBGridD1;
         },
         "F_报装申请", "开户费用", "传票状态='集3'"},
        {"basic data, master meters",
         [&] {
             basic.bsSkinButton12->click();
             return basic.sDBGridI;
         },
         "D_总表信息", "抄表示数", "总表名称 in ('M1', 'M2')"},
        {"basic data, use types",
         [&] {
             basic.bsSkinButton10->click();
             return basic.sDBGridG;
         },
         "B_用水性质", "水资源费", "用水性质 in ('甲类', '乙类')"},
        {"basic data, meters",
         [&] {
             basic.bsSkinButton11->click();
             return basic.sDBGridH;
         },
         "E_水表信息", "初始示数", "水表编号 in ('N1', 'N2')"},
        {"master meters, split archive",
         [&] {
             masters.bsSkinButton7Click();
             masters.sButF3Click();
             return masters.grid(QStringLiteral("sDBGridF"));
         },
         "R_A用户分割", "新账序号", "入库状态='3'"},
        {"meter stock",
         [&] {
             meters.bsSkinButton4Click();
             return meters.sDBGrid_C;
         },
         "E_水表信息", "初始示数", "水表编号 in ('N3', 'N4')"},
    };
    attach(business);
    attach(basic);
    attach(masters);
    attach(meters);
    for (const GridCase& c : cases)
        typeZero(c);
}

}  // namespace

QUORVEL_DB_TEST(EmptyGridCells);
