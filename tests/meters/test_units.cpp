// The stock units on both backends: intake, search, edit, delete, return and calibration.
#include <gtest/gtest.h>

#include <QSqlRecord>
#include <atomic>
#include <mutex>

#include "db_fixture.h"
#include "desks.h"
#include "meter_stock.h"
#include "quorvel/fields.h"

using namespace quorvel;
using namespace quorvel::mtrm;
using namespace quorvel::test;

namespace {

// A fixed day, so every date the intake and settle steps write is 2010-05-20 in the expected log
// rows.
const QDate kToday(2010, 5, 20);

// Runs the stock-unit functions on the fixture connection and checks the register E_水表信息 and its
// log E_水表日志 with plain SQL.
class MeterUnits : public DbTest {
protected:
    void addMeter(const QString& number, const QString& state, const QString& model = QStringLiteral("LXS-15"))
    {
        // Five digits with a top reading of 99999; nothing stops two rows sharing a number, which
        // the delete test uses.
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 初始示数, 示数位数, 最近校验, 水表状态, 最大示数) "
                           "values (?, ?, 0, 5, '2010-01-01', ?, 99999)"),
            {number, model, state});
    }
    QString state(const QString& number)
    {
        // Reads through scalar, so with several rows of one number only one row's state is
        // returned.
        return scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = ?"), {number}).toString();
    }
    // The table name is spliced into the SQL text and is only ever given as a literal here.
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }
    // Log rows as "number|user|state|date|remark", in insertion order.
    QStringList logRows()
    {
        QSqlQuery q = sql(QStringLiteral("select 水表编号, 用户编号, 操作状态, 操作时间, 操作备注 from E_水表日志"));
        QStringList rows;
        while (q.next()) {
            QStringList parts;
            for (int c = 0; c < 5; ++c)
                parts << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
            rows << parts.join(QLatin1Char('|'));
        }
        return rows;
    }
    QStringList listNumbers(const StockList& list)
    {
        // Runs the list's SQL with its bound parameters; column 1 of the list holds the meter
        // number.
        QSqlQuery q = sql(list.sql, list.params);
        QStringList numbers;
        while (q.next())
            numbers << q.value(1).toString();
        return numbers;
    }
    // A complete, valid intake; first number, count and digits stay texts because the intake
    // parses them and refuses bad text itself.
    IntakeInput intake(const QString& first, const QString& n, const QString& digits = QStringLiteral("5"))
    {
        IntakeInput in;
        // Prefix A gives the numbers A-<first> onward, such as A-1 and A-2 for intake("1", "2").
        in.prefix = QStringLiteral("A");
        in.model = QStringLiteral("LXS-15");
        in.initialReading = QStringLiteral("0");
        in.digits = digits;
        in.initialDate = QStringLiteral("2010-05-01");
        in.lastCalibration = QStringLiteral("2010-04-01");
        in.maker = QStringLiteral("宁波水表");
        in.firstNumber = first;
        in.count = n;
        in.operatorName = QStringLiteral("张三");
        in.today = kToday;
        return in;
    }
};

TEST_P(MeterUnits, IntakeEntersARunInStockWithItsLogRows)
{
    // First number 8 and count 3 make A-8, A-9 and A-10.
    const Outcome out = intakeMeters(conn(), intake(QStringLiteral("8"), QStringLiteral("3")));
    ASSERT_TRUE(out.done) << out.error.toStdString();
    EXPECT_EQ(out.rows, 3);
    // Ordered as text: A-10 before A-8.
    EXPECT_EQ(listNumbers(stockList()), (QStringList{"A-10", "A-8", "A-9"}));
    QSqlQuery q = sql(QStringLiteral("select 规格型号, 初始示数, 示数位数, 初始日期, 最近校验, 生产厂家, 检修人员, 水表状态, 最大示数 "
                                     "from E_水表信息 where 水表编号 = 'A-9'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("LXS-15"));
    EXPECT_EQ(q.value(1).toLongLong(), 0);
    EXPECT_EQ(q.value(2).toInt(), 5);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("2010-05-01"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("2010-04-01"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("宁波水表"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("张三"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("正品"));
    EXPECT_EQ(q.value(8).toLongLong(), 99999);
    // One log row per meter in stock state 正品 with no customer, dated kToday, in run order.
    EXPECT_EQ(logRows(), (QStringList{"A-8|NULL|正品|2010-05-20|新表入库", "A-9|NULL|正品|2010-05-20|新表入库",
                                      "A-10|NULL|正品|2010-05-20|新表入库"}));
}

TEST_P(MeterUnits, IntakeEdgeCounts)
{
    // A count of zero succeeds and writes nothing.
    EXPECT_TRUE(intakeMeters(conn(), intake(QStringLiteral("1"), QStringLiteral("0"))).done);
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 0);
    // Zero digits: no largest reading.
    EXPECT_TRUE(intakeMeters(conn(), intake(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"))).done);
    EXPECT_TRUE(scalar(QStringLiteral("select 最大示数 from E_水表信息")).isNull());
    // The top reading is as many nines as digits; a negative count of digits gives an empty text.
    EXPECT_EQ(largestReading(5), QStringLiteral("99999"));
    EXPECT_EQ(largestReading(-1), QString());
}

TEST_P(MeterUnits, IntakeRefusalsInOrder)
{
    struct Case {
        QString IntakeInput::*field;
        QString message;
        QString focus;
    };
    // Each case blanks one required field and expects its prompt, the 提示 caption and the name of
    // the box to focus.
    const Case cases[] = {
        {&IntakeInput::prefix, "请输入水表编号的前缀", "sEdit_CA1"},
        {&IntakeInput::model, "请选择水表型号！", "sCmbBox_CA1"},
        {&IntakeInput::digits, "请输入水表示数位数！", "sEdit_CA3"},
        {&IntakeInput::lastCalibration, "请输入水表校验周期！", "sEdit_CA5"},
        {&IntakeInput::firstNumber, "请输入第一只水表后缀数字！", "sEdit_CA7"},
        {&IntakeInput::count, "请输入需要添加的水表数！", "sEdit_CA8"},
    };
    for (const Case& c : cases) {
        IntakeInput in = intake(QStringLiteral("1"), QStringLiteral("2"));
        // Blanks the case's field through its member pointer, leaving the rest of the valid intake
        // untouched.
        in.*(c.field) = QString();
        const Outcome out = intakeMeters(conn(), in);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.text, c.message);
        EXPECT_EQ(out.caption, QStringLiteral("提示"));
        EXPECT_EQ(out.focus, c.focus);
    }
    // Optional inputs may stay empty.
    IntakeInput optional = intake(QStringLiteral("1"), QStringLiteral("1"));
    // Initial reading, initial date and maker may all stay blank.
    optional.initialReading = optional.initialDate = optional.maker = QString();
    EXPECT_TRUE(intakeMeters(conn(), optional).done);
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 1);
    // Empty texts are stored as empty texts, an empty reading as nothing.
    QSqlQuery q = sql(QStringLiteral("select 初始日期, 生产厂家, 初始示数 from E_水表信息"));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).isNull());
    EXPECT_EQ(q.value(0).toString(), QString());
    EXPECT_FALSE(q.value(1).isNull());
    EXPECT_TRUE(q.value(2).isNull());
}

TEST_P(MeterUnits, IntakeConversionAndDatabaseErrorsWriteNothing)
{
    // First numbers that are not plain integers are refused with the integer prompt before
    // anything is written.
    for (const QString& bad : {QStringLiteral("1.5"), QStringLiteral("1:2"), QStringLiteral(";")}) {
        IntakeInput in = intake(bad, QStringLiteral("2"));
        const Outcome out = intakeMeters(conn(), in);
        EXPECT_FALSE(out.done);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.text, QStringLiteral("开始表号必须是整数！"));
    }
    // A bad initial reading fails the whole run: nothing half written.
    IntakeInput in = intake(QStringLiteral("1"), QStringLiteral("3"));
    // The reading is checked for the whole run, so all three meters fail and neither table gains a
    // row.
    in.initialReading = QStringLiteral("abc");
    const Outcome out = intakeMeters(conn(), in);
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.text, QStringLiteral("初始示数必须是整数！"));
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 0);
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 0);
}

TEST_P(MeterUnits, ModelsGiveOneEmptyEntryWhenNone)
{
    // With no models the list holds one empty entry; otherwise the models come sorted.
    EXPECT_EQ(meterModels(conn()), QStringList{QString()});
    sql(QStringLiteral("insert into E_水表型号 (水表型号) values ('LXS-20')"));
    sql(QStringLiteral("insert into E_水表型号 (水表型号) values ('LXS-15')"));
    EXPECT_EQ(meterModels(conn()), (QStringList{"LXS-15", "LXS-20"}));
}

TEST_P(MeterUnits, SearchByKeyOverEveryState)
{
    addMeter(QStringLiteral("B2"), QStringLiteral("在用"));
    addMeter(QStringLiteral("B1"), QStringLiteral("在用"));
    addMeter(QStringLiteral("C1"), QStringLiteral("正品"));
    addMeter(QStringLiteral("X9"), QStringLiteral("作废"));
    // X9's maker becomes an empty text, so an exact search for an empty maker matches it alone.
    sql(QStringLiteral("update E_水表信息 set 生产厂家 = '' where 水表编号 = 'X9'"));
    struct Case {
        QString key, value;
        bool fuzzy;
        QStringList expected;
    };
    // Results are sorted by number; the fuzzy "b" matches B1 and B2 regardless of case, and number
    // columns take both exact and fuzzy values.
    const Case cases[] = {
        {"水表状态", "在用", false, {"B1", "B2"}},
        {"水表编号", "", true, {"B1", "B2", "C1", "X9"}},
        {"水表编号", "b", true, {"B1", "B2"}},
        {"生产厂家", "", false, {"X9"}},
        {"最大示数", "99999", false, {"B1", "B2", "C1", "X9"}},
        {"示数位数", "5", true, {"B1", "B2", "C1", "X9"}},
    };
    for (const Case& c : cases) {
        StockList list;
        Outcome refusal;
        // searchList only builds the SQL for the connection's dialect and reports refusals through
        // the out parameter; listNumbers runs the SQL.
        ASSERT_TRUE(searchList(conn().dialect(), {c.key, c.value, c.fuzzy}, &list, &refusal));
        EXPECT_EQ(listNumbers(list), c.expected) << c.key.toStdString() << " " << c.value.toStdString();
    }
    // No key, or a key that is no column of the list, is refused before any SQL is built.
    for (const QString& key : {QString(), QStringLiteral("水表编号=水表编号 or 1"), QStringLiteral("id")}) {
        StockList list;
        Outcome refusal;
        EXPECT_FALSE(searchList(conn().dialect(), {key, QString(), false}, &list, &refusal));
        EXPECT_EQ(refusal.text, QStringLiteral("请选择你要查找的范围."));
        EXPECT_EQ(refusal.caption, QStringLiteral("查找提示"));
    }
}

TEST_P(MeterUnits, EditKeepsStateAndLogsOnlyARealChange)
{
    addMeter(QStringLiteral("B1"), QStringLiteral("在用"));
    const QVariant id = scalar(QStringLiteral("select id from E_水表信息 where 水表编号 = 'B1'"));
    // Fields in order: id, number, model, initial reading, top reading, initial date, last
    // calibration, maker and today.
    EditInput in{id, "B1", "LXS-20", "12", "999999", "2009-01-01", "2010-03-03", "上海", kToday};
    const Outcome out = editMeter(conn(), in);
    ASSERT_TRUE(out.done) << out.error.toStdString();
    QSqlQuery q = sql(QStringLiteral("select 规格型号, 初始示数, 最大示数, 初始日期, 最近校验, 生产厂家, 水表状态 from E_水表信息"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("LXS-20"));
    EXPECT_EQ(q.value(1).toLongLong(), 12);
    EXPECT_EQ(q.value(2).toLongLong(), 999999);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("2009-01-01"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("2010-03-03"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("上海"));
    // The edit leaves the meter's state as it was.
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("在用"));
    // One log row for the edit, with state 正品 in its state column while the meter stays 在用.
    EXPECT_EQ(logRows(), QStringList{"B1|NULL|正品|2010-05-20|修改水表有关信息"});

    // The row is gone meanwhile: nothing updated, no log row.
    sql(QStringLiteral("delete from E_水表信息"));
    // The update touches no row, yet the edit counts as done and writes no further log row.
    EXPECT_TRUE(editMeter(conn(), in).done);
    EXPECT_EQ(logRows().size(), 1);

    struct Case {
        QString EditInput::*field;
        QString message, focus;
    };
    // The edit's prompts point at the edit dialog's boxes, the CC ones rather than the intake's CA
    // ones.
    const Case cases[] = {
        {&EditInput::number, "请输入水表编号的前缀", "sEdit_CC1"},
        {&EditInput::model, "请选择水表型号！", "sCmbBox_CC1"},
        {&EditInput::largest, "请输入水表示数最大示数！", "sEdit_CC3"},
        {&EditInput::lastCalibration, "请输入水表最近校验！", "sEdit_CC5"},
    };
    for (const Case& c : cases) {
        EditInput bad = in;
        bad.*(c.field) = QString();
        const Outcome refused = editMeter(conn(), bad);
        EXPECT_TRUE(refused.refused);
        EXPECT_EQ(refused.text, c.message);
        EXPECT_EQ(refused.focus, c.focus);
    }
}

// A plan refuses every reading above the top reading: an initial reading above it is refused where it is
// typed, at intake (the top reading from the digits) and in the edit (the typed one).
TEST_P(MeterUnits, AnInitialReadingAboveTheTopReadingIsRefused)
{
    addMeter(QStringLiteral("B1"), QStringLiteral("正品"));
    const QVariant id = scalar(QStringLiteral("select id from E_水表信息 where 水表编号 = 'B1'"));
    const QString above = QStringLiteral("初始示数不能大于水表的最大示数%1！");
    struct Case {
        const char* name;
        QString initial, limit;  // the digits at intake, the top reading in the edit
        QString refusal;
    };
    const Case cases[] = {
        {"four digits", "10000", "4", above.arg(QStringLiteral("9999"))},
        {"five digits", "300000", "5", above.arg(QStringLiteral("99999"))},
        {"the top reading itself", "9999", "4", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntakeInput in = intake(QStringLiteral("1"), QStringLiteral("2"), c.limit);
        in.initialReading = c.initial;
        const Outcome intaken = intakeMeters(conn(), in);
        const Outcome edited =
            editMeter(conn(), {id, "B1", "LXS-20", c.initial, largestReading(c.limit.toInt()), "2009-01-01", "2010-03-03",
                               "上海", kToday});
        for (const Outcome* out : {&intaken, &edited}) {
            EXPECT_EQ(out->done, c.refusal.isEmpty());
            EXPECT_EQ(out->text, c.refusal);
        }
        // When accepted, three rows hold the reading: A-1 and A-2 from the intake plus the edited
        // B1.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 初始示数 = ?"), {c.initial}).toInt(),
                  c.refusal.isEmpty() ? 3 : 0);
        // Removes the intake's meters so the next case can use A-1 and A-2 again; B1 is kept.
        sql(QStringLiteral("delete from E_水表信息 where 水表编号 <> 'B1'"));
    }
}

// Every reading of a meter fits every reading column, the integer ones of the master meters' plans
// included: a register of more than nine digits is refused naming the field, at intake (its digits), in the
// edit and the grid (its top reading and its initial reading), and nothing is written.
TEST_P(MeterUnits, ARegisterOfMoreThanNineDigitsIsRefused)
{
    addMeter(QStringLiteral("B1"), QStringLiteral("正品"));
    const QVariant id = scalar(QStringLiteral("select id from E_水表信息 where 水表编号 = 'B1'"));
    // The refusal for a reading outside 0 … 999999999, naming the field.
    const auto range = [](const char* label) { return fields::rangeText(QString::fromUtf8(label), 0, 999999999); };
    enum class Where { Intake, Edit, Cell };
    struct Case {
        const char* name;
        Where where;
        const char* column;  // the typed one: 示数位数 at intake, else the register's column
        const char* typed;
        QString refusal;  // empty: stored
        const char* largest;  // the top reading then stored for the meter
    };
    const Case cases[] = {
        {"intake, nine digits", Where::Intake, "示数位数", "9", QString(), "999999999"},
        {"intake, ten digits", Where::Intake, "示数位数", "10", fields::rangeText(QStringLiteral("示数位数"), 0, 9), nullptr},
        {"intake, eighteen digits", Where::Intake, "示数位数", "18", fields::rangeText(QStringLiteral("示数位数"), 0, 9), nullptr},
        {"intake, no digits, a ten-digit initial reading", Where::Intake, "初始示数", "1000000000", range("初始示数"), nullptr},
        {"edit, a nine-digit top reading", Where::Edit, "最大示数", "999999999", QString(), "999999999"},
        {"edit, a ten-digit top reading", Where::Edit, "最大示数", "1000000000", range("最大示数"), nullptr},
        {"edit, a ten-digit initial reading", Where::Edit, "初始示数", "1000000000", range("初始示数"), nullptr},
        {"cell, a nine-digit top reading", Where::Cell, "最大示数", "999999999", QString(), "999999999"},
        {"cell, a ten-digit top reading", Where::Cell, "最大示数", "1000000000", range("最大示数"), nullptr},
        {"cell, a ten-digit initial reading", Where::Cell, "初始示数", "1000000000", range("初始示数"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // B1 is reset before each case, so the top reading read back is only what the case stored.
        sql(QStringLiteral("update E_水表信息 set 初始示数 = 0, 最大示数 = null where 水表编号 = 'B1'"));
        const QString column = QString::fromUtf8(c.column);
        const QString typed = QString::fromUtf8(c.typed);
        Outcome out;
        if (c.where == Where::Intake) {
            // Digits "0" store no top reading unless the case itself sets the digits.
            IntakeInput in = intake(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"));
            (column == QStringLiteral("示数位数") ? in.digits : in.initialReading) = typed;
            out = intakeMeters(conn(), in);
        } else if (c.where == Where::Edit) {
            EditInput in{id, "B1", "LXS-20", "0", "99999", "2009-01-01", "2010-03-03", "上海", kToday};
            (column == QStringLiteral("最大示数") ? in.largest : in.initialReading) = typed;
            out = editMeter(conn(), in);
        } else {
            // The grid path writes a single cell of the stock row by id and column name.
            out = writeStockCell(conn(), id, column, typed);
        }
        EXPECT_EQ(out.done, c.refusal.isEmpty());
        EXPECT_EQ(out.text, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(out.caption, QStringLiteral("提示"));
        }
        // The intake's only meter is A-1; the edit and the cell write B1.
        const QString meter = c.where == Where::Intake ? QStringLiteral("A-1") : QStringLiteral("B1");
        // Cast to text so values are compared as written; a null top reading gives an empty text.
        EXPECT_EQ(scalar(QStringLiteral("select cast(最大示数 as text) from E_水表信息 where 水表编号 = ?"), {meter}).toString(),
                  c.largest ? QString::fromUtf8(c.largest) : QString());
        if (c.where != Where::Intake) {
            // Whatever was refused, B1's initial reading never exceeds nine digits.
            EXPECT_LE(scalar(QStringLiteral("select 初始示数 from E_水表信息 where 水表编号 = 'B1'")).toLongLong(), 999999999);
        }
        sql(QStringLiteral("delete from E_水表信息 where 水表编号 <> 'B1'"));
    }
}

TEST_P(MeterUnits, DeleteOnlyInStockOrScrapped)
{
    // Every state but 正品 and 作废 refuses deletion, the empty state included.
    for (const char* s : {"在用", "待装", "已配", "待拆", "待回", "待校", "暂停", ""})
        EXPECT_EQ(deletionRefusal(QString::fromUtf8(s)).text, QStringLiteral("水表正在使用,不可以删除!")) << s;
    EXPECT_FALSE(deletionRefusal(QStringLiteral("正品")).refused);
    EXPECT_FALSE(deletionRefusal(QStringLiteral("作废")).refused);
    EXPECT_EQ(deletionQuestion(QStringLiteral("A-1")), QStringLiteral("数据删除不可回复,你确实要删除水表:[A-1]的信息吗?"));

    // Two rows share a number: only the loaded one goes.
    addMeter(QStringLiteral("D1"), QStringLiteral("作废"));
    addMeter(QStringLiteral("D1"), QStringLiteral("在用"));
    // The two D1 rows are told apart by state, and the deletes go by id.
    const QVariant scrapped = scalar(QStringLiteral("select id from E_水表信息 where 水表状态 = '作废'"));
    const QVariant inUse = scalar(QStringLiteral("select id from E_水表信息 where 水表状态 = '在用'"));
    EXPECT_EQ(deleteMeter(conn(), scrapped).rows, 1);
    // The in-use row is not deleted even when asked for by its id, and deleting writes no log row.
    EXPECT_EQ(deleteMeter(conn(), inUse).rows, 0);
    EXPECT_EQ(state(QStringLiteral("D1")), QStringLiteral("在用"));
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 0);
}

TEST_P(MeterUnits, ReturnAndCalibrationMoveStatesAndLog)
{
    // With no meter in a state the list holds one empty entry.
    EXPECT_EQ(metersInState(conn(), QStringLiteral("待回")), QStringList{QString()});
    addMeter(QStringLiteral("R1"), QStringLiteral("待回"));
    addMeter(QStringLiteral("R2"), QStringLiteral("待回"));
    addMeter(QStringLiteral("R3"), QStringLiteral("待回"));
    EXPECT_EQ(metersInState(conn(), QStringLiteral("待回")), (QStringList{"R1", "R2", "R3"}));

    // The padded " R1 " is trimmed and the empty entry is skipped, so two meters are scrapped and
    // logged.
    ASSERT_TRUE(settleMeters(conn(), {" R1 ", "R2", ""}, Settle::ReturnScrapped, kToday).done);
    ASSERT_TRUE(settleMeters(conn(), {"R3"}, Settle::ReturnToCalibration, kToday).done);
    EXPECT_EQ(state(QStringLiteral("R1")), QStringLiteral("作废"));
    EXPECT_EQ(state(QStringLiteral("R3")), QStringLiteral("待校"));
    // Calibration scrapping takes R3 from 待校 to 作废, a second log row for R3.
    ASSERT_TRUE(settleMeters(conn(), {"R3"}, Settle::CalibrationScrapped, kToday).done);
    EXPECT_EQ(state(QStringLiteral("R3")), QStringLiteral("作废"));

    sql(QStringLiteral("update E_水表信息 set 水表状态 = '待校', 最近校验 = '2001-01-01' where 水表编号 = 'R2'"));
    // The second argument is empty: 最近校验 stays 2001-01-01 and the log row's date is empty, while
    // the note is appended to the remark with its line break.
    const Outcome good = passAsGood(conn(), {"R2"}, QString(), QStringLiteral("外观完好\n走字正常"));
    ASSERT_TRUE(good.done);
    EXPECT_EQ(good.text, QStringLiteral("水表校验成为正品操作成功!"));
    EXPECT_EQ(state(QStringLiteral("R2")), QStringLiteral("正品"));
    EXPECT_EQ(scalar(QStringLiteral("select 最近校验 from E_水表信息 where 水表编号 = 'R2'")).toString(),
              QStringLiteral("2001-01-01"));
    EXPECT_EQ(logRows(), (QStringList{"R1|NULL|作废|2010-05-20|回库作废", "R2|NULL|作废|2010-05-20|回库作废",
                                      "R3|NULL|待校|2010-05-20|回库待校", "R3|NULL|作废|2010-05-20|校验作废",
                                      "R2|NULL|正品||校验为正品--校验说明：外观完好\n走字正常"}));
    // Only R2 is in stock now; the scrapped meters are not listed.
    EXPECT_EQ(listNumbers(stockList()), QStringList{"R2"});
}

TEST_P(MeterUnits, LongRunsAndListsAreWrittenWhole)
{
    // A run far longer than one statement's chunk of bound values.
    const Outcome run = intakeMeters(conn(), intake(QStringLiteral("1"), QStringLiteral("1200")));
    ASSERT_TRUE(run.done) << run.error.toStdString();
    EXPECT_EQ(run.rows, 1200);
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 1200);
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 1200);
    // First, middle and last meters of the run are checked for top reading, digits and state.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表编号 in ('A-1','A-600','A-1200') "
                                    "and 最大示数 = 99999 and 示数位数 = 5 and 水表状态 = '正品'"))
                  .toInt(),
              3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'A-1201'")).toInt(), 0);

    // A picked list of 701 entries, one meter listed twice: every entry is moved and logged.
    sql(QStringLiteral("update E_水表信息 set 水表状态 = '待回'"));
    QStringList picked;
    for (int i = 1; i <= 700; ++i)
        picked << QStringLiteral("A-%1").arg(i);
    // A-7 is listed twice, so there are 701 entries for 700 meters.
    picked << QStringLiteral("A-7");
    const Outcome settled = settleMeters(conn(), picked, Settle::ReturnScrapped, kToday);
    ASSERT_TRUE(settled.done) << settled.error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表状态 = '作废'")).toInt(), 700);
    // Each entry gets its own log row, so A-7 is logged twice, while A-701 was not picked and
    // stays returnable.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表日志 where 操作备注 = '回库作废'")).toInt(), 701);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表日志 where 水表编号 = 'A-7' and 操作状态 = '作废'")).toInt(), 2);
    EXPECT_EQ(state(QStringLiteral("A-701")), QStringLiteral("待回"));
}

// A list read earlier may be stale: a meter another desk has moved meanwhile is left alone and named.
TEST_P(MeterUnits, OnlyMetersStillInTheListedStateAreSettled)
{
    addMeter(QStringLiteral("R1"), QStringLiteral("待回"));
    addMeter(QStringLiteral("R2"), QStringLiteral("在用"));
    addMeter(QStringLiteral("C1"), QStringLiteral("待校"));
    addMeter(QStringLiteral("C2"), QStringLiteral("正品"));
    // R2 is not returnable, so it is skipped and named in the text while the call still counts as
    // done.
    Outcome out = settleMeters(conn(), {"R1", "R2"}, Settle::ReturnScrapped, kToday);
    ASSERT_TRUE(out.done) << out.error.toStdString();
    EXPECT_EQ(out.text, QStringLiteral("水表[R2]的状态已经改变,没有处理!"));
    EXPECT_EQ(state(QStringLiteral("R1")), QStringLiteral("作废"));
    EXPECT_EQ(state(QStringLiteral("R2")), QStringLiteral("在用"));
    // C2 appears twice but is named once in the text; only R1 and C1 reach the log.
    out = passAsGood(conn(), {"C1", "C2", "C2"}, QString(), QString());
    EXPECT_EQ(out.text, QStringLiteral("水表[C2]的状态已经改变,没有处理!"));
    EXPECT_EQ(logRows(), (QStringList{"R1|NULL|作废|2010-05-20|回库作废", "C1|NULL|正品||校验为正品--校验说明："}));

    // Two desks passing the same meter at once: it is passed and logged once.
    for (int round = 0; round < raceRounds(); ++round) {
        sql(QStringLiteral("update E_水表信息 set 水表状态 = '待校' where 水表编号 = 'C1'"));
        sql(QStringLiteral("delete from E_水表日志"));
        std::mutex lock;
        QStringList texts;
        // Two desks on their own connections pass C1 at once, repeated raceRounds times.
        runDesks(paramsFor(plantDb()), 2, [&](int, Connection& c) {
            const Outcome o = passAsGood(c, {"C1"}, QString(), QString());
            const std::lock_guard<std::mutex> guard(lock);
            // The message of a finished call, or the error of a failed one, collected under the
            // lock.
            texts << (o.done ? o.text : o.error);
        });
        // Sorted because the winning desk is not fixed; one succeeds and the other finds the state
        // changed.
        texts.sort();
        EXPECT_EQ(texts, (QStringList{"水表[C1]的状态已经改变,没有处理!", "水表校验成为正品操作成功!"}));
        EXPECT_EQ(count(QStringLiteral("E_水表日志")), 1);
        EXPECT_EQ(state(QStringLiteral("C1")), QStringLiteral("正品"));
    }
}

TEST_P(MeterUnits, OperationLogRow)
{
    // Writes the operator's name and the operation text as one system-log row.
    ASSERT_TRUE(logOperation(conn(), QStringLiteral("张三"), QStringLiteral("进入水表管理->新表入库系统")).done);
    QSqlQuery q = sql(QStringLiteral("select 姓名, 操作 from V_系统日志"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("张三"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("进入水表管理->新表入库系统"));
}

}  // namespace

// Bad input into the intake and the edit: refused naming the field, the register and its log unchanged.
TEST_P(MeterUnits, BadInputIsRefusedNamingTheFieldAndWritesNothing)
{
    addMeter(QStringLiteral("B1"), QStringLiteral("正品"));
    const QVariant id = scalar(QStringLiteral("select id from E_水表信息 where 水表编号 = 'B1'"));
    // Every row of the register and its log as text, sorted, so any write shows up as a difference
    // whatever the row order.
    const auto snapshot = [&] {
        QStringList rows;
        for (const char* table : {"E_水表信息", "E_水表日志"}) {
            for (QSqlQuery q = sql(QStringLiteral("select * from %1").arg(QString::fromUtf8(table))); q.next();) {
                QStringList values;
                for (int c = 0; c < q.record().count(); ++c)
                    values << q.value(c).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
        rows.sort();
        return rows;
    };
    using Set = std::function<void(IntakeInput&, EditInput&, const QString&)>;
    // label names the field, edit chooses the edit over the intake, wrong and negative are the
    // refusals expected for bad text and for -5, and set writes the typed value into the right
    // input.
    struct Field {
        QString label;
        bool edit;  // the edit dialog, else the intake
        QString wrong;
        QString negative;
        Set set;
    };
    // The first number's upper limit, eighteen nines; readings stop at nine digits.
    const qlonglong most = 999999999999999999LL;
    const qlonglong reading = 999999999;
    const auto whole = [](const char* label) { return fields::notWholeText(QString::fromUtf8(label)); };
    const auto date = [](const char* label) { return fields::notDateText(QString::fromUtf8(label)); };
    const QList<Field> fieldsUnderTest{
        {QStringLiteral("示数位数"), false, whole("示数位数"), fields::rangeText(QStringLiteral("示数位数"), 0, 9),
         [](IntakeInput& i, EditInput&, const QString& v) { i.digits = v; }},
        {QStringLiteral("开始表号"), false, whole("开始表号"), fields::rangeText(QStringLiteral("开始表号"), 0, most),
         [](IntakeInput& i, EditInput&, const QString& v) { i.firstNumber = v; }},
        {QStringLiteral("添加表数"), false, whole("添加表数"), fields::rangeText(QStringLiteral("添加表数"), 0, 2147483647),
         [](IntakeInput& i, EditInput&, const QString& v) { i.count = v; }},
        {QStringLiteral("初始示数"), false, whole("初始示数"), fields::rangeText(QStringLiteral("初始示数"), 0, reading),
         [](IntakeInput& i, EditInput&, const QString& v) { i.initialReading = v; }},
        {QStringLiteral("初始日期"), false, date("初始日期"), date("初始日期"),
         [](IntakeInput& i, EditInput&, const QString& v) { i.initialDate = v; }},
        {QStringLiteral("最大示数"), true, whole("最大示数"), fields::rangeText(QStringLiteral("最大示数"), 0, reading),
         [](IntakeInput&, EditInput& e, const QString& v) { e.largest = v; }},
        {QStringLiteral("初始示数"), true, whole("初始示数"), fields::rangeText(QStringLiteral("初始示数"), 0, reading),
         [](IntakeInput&, EditInput& e, const QString& v) { e.initialReading = v; }},
        {QStringLiteral("最近校验"), true, date("最近校验"), date("最近校验"),
         [](IntakeInput&, EditInput& e, const QString& v) { e.lastCalibration = v; }},
    };
    // Texts no whole-number or date field may accept: decimals, a sign, a full-width digit, a
    // thousands separator, an exponent, overflowing digit runs, quotes, statement text, wildcards
    // and an impossible date.
    const QStringList wrong{QStringLiteral("abc"), QStringLiteral("1.5"), QStringLiteral("12.345"), QStringLiteral("+7"),
                            QStringLiteral("１"), QStringLiteral("1,000"), QStringLiteral("1e308"), QString(38, QLatin1Char('9')),
                            QStringLiteral("'"), QStringLiteral("'; drop table J_抄表计划;--"), QStringLiteral("%"),
                            QStringLiteral("_"), QString(10000, QLatin1Char('7')), QStringLiteral("2026-02-30")};
    const QStringList before = snapshot();
    // Starts from a valid intake and edit, changes one field, runs the call the field belongs to
    // and expects a refusal under 提示 with both tables unchanged.
    const auto expectRefused = [&](const Field& f, const QString& typed, const QString& text) {
        IntakeInput in = intake(QStringLiteral("1"), QStringLiteral("2"));
        EditInput edit{id, "B1", "LXS-20", "12", "99999", "2009-01-01", "2010-03-03", "上海", kToday};
        f.set(in, edit, typed);
        const Outcome out = f.edit ? editMeter(conn(), edit) : intakeMeters(conn(), in);
        const std::string where = f.label.toStdString() + " <" + typed.left(30).toStdString() + ">";
        EXPECT_TRUE(out.refused) << where << " " << out.error.toStdString();
        EXPECT_EQ(out.text, text) << where;
        EXPECT_EQ(out.caption, QStringLiteral("提示")) << where;
        EXPECT_EQ(snapshot(), before) << where;
    };
    for (const Field& f : fieldsUnderTest) {
        for (const QString& typed : wrong)
            expectRefused(f, typed, f.wrong);
        // For the number fields -5 is refused with the range text; for the dates it is refused as
        // no date.
        expectRefused(f, QStringLiteral("-5"), f.negative);
    }
    // Texts longer than their column.
    const QString longText(10000, QLatin1Char('x'));
    const Field texts[] = {
        {QStringLiteral("水表编号"), false, QString(), QString(),
         [](IntakeInput& i, EditInput&, const QString& v) { i.prefix = v; }},
        {QStringLiteral("规格型号"), false, QString(), QString(),
         [](IntakeInput& i, EditInput&, const QString& v) { i.model = v; }},
        {QStringLiteral("生产厂家"), true, QString(), QString(),
         [](IntakeInput&, EditInput& e, const QString& v) { e.maker = v; }},
    };
    // The column widths of number, model and maker, in the order of the rows above.
    const int sizes[] = {16, 32, 50};
    for (int k = 0; k < 3; ++k)
        expectRefused(texts[k], longText, fields::tooLongText(texts[k].label, sizes[k]));
    // The last number of the run must fit too: "A…A-10" is one longer than "A…A-9".
    const Field lastNumber{QStringLiteral("水表编号"), false, QString(), QString(),
                           [](IntakeInput& i, EditInput&, const QString& v) {
                               i.prefix = v;
                               i.firstNumber = QStringLiteral("9");
                           }};
    // Fourteen A's with "-9" make 16 characters, but the run's second number "-10" makes 17, so
    // the whole run is refused.
    expectRefused(lastNumber, QString(14, QLatin1Char('A')), fields::tooLongText(QStringLiteral("水表编号"), 16));
}

TEST_P(MeterUnits, ExactSearchOnANumberColumnFindsNothingForText)
{
    addMeter(QStringLiteral("B1"), QStringLiteral("正品"));
    for (const char* key : {"初始示数", "示数位数", "最大示数"}) {
        for (const QString& value : {QStringLiteral("abc"), QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("_"),
                                     QStringLiteral("1e308"), QString(38, QLatin1Char('9')), QStringLiteral("１"),
                                     QStringLiteral("1,000"), QStringLiteral("+5")}) {
            StockList list;
            Outcome refusal;
            // Text on a number column is not refused: the search succeeds and matches nothing.
            ASSERT_TRUE(searchList(conn().dialect(), {QString::fromUtf8(key), value, false}, &list, &refusal));
            EXPECT_TRUE(listNumbers(list).isEmpty()) << key << " " << value.toStdString();
        }
    }
}

// Two desks entering the same run: one run, the other desk is told which number exists.
TEST_P(MeterUnits, TwoDesksEnteringTheSameRunMakeItOnce)
{
    for (int round = 0; round < raceRounds(); ++round) {
        sql(QStringLiteral("delete from E_水表信息"));
        sql(QStringLiteral("delete from E_水表日志"));
        std::mutex lock;
        QStringList refusals, errors;
        // Only the desk whose run is done adds to this count, and exactly one must.
        std::atomic<int> done{0};
        runDesks(paramsFor(plantDb()), 2, [&](int, Connection& c) {
            const Outcome out = intakeMeters(c, intake(QStringLiteral("1"), QStringLiteral("3")));
            const std::lock_guard<std::mutex> guard(lock);
            if (out.done)
                ++done;
            if (out.refused)
                refusals << out.text;
            if (!out.error.isEmpty())
                errors << out.error;
        });
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(done.load(), 1);
        // The losing desk is refused naming the first number of the run, A-1.
        EXPECT_EQ(refusals, QStringList{QStringLiteral("水表编号[A-1]已经存在,请重新输入开始表号！")});
        EXPECT_EQ(count(QStringLiteral("E_水表信息")), 3);
        EXPECT_EQ(count(QStringLiteral("E_水表日志")), 3);
    }
    // One desk: a run overlapping the register by one number is refused as a whole.
    const Outcome out = intakeMeters(conn(), intake(QStringLiteral("3"), QStringLiteral("5")));
    EXPECT_TRUE(out.refused);
    EXPECT_EQ(out.text, QStringLiteral("水表编号[A-3]已经存在,请重新输入开始表号！"));
    EXPECT_EQ(out.focus, QStringLiteral("sEdit_CA7"));
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 3);
}

// Instantiates the parametrized MeterUnits tests.
QUORVEL_DB_TEST(MeterUnits);
