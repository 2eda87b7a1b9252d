// Cells typed into the editable list grids: each is checked as the panel's dialog checks that box and
// answered in the dialog's words; a refused cell writes nothing, shows what is stored and stays current; a
// column the modify dialog keeps from change takes no typing.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <mutex>

#include "datb_fixture.h"
#include "desks.h"
#include "employees.h"
#include "materials.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "use_types.h"

namespace quorvel::test {
namespace {

using fields::negativeText;
using fields::notDateText;
using fields::notNumberText;
using fields::notWholeText;
using fields::placesText;
using fields::rangeText;
using fields::tooLongText;
using fields::wholeDigitsText;

const QString kTip = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("水表的有关信息你设置不全,请检查设置!");

QString chars(int n) { return QString(n, QChar(0x6C34)); }

// One value typed into a column of the chosen row: refused with `refusal` (in a box captioned `caption`),
// or, when `refusal` is empty, stored as `stored`.
struct CellCase {
    QString column;
    QString typed;
    QString refusal;
    QString caption = kTip;
    QString stored = QString();
};

CellCase good(const QString& column, const QString& typed, const QString& stored) {
    return {column, typed, QString(), QString(), stored};
}

class DatbGridCells : public DatbTest {
protected:
    // Every row of the tables a cell may reach, as text.
    QStringList snapshot(const QStringList& tables) {
        QStringList rows;
        for (const QString& table : tables) {
            QSqlQuery q = sql(QStringLiteral("select * from %1 order by id").arg(table));
            while (q.next()) {
                QStringList values{table};
                for (int c = 0; c < q.record().count(); ++c) values << q.value(c).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    static bool sameValue(const QVariant& stored, const QString& expected) {
        if (expected.isEmpty()) return stored.isNull() || stored.toString().isEmpty();
        const std::optional<Decimal> number = Decimal::parse(expected);
        if (number && Decimal::parse(stored.toString())) return Decimal::fromVariant(stored) == *number;
        return stored.toString() == expected;
    }

    datb::ListModel* model(TFRM_DATB& w) { return w.DataSource1; }

    int rowOf(datb::ListModel* list, const QVariant& id) {
        list->fetchUpTo(INT_MAX);
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->data(list->index(r, list->idColumn())) == id) return r;
        return -1;
    }

    // Types each case into the row `id` of `grid`, as the grid commits a cell, and checks what the clerk
    // sees and what `tables` (the grid's own first) hold.
    void typeCases(QTableView* grid, const QVariant& id, const QStringList& tables, const QList<CellCase>& cases) {
        auto* list = qobject_cast<datb::ListModel*>(grid->model());
        ASSERT_TRUE(list);
        for (const CellCase& c : cases) {
            const std::string where = c.column.toStdString() + " <" + c.typed.left(30).toStdString() + ">";
            const int row = rowOf(list, id);
            ASSERT_GE(row, 0) << where;
            const QModelIndex cell = list->index(row, list->columnOf(c.column));
            ASSERT_TRUE(cell.isValid()) << where;
            grid->setCurrentIndex(cell);
            ASSERT_TRUE(list->flags(cell) & Qt::ItemIsEditable) << where;
            const QString shown = list->data(cell).toString();
            const QStringList before = snapshot(tables);
            messages().clear();
            const bool taken = list->setData(cell, c.typed);
            QCoreApplication::processEvents();  // the list is read again once the editor is done
            if (!c.refusal.isEmpty()) {
                EXPECT_FALSE(taken) << where;
                ASSERT_EQ(messages().messages.size(), 1u) << where << " " << messages().texts().join('|').toStdString();
                EXPECT_EQ(messages().last().text, c.refusal) << where;
                EXPECT_EQ(messages().last().caption, c.caption) << where;
                EXPECT_EQ(snapshot(tables), before) << where;
                EXPECT_EQ(list->data(cell).toString(), shown) << where;
                EXPECT_EQ(grid->currentIndex(), cell) << where;
            } else {
                EXPECT_TRUE(taken) << where;
                EXPECT_TRUE(messages().empty()) << where << " " << messages().texts().join('|').toStdString();
                const QVariant stored =
                    scalar(QStringLiteral("select %1 from %2 where id = ?").arg(c.column, tables.first()), {id});
                EXPECT_TRUE(sameValue(stored, c.stored)) << where << " stored " << stored.toString().toStdString();
                // The list shows it, and the row is still the clerk's.
                const int now = rowOf(list, id);
                ASSERT_GE(now, 0) << where;
                EXPECT_TRUE(sameValue(list->data(list->index(now, cell.column())), c.stored)) << where;
                EXPECT_EQ(grid->currentIndex().row(), now) << where;
            }
        }
    }

    // Columns the grid shows but the clerk may not type into: nothing is taken, nothing said.
    void expectLocked(QTableView* grid, const QVariant& id, const QStringList& tables, const QStringList& columns) {
        auto* list = qobject_cast<datb::ListModel*>(grid->model());
        ASSERT_TRUE(list);
        const int row = rowOf(list, id);
        ASSERT_GE(row, 0);
        const QStringList before = snapshot(tables);
        for (const QString& column : columns) {
            const QModelIndex cell = list->index(row, list->columnOf(column));
            ASSERT_TRUE(cell.isValid()) << column.toStdString();
            EXPECT_FALSE(list->flags(cell) & Qt::ItemIsEditable) << column.toStdString();
            EXPECT_FALSE(list->setData(cell, QStringLiteral("X9"))) << column.toStdString();
        }
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(snapshot(tables), before);
    }

    QVariant idOf(const QString& table, const QString& condition) {
        return scalar(QStringLiteral("select id from %1 where %2").arg(table, condition));
    }
};

TEST_P(DatbGridCells, EmployeeGrid) {
    addEmployee(QStringLiteral("002"), QStringLiteral("管理员"));
    addEmployee(QStringLiteral("003"), QStringLiteral("王五"));
    auto w = openWindow();
    w->bsSkinButton7->click();
    const QVariant id = idOf(QStringLiteral("A_职工信息"), QStringLiteral("职工姓名 = '王五'"));
    typeCases(w->sDBGridE, id, {QStringLiteral("A_职工信息")},
              {{QStringLiteral("职工工号"), QString(21, QLatin1Char('1')), tooLongText(QStringLiteral("职员工号"), 16)},
               good(QStringLiteral("职工工号"), QStringLiteral(" 0031 "), QStringLiteral("0031")),
               {QStringLiteral("联系电话"), QString(17, QLatin1Char('1')), tooLongText(QStringLiteral("联系电话"), 16)},
               good(QStringLiteral("联系电话"), QStringLiteral("13800000000"), QStringLiteral("13800000000")),
               {QStringLiteral("家庭住址"), chars(101), tooLongText(QStringLiteral("家庭住址"), 100)},
               good(QStringLiteral("家庭住址"), QStringLiteral("东街1号"), QStringLiteral("东街1号")),
               // A right is granted or not.
               {QStringLiteral("勘察人员"), QStringLiteral("99999999999"), rangeText(QStringLiteral("勘察人员"), 0, 1)},
               {QStringLiteral("勘察人员"), QStringLiteral("abc"), notWholeText(QStringLiteral("勘察人员"))},
               {QStringLiteral("勘察人员"), QString(), notWholeText(QStringLiteral("勘察人员"))},
               {QStringLiteral("系统管理"), QStringLiteral("-1"), rangeText(QStringLiteral("系统管理"), 0, 1)},
               good(QStringLiteral("勘察人员"), QStringLiteral("1"), QStringLiteral("1")),
               good(QStringLiteral("系统管理"), QStringLiteral("1"), QStringLiteral("1")),
               {QStringLiteral("基本工资"), QStringLiteral("abc"), notNumberText(QStringLiteral("基本工资"))},
               {QStringLiteral("基本工资"), QStringLiteral("-5"), negativeText(QStringLiteral("基本工资"))},
               {QStringLiteral("基本工资"), QStringLiteral("1.234"), placesText(QStringLiteral("基本工资"), 2)},
               {QStringLiteral("基本工资"), QString(24, QLatin1Char('9')), wholeDigitsText(QStringLiteral("基本工资"), 13)},
               good(QStringLiteral("基本工资"), QStringLiteral("3500.50"), QStringLiteral("3500.5")),
               good(QStringLiteral("基本工资"), QString(), QString())});
    // The name is what modify and delete act by; the dialog never changes it, and neither does the grid.
    expectLocked(w->sDBGridE, id, {QStringLiteral("A_职工信息")}, {QStringLiteral("职工姓名")});
}

TEST_P(DatbGridCells, MaterialGrid) {
    sql(QStringLiteral("insert into C_材料设置(材料,规格,单价) values('钢管','DN15',10),('钢管','DN20',12),('阀门','DN25',30)"));
    auto w = openWindow();
    w->bsSkinButton6->click();
    const QVariant id = idOf(QStringLiteral("C_材料设置"), QStringLiteral("规格 = 'DN20'"));
    const QStringList tables{QStringLiteral("C_材料设置")};
    // The modify dialog shows the name read-only.
    expectLocked(w->sDBGridD, id, tables, {QStringLiteral("材料")});
    typeCases(w->sDBGridD, id, tables,
              {{QStringLiteral("规格"), QStringLiteral("DN15"), QStringLiteral("你输入的材料已经存在,请重新输入!")},
               {QStringLiteral("规格"), chars(51), tooLongText(QStringLiteral("规格"), 50)},
               good(QStringLiteral("规格"), QStringLiteral("DN25"), QStringLiteral("DN25")),
               {QStringLiteral("单价"), QString(24, QLatin1Char('1')), wholeDigitsText(QStringLiteral("单价"), 13)},
               {QStringLiteral("单价"), QStringLiteral("abc"), notNumberText(QStringLiteral("单价"))},
               {QStringLiteral("单价"), QStringLiteral("-1"), negativeText(QStringLiteral("单价"))},
               {QStringLiteral("单价"), QStringLiteral("12.345"), placesText(QStringLiteral("单价"), 2)},
               good(QStringLiteral("单价"), QStringLiteral("15.5"), QStringLiteral("15.5")),
               good(QStringLiteral("单价"), QString(), QString())});
}

TEST_P(DatbGridCells, CapacityFeeGrid) {
    sql(QStringLiteral("insert into I_容量水费(用水性质,水表型号,容量水费) values('居民','LXS-20',5),('工业','LXS-20',9)"));
    auto w = openWindow();
    w->bsSkinButton9->click();
    const QVariant id = idOf(QStringLiteral("I_容量水费"), QStringLiteral("用水性质 = '居民'"));
    const QStringList tables{QStringLiteral("I_容量水费")};
    // The modify dialog's two lists are disabled: only the fee changes.
    expectLocked(w->sDBGridF, id, tables, {QStringLiteral("用水性质"), QStringLiteral("水表型号")});
    typeCases(w->sDBGridF, id, tables,
              {{QStringLiteral("容量水费"), QStringLiteral("abc"), notNumberText(QStringLiteral("容量水费"))},
               {QStringLiteral("容量水费"), QStringLiteral("-1"), negativeText(QStringLiteral("容量水费"))},
               {QStringLiteral("容量水费"), QString(20, QLatin1Char('9')), wholeDigitsText(QStringLiteral("容量水费"), 13)},
               good(QStringLiteral("容量水费"), QStringLiteral("7.5"), QStringLiteral("7.5")),
               // An empty fee is 0, as in the dialog.
               good(QStringLiteral("容量水费"), QString(), QStringLiteral("0"))});
}

TEST_P(DatbGridCells, UseTypeGrid) {
    sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('居民生活',2.80,0.8,0.2),"
                       "('行政事业',3.10,1.0,0.3)"));
    sql(QStringLiteral("insert into G_抄表信息(用户编号,用水性质) values('100001','行政事业'),('100002','居民生活')"));
    sql(QStringLiteral("insert into I_容量水费(用水性质,水表型号,容量水费) values('行政事业','LXS-20',5)"));
    auto w = openWindow();
    w->bsSkinButton10->click();
    const QVariant id = idOf(QStringLiteral("B_用水性质"), QStringLiteral("用水性质 = '行政事业'"));
    const QString add = QStringLiteral("添加提示");
    typeCases(w->sDBGridG, id, {QStringLiteral("B_用水性质"), QStringLiteral("G_抄表信息"), QStringLiteral("I_容量水费")},
              {{QStringLiteral("水费单价"), QString(20, QLatin1Char('1')), wholeDigitsText(QStringLiteral("用水单价"), 13)},
               {QStringLiteral("水费单价"), QStringLiteral("abc"), notNumberText(QStringLiteral("用水单价"))},
               {QStringLiteral("水费单价"), QString(), QStringLiteral("你没有输入用水单价,请输入用水单价"), add},
               good(QStringLiteral("水费单价"), QStringLiteral("3.25"), QStringLiteral("3.25")),
               {QStringLiteral("排污水费"), QString(), QStringLiteral("你没有输入排污水费,请输入排污水费"), add},
               {QStringLiteral("排污水费"), QStringLiteral("0.12345"), placesText(QStringLiteral("排污水费"), 4)},
               good(QStringLiteral("排污水费"), QStringLiteral("1.5"), QStringLiteral("1.5")),
               // The modify dialog does not require the resource fee, but reads it as a number.
               {QStringLiteral("水资源费"), QString(), notNumberText(QStringLiteral("水资源费"))},
               {QStringLiteral("水资源费"), QStringLiteral("-0.1"), negativeText(QStringLiteral("水资源费"))},
               good(QStringLiteral("水资源费"), QStringLiteral("0.35"), QStringLiteral("0.35")),
               // Two price rows of one name would answer for the same customers.
               {QStringLiteral("用水性质"), QStringLiteral("居民生活"), QStringLiteral("该用水性质已经设置,请重新设置!")},
               {QStringLiteral("用水性质"), QString(), QStringLiteral("你没有输入新用水性质名称,请输入用水性质"), add},
               {QStringLiteral("用水性质"), chars(17), tooLongText(QStringLiteral("现用水性质"), 16)},
               good(QStringLiteral("用水性质"), QStringLiteral("机关"), QStringLiteral("机关"))});
    // The rename reached the type's customers and capacity fees, as the modify dialog's does.
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 用水性质 = '机关'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from I_容量水费 where 用水性质 = '机关'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 用水性质 = '居民生活'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from B_用水性质 where 用水性质 = '居民生活'")), 1);
}

TEST_P(DatbGridCells, MeterGrid) {
    sql(QStringLiteral("insert into E_水表信息(水表编号,规格型号,初始示数,示数位数,检修人员,初始日期,最近校验,校验周期,"
                       "生产厂家,水表状态,最大示数) values('M-1','C20',0,5,'张三','2026-01-05','2026-01-05',6,'宁波','正品',99999)"));
    auto w = openWindow();
    w->bsSkinButton11->click();
    const QVariant id = idOf(QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'M-1'"));
    const QStringList tables{QStringLiteral("E_水表信息")};
    // The number is disabled in the modify dialog; the top reading is the panel's own.
    expectLocked(w->sDBGridH, id, tables, {QStringLiteral("水表编号"), QStringLiteral("最大示数")});
    typeCases(w->sDBGridH, id, tables,
              {{QStringLiteral("规格型号"), QString(), kIncomplete},
               {QStringLiteral("规格型号"), chars(33), tooLongText(QStringLiteral("规格型号"), 32)},
               good(QStringLiteral("规格型号"), QStringLiteral("LXS-25"), QStringLiteral("LXS-25")),
               {QStringLiteral("初始示数"), QStringLiteral("abc"), notWholeText(QStringLiteral("初始示数"))},
               {QStringLiteral("初始示数"), QStringLiteral("-5"), rangeText(QStringLiteral("初始示数"), 0, 999999999)},
               {QStringLiteral("初始示数"), QStringLiteral("1000000000"), rangeText(QStringLiteral("初始示数"), 0, 999999999)},
               {QStringLiteral("初始示数"), QString(), kIncomplete},
               good(QStringLiteral("初始示数"), QStringLiteral("123"), QStringLiteral("123")),
               {QStringLiteral("示数位数"), QStringLiteral("19"), rangeText(QStringLiteral("示数位数"), 0, 9)},
               {QStringLiteral("示数位数"), QStringLiteral("10"), rangeText(QStringLiteral("示数位数"), 0, 9)},
               {QStringLiteral("示数位数"), QStringLiteral("1.5"), notWholeText(QStringLiteral("示数位数"))},
               good(QStringLiteral("示数位数"), QStringLiteral("6"), QStringLiteral("6")),
               {QStringLiteral("初始日期"), QStringLiteral("2026-02-30"), notDateText(QStringLiteral("初始日期"))},
               {QStringLiteral("初始日期"), QString(), kIncomplete},
               good(QStringLiteral("初始日期"), QStringLiteral("2026-3-7"), QStringLiteral("2026-03-07")),
               {QStringLiteral("最近校验"), QStringLiteral("abc"), notDateText(QStringLiteral("最近校验"))},
               good(QStringLiteral("最近校验"), QStringLiteral("2026-04-01"), QStringLiteral("2026-04-01")),
               {QStringLiteral("校验周期"), QStringLiteral("abc"), notNumberText(QStringLiteral("校验周期"))},
               {QStringLiteral("校验周期"), QStringLiteral("1.234"), placesText(QStringLiteral("校验周期"), 2)},
               good(QStringLiteral("校验周期"), QStringLiteral("12"), QStringLiteral("12")),
               {QStringLiteral("生产厂家"), chars(51), tooLongText(QStringLiteral("生产厂家"), 50)},
               good(QStringLiteral("生产厂家"), QStringLiteral("上海"), QStringLiteral("上海")),
               {QStringLiteral("检修人员"), chars(17), tooLongText(QStringLiteral("检修人员"), 16)},
               {QStringLiteral("检修人员"), QString(), kIncomplete},
               good(QStringLiteral("检修人员"), QStringLiteral("李四"), QStringLiteral("李四")),
               // A state the dialog's radio buttons offer.
               {QStringLiteral("水表状态"), QStringLiteral("待装"), QStringLiteral("水表状态只能是在用、正品、待校、待回、作废！")},
               {QStringLiteral("水表状态"), QString(), QStringLiteral("水表状态只能是在用、正品、待校、待回、作废！")},
               good(QStringLiteral("水表状态"), QStringLiteral("待校"), QStringLiteral("待校"))});
}

TEST_P(DatbGridCells, MasterMeterGrid) {
    sql(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,管理人员,总表位置,户头定额,容量定额,水损定额,水损奖,"
                       "水损罚,收费分配率,水厂提留率,总表性质,集体用户损耗率,水工集体用户,水价结算,贴补水量,是否核减) "
                       "values('Z-1','北区','北区','张三','北门',1,1,1,1,1,1,1,'一级总表',0,0,0,0,0)"));
    sql(QStringLiteral("insert into E_水表信息(水表编号,水表状态) values('Z-1','在用'),('Z-2','正品')"));
    auto w = openWindow();
    w->bsSkinButton12->click();
    const QVariant id = idOf(QStringLiteral("D_总表信息"), QStringLiteral("总表别名 = '北区'"));
    const QStringList tables{QStringLiteral("D_总表信息"), QStringLiteral("E_水表信息")};
    // The alias is the row's key; the subsidy columns are finance's.
    expectLocked(w->sDBGridI, id, tables, {QStringLiteral("总表别名"), QStringLiteral("贴补水量"), QStringLiteral("是否核减")});
    typeCases(w->sDBGridI, id, tables,
              {{QStringLiteral("水表编号"), QString(), kIncomplete},
               {QStringLiteral("水表编号"), QString(17, QLatin1Char('Z')), tooLongText(QStringLiteral("水表编号"), 16)},
               good(QStringLiteral("水表编号"), QStringLiteral("Z-2"), QStringLiteral("Z-2")),
               {QStringLiteral("总表名称"), QString(), kIncomplete},
               good(QStringLiteral("总表名称"), QStringLiteral("北区一"), QStringLiteral("北区一")),
               {QStringLiteral("管理人员"), chars(17), tooLongText(QStringLiteral("管理人员"), 16)},
               {QStringLiteral("总表位置"), chars(101), tooLongText(QStringLiteral("总表位置"), 100)},
               {QStringLiteral("户头定额"), QString(), kIncomplete},
               {QStringLiteral("户头定额"), QStringLiteral("abc"), notNumberText(QStringLiteral("户头定额"))},
               {QStringLiteral("户头定额"), QString(20, QLatin1Char('9')), wholeDigitsText(QStringLiteral("户头定额"), 11)},
               {QStringLiteral("水损罚"), QStringLiteral("1.23456"), placesText(QStringLiteral("水损罚"), 4)},
               {QStringLiteral("收费分配率"), QStringLiteral("-1"), negativeText(QStringLiteral("收费分配率"))},
               good(QStringLiteral("户头定额"), QStringLiteral("2.5"), QStringLiteral("2.5")),
               // The dialog may leave these empty.
               good(QStringLiteral("排污定额"), QString(), QString()),
               good(QStringLiteral("集体用户损耗率"), QStringLiteral("5"), QStringLiteral("5")),
               {QStringLiteral("总表性质"), QStringLiteral("销户"), QStringLiteral("总表性质只能是一级总表、水井总表！")},
               good(QStringLiteral("总表性质"), QStringLiteral("水井总表"), QStringLiteral("水井总表")),
               {QStringLiteral("水价结算"), QStringLiteral("2"), rangeText(QStringLiteral("水价结算"), 0, 1)},
               good(QStringLiteral("水价结算"), QStringLiteral("1"), QStringLiteral("1")),
               // No step writes the reading columns: the grid types them, as their columns hold them.
               {QStringLiteral("抄表示数"), QStringLiteral("abc"), notWholeText(QStringLiteral("抄表示数"))},
               {QStringLiteral("抄表示数"), QStringLiteral("3000000000"), rangeText(QStringLiteral("抄表示数"), 0, 2147483647)},
               good(QStringLiteral("抄表示数"), QStringLiteral("120"), QStringLiteral("120")),
               {QStringLiteral("抄表计划"), chars(17), tooLongText(QStringLiteral("抄表计划"), 16)},
               good(QStringLiteral("抄表计划"), QStringLiteral("P1"), QStringLiteral("P1"))});
    // As the modify dialog, the meter named is put in use.
    EXPECT_EQ(scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = 'Z-2'")).toString(), QStringLiteral("在用"));
}

TEST_P(DatbGridCells, TextTypedIntoTheGridsEditorIsCheckedAsWell) {
    addEmployee(QStringLiteral("003"), QStringLiteral("王五"));
    auto w = openWindow();
    w->show();
    w->bsSkinButton7->click();
    ASSERT_TRUE(selectRow(w->sDBGridE, QStringLiteral("职工姓名"), QStringLiteral("王五")));
    datb::ListModel* list = model(*w);
    const QModelIndex cell = list->index(w->sDBGridE->currentIndex().row(), list->columnOf(QStringLiteral("职工工号")));
    w->sDBGridE->setCurrentIndex(cell);
    const QStringList before = snapshot({QStringLiteral("A_职工信息")});
    // The clerk types over the cell and commits it with Enter.
    w->sDBGridE->edit(cell);
    auto* editor = w->sDBGridE->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText(QString(21, QLatin1Char('1')));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().text, tooLongText(QStringLiteral("职员工号"), 16));
    EXPECT_EQ(snapshot({QStringLiteral("A_职工信息")}), before);
    EXPECT_EQ(list->data(cell).toString(), QStringLiteral("003"));
    EXPECT_EQ(w->sDBGridE->currentIndex(), cell);
}

// The list read again under an open editor (after a cell stored elsewhere, or another desk's change of
// this very cell) leaves the editor as the clerk has it: its text, and the selection typing replaces.
TEST_P(DatbGridCells, AListReadAgainLeavesTheOpenEditorAlone) {
    addEmployee(QStringLiteral("003"), QStringLiteral("王五"));
    sql(QStringLiteral("update A_职工信息 set 家庭住址 = 'Road1' where 职工工号 = '003'"));
    auto w = openWindow();
    w->show();
    w->bsSkinButton7->click();
    datb::ListModel* list = model(*w);
    const QVariant id = idOf(QStringLiteral("A_职工信息"), QStringLiteral("职工工号 = '003'"));
    const QModelIndex cell = list->index(rowOf(list, id), list->columnOf(QStringLiteral("家庭住址")));
    w->sDBGridE->setCurrentIndex(cell);
    w->sDBGridE->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(w->sDBGridE->indexWidget(cell));
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->selectedText(), QStringLiteral("Road1"));
    sql(QStringLiteral("update A_职工信息 set 家庭住址 = 'Road9' where 职工工号 = '003'"));
    list->reopen(cell.row());
    ASSERT_EQ(w->sDBGridE->indexWidget(cell), editor);
    EXPECT_EQ(list->data(cell).toString(), QStringLiteral("Road9"));
    EXPECT_EQ(editor->text(), QStringLiteral("Road1"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Road1"));
    // Text the clerk has typed stays too.
    editor->insert(QStringLiteral("Road2"));
    list->reopen(cell.row());
    EXPECT_EQ(editor->text(), QStringLiteral("Road2"));
}

// A changed value committed with Tab is stored and the list read again; the next cell of that row opens in an
// editor whose text is all selected, so that typing replaces it, also where the new value moved the row.
TEST_P(DatbGridCells, TabAfterAStoredCellOpensTheNextCellSelected) {
    addEmployee(QStringLiteral("003"), QStringLiteral("王五"));
    sql(QStringLiteral("update A_职工信息 set 家庭住址 = 'Road1' where 职工工号 = '003'"));
    sql(QStringLiteral("insert into C_材料设置(材料,规格,单价) values('钢管','DN15',12.5),('阀门','DN20',30)"));
    sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('居民生活',2.8,0.8,0.2),"
                       "('行政事业',3.1,1,0.3)"));
    sql(QStringLiteral("insert into E_水表信息(水表编号,规格型号,初始示数,示数位数,检修人员,初始日期,最近校验,校验周期,生产厂家,水表状态,"
                       "最大示数) values('M-1','C20',0,5,'张三','2026-01-05','2026-01-05',6,'上海光华','正品',99999)"));
    auto w = openWindow();
    w->show();
    struct Case {
        QPushButton* button;
        QTableView* grid;
        QString table;
        QString row;  // the row, as a condition on its table
        QString column;
        QString typed;
        QString next;  // the column Tab goes to
    };
    const QList<Case> cases{
        {w->bsSkinButton11, w->sDBGridH, QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'M-1'"),
         QStringLiteral("校验周期"), QStringLiteral("13"), QStringLiteral("生产厂家")},
        {w->bsSkinButton7, w->sDBGridE, QStringLiteral("A_职工信息"), QStringLiteral("职工工号 = '003'"),
         QStringLiteral("联系电话"), QStringLiteral("555"), QStringLiteral("家庭住址")},
        {w->bsSkinButton6, w->sDBGridD, QStringLiteral("C_材料设置"), QStringLiteral("规格 = 'DN15'"), QStringLiteral("规格"),
         QStringLiteral("Z9"), QStringLiteral("单价")},
        // A new name moves the row in the list's order.
        {w->bsSkinButton10, w->sDBGridG, QStringLiteral("B_用水性质"), QStringLiteral("用水性质 = '行政事业'"),
         QStringLiteral("用水性质"), QStringLiteral("JG"), QStringLiteral("水费单价")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        c.button->click();
        datb::ListModel* list = model(*w);
        const QVariant id = idOf(c.table, c.row);
        const QModelIndex cell = list->index(rowOf(list, id), list->columnOf(c.column));
        c.grid->setCurrentIndex(cell);
        c.grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(c.grid->indexWidget(cell));
        ASSERT_TRUE(editor);
        editor->setText(c.typed);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
        const QVariant stored = scalar(QStringLiteral("select %1 from %2 where id = ?").arg(c.column, c.table), {id});
        EXPECT_TRUE(sameValue(stored, c.typed)) << stored.toString().toStdString();
        const QModelIndex next = list->index(rowOf(list, id), list->columnOf(c.next));
        EXPECT_EQ(c.grid->currentIndex(), next);
        auto* nextEditor = qobject_cast<QLineEdit*>(c.grid->indexWidget(next));
        ASSERT_TRUE(nextEditor);
        EXPECT_EQ(nextEditor->text(), list->data(next, Qt::EditRole).toString());
        EXPECT_FALSE(nextEditor->text().isEmpty());
        EXPECT_EQ(nextEditor->selectedText(), nextEditor->text());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(nextEditor, &escape);
    }
}

TEST_P(DatbGridCells, ARowDeletedSinceTheListWasReadTakesNothing) {
    sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('行政事业',3.10,1.0,0.3)"));
    sql(QStringLiteral("insert into G_抄表信息(用户编号,用水性质) values('100001','行政事业')"));
    auto w = openWindow();
    w->bsSkinButton10->click();
    datb::ListModel* list = model(*w);
    ASSERT_EQ(list->rowCount(), 1);
    // Another desk deletes the type, then the clerk renames it in the grid.
    sql(QStringLiteral("delete from B_用水性质"));
    const QModelIndex cell = list->index(0, list->columnOf(QStringLiteral("用水性质")));
    EXPECT_FALSE(list->setData(cell, QStringLiteral("机关")));
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().text, QStringLiteral("该记录已被其他操作员删除!"));
    // Nothing of the rename stays: its customers keep their type.
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 用水性质 = '行政事业'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from B_用水性质")), 0);
}

TEST_P(DatbGridCells, ACellCommittedAsItWasWritesNothing) {
    sql(QStringLiteral("insert into E_水表信息(水表编号,规格型号,水表状态) values('M-1','C20','待装')"));
    auto w = openWindow();
    w->bsSkinButton11->click();
    datb::ListModel* list = model(*w);
    // A state the dialog does not offer, stored by another business, is left as it is.
    const QModelIndex cell = list->index(0, list->columnOf(QStringLiteral("水表状态")));
    EXPECT_TRUE(list->setData(cell, list->data(cell, Qt::EditRole)));
    EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select 水表状态 from E_水表信息")).toString(), QStringLiteral("待装"));
}

TEST_P(DatbGridCells, TwoDesksTypingOneNameIntoTwoRowsLeaveItToOne) {
    addEmployee(QStringLiteral("002"), QStringLiteral("王五"));
    addEmployee(QStringLiteral("003"), QStringLiteral("赵六"));
    sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('商业',3,1,0.3),('工业',4,1,0.3)"));
    sql(QStringLiteral("insert into C_材料设置(材料,规格,单价) values('钢管','DN15',10),('钢管','DN20',12)"));
    struct Race {
        QString table;
        QString column;
        QStringList rows;  // the two rows' values, each typed over by one desk
        QString typed;
        datb::ListQuery list;
        QString refusal;
    };
    const QList<Race> races{
        {QStringLiteral("B_用水性质"), QStringLiteral("用水性质"), {QStringLiteral("商业"), QStringLiteral("工业")},
         QStringLiteral("机关"), datb::useTypeList(), QStringLiteral("该用水性质已经设置,请重新设置!")},
        {QStringLiteral("C_材料设置"), QStringLiteral("规格"), {QStringLiteral("DN15"), QStringLiteral("DN20")},
         QStringLiteral("DN25"), datb::materialList(), QStringLiteral("你输入的材料已经存在,请重新输入!")},
    };
    for (const Race& race : races) {
        const QString where = QStringLiteral("%1 = ?").arg(race.column);
        const QVariantList ids{idOf(race.table, QStringLiteral("%1 = '%2'").arg(race.column, race.rows[0])),
                               idOf(race.table, QStringLiteral("%1 = '%2'").arg(race.column, race.rows[1]))};
        for (int round = 0; round < raceRounds(); ++round) {
            std::mutex lock;
            QStringList refusals, errors;
            std::atomic<int> done{0};
            runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
                const datb::Result r = race.list.edits.write(c, {ids[desk], race.column, race.typed});
                const std::lock_guard<std::mutex> guard(lock);
                if (r.done) ++done;
                if (r.refused) refusals << r.notice.text;
                if (!r.error.isEmpty()) errors << r.error;
            });
            EXPECT_TRUE(errors.isEmpty()) << race.table.toStdString() << " " << errors.join('|').toStdString();
            EXPECT_EQ(done.load(), 1) << race.table.toStdString();
            EXPECT_EQ(refusals, QStringList{race.refusal}) << race.table.toStdString();
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2").arg(race.table, where), {race.typed}), 1)
                << race.table.toStdString();
            for (int i = 0; i < 2; ++i)
                sql(QStringLiteral("update %1 set %2 = ? where id = ?").arg(race.table, race.column), {race.rows[i], ids[i]});
        }
    }
}

QUORVEL_DB_TEST(DatbGridCells);

}  // namespace
}  // namespace quorvel::test
