// The stock units on both backends: intake, search, edit, delete, return and calibration.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "meter_stock.h"

using namespace quorvel;
using namespace quorvel::mtrm;
using namespace quorvel::test;

namespace {

const QDate kToday(2010, 5, 20);

class MeterUnits : public DbTest {
protected:
    void addMeter(const QString& number, const QString& state, const QString& model = QStringLiteral("LXS-15"))
    {
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 初始示数, 示数位数, 最近校验, 水表状态, 最大示数) "
                           "values (?, ?, 0, 5, '2010-01-01', ?, 99999)"),
            {number, model, state});
    }
    QString state(const QString& number)
    {
        return scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = ?"), {number}).toString();
    }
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
        QSqlQuery q = sql(list.sql, list.params);
        QStringList numbers;
        while (q.next())
            numbers << q.value(1).toString();
        return numbers;
    }
    IntakeInput intake(const QString& first, const QString& n, const QString& digits = QStringLiteral("5"))
    {
        IntakeInput in;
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
    EXPECT_EQ(logRows(), (QStringList{"A-8|NULL|正品|2010-05-20|新表入库", "A-9|NULL|正品|2010-05-20|新表入库",
                                      "A-10|NULL|正品|2010-05-20|新表入库"}));
}

TEST_P(MeterUnits, IntakeEdgeCounts)
{
    EXPECT_TRUE(intakeMeters(conn(), intake(QStringLiteral("1"), QStringLiteral("0"))).done);
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 0);
    // Zero digits: no largest reading.
    EXPECT_TRUE(intakeMeters(conn(), intake(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"))).done);
    EXPECT_TRUE(scalar(QStringLiteral("select 最大示数 from E_水表信息")).isNull());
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
        in.*(c.field) = QString();
        const Outcome out = intakeMeters(conn(), in);
        EXPECT_TRUE(out.refused);
        EXPECT_EQ(out.text, c.message);
        EXPECT_EQ(out.caption, QStringLiteral("提示"));
        EXPECT_EQ(out.focus, c.focus);
    }
    // Optional inputs may stay empty.
    IntakeInput optional = intake(QStringLiteral("1"), QStringLiteral("1"));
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
    for (const QString& bad : {QStringLiteral("1.5"), QStringLiteral("1:2"), QStringLiteral(";")}) {
        IntakeInput in = intake(bad, QStringLiteral("2"));
        const Outcome out = intakeMeters(conn(), in);
        EXPECT_FALSE(out.done);
        EXPECT_EQ(out.error, QStringLiteral("'%1' is not a valid integer value").arg(bad));
    }
    // A bad initial reading fails the whole run: nothing half written.
    IntakeInput in = intake(QStringLiteral("1"), QStringLiteral("3"));
    in.initialReading = QStringLiteral("abc");
    const Outcome out = intakeMeters(conn(), in);
    EXPECT_FALSE(out.done);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 0);
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 0);
}

TEST_P(MeterUnits, ModelsGiveOneEmptyEntryWhenNone)
{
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
    sql(QStringLiteral("update E_水表信息 set 生产厂家 = '' where 水表编号 = 'X9'"));
    struct Case {
        QString key, value;
        bool fuzzy;
        QStringList expected;
    };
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
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("在用"));
    EXPECT_EQ(logRows(), QStringList{"B1|NULL|正品|2010-05-20|修改水表有关信息"});

    // The row is gone meanwhile: nothing updated, no log row.
    sql(QStringLiteral("delete from E_水表信息"));
    EXPECT_TRUE(editMeter(conn(), in).done);
    EXPECT_EQ(logRows().size(), 1);

    struct Case {
        QString EditInput::*field;
        QString message, focus;
    };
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

TEST_P(MeterUnits, DeleteOnlyInStockOrScrapped)
{
    for (const char* s : {"在用", "待装", "已配", "待拆", "待回", "待校", "暂停", ""})
        EXPECT_EQ(deletionRefusal(QString::fromUtf8(s)).text, QStringLiteral("水表正在使用,不可以删除!")) << s;
    EXPECT_FALSE(deletionRefusal(QStringLiteral("正品")).refused);
    EXPECT_FALSE(deletionRefusal(QStringLiteral("作废")).refused);
    EXPECT_EQ(deletionQuestion(QStringLiteral("A-1")), QStringLiteral("数据删除不可回复,你确实要删除水表:[A-1]的信息吗?"));

    // Two rows share a number: only the loaded one goes.
    addMeter(QStringLiteral("D1"), QStringLiteral("作废"));
    addMeter(QStringLiteral("D1"), QStringLiteral("在用"));
    const QVariant scrapped = scalar(QStringLiteral("select id from E_水表信息 where 水表状态 = '作废'"));
    const QVariant inUse = scalar(QStringLiteral("select id from E_水表信息 where 水表状态 = '在用'"));
    EXPECT_EQ(deleteMeter(conn(), scrapped).rows, 1);
    EXPECT_EQ(deleteMeter(conn(), inUse).rows, 0);
    EXPECT_EQ(state(QStringLiteral("D1")), QStringLiteral("在用"));
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 0);
}

TEST_P(MeterUnits, ReturnAndCalibrationMoveStatesAndLog)
{
    EXPECT_EQ(metersInState(conn(), QStringLiteral("待回")), QStringList{QString()});
    addMeter(QStringLiteral("R1"), QStringLiteral("待回"));
    addMeter(QStringLiteral("R2"), QStringLiteral("待回"));
    addMeter(QStringLiteral("R3"), QStringLiteral("待回"));
    EXPECT_EQ(metersInState(conn(), QStringLiteral("待回")), (QStringList{"R1", "R2", "R3"}));

    ASSERT_TRUE(settleMeters(conn(), {" R1 ", "R2", ""}, Settle::ReturnScrapped, kToday).done);
    ASSERT_TRUE(settleMeters(conn(), {"R3"}, Settle::ReturnToCalibration, kToday).done);
    EXPECT_EQ(state(QStringLiteral("R1")), QStringLiteral("作废"));
    EXPECT_EQ(state(QStringLiteral("R3")), QStringLiteral("待校"));
    ASSERT_TRUE(settleMeters(conn(), {"R3"}, Settle::CalibrationScrapped, kToday).done);
    EXPECT_EQ(state(QStringLiteral("R3")), QStringLiteral("作废"));

    sql(QStringLiteral("update E_水表信息 set 水表状态 = '待校', 最近校验 = '2001-01-01' where 水表编号 = 'R2'"));
    const Outcome good = passAsGood(conn(), {"R2"}, QString(), QStringLiteral("外观完好\n走字正常"));
    ASSERT_TRUE(good.done);
    EXPECT_EQ(good.text, QStringLiteral("水表校验成为正品操作成功!"));
    EXPECT_EQ(state(QStringLiteral("R2")), QStringLiteral("正品"));
    EXPECT_EQ(scalar(QStringLiteral("select 最近校验 from E_水表信息 where 水表编号 = 'R2'")).toString(),
              QStringLiteral("2001-01-01"));
    EXPECT_EQ(logRows(), (QStringList{"R1|NULL|作废|2010-05-20|回库作废", "R2|NULL|作废|2010-05-20|回库作废",
                                      "R3|NULL|待校|2010-05-20|回库待校", "R3|NULL|作废|2010-05-20|校验作废",
                                      "R2|NULL|正品||校验为正品--校验说明：外观完好\n走字正常"}));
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
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表编号 in ('A-1','A-600','A-1200') "
                                    "and 最大示数 = 99999 and 示数位数 = 5 and 水表状态 = '正品'"))
                  .toInt(),
              3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'A-1201'")).toInt(), 0);

    // A picked list of 701 entries, one meter listed twice: every entry is moved and logged.
    QStringList picked;
    for (int i = 1; i <= 700; ++i)
        picked << QStringLiteral("A-%1").arg(i);
    picked << QStringLiteral("A-7");
    const Outcome settled = settleMeters(conn(), picked, Settle::ReturnScrapped, kToday);
    ASSERT_TRUE(settled.done) << settled.error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表状态 = '作废'")).toInt(), 700);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表日志 where 操作备注 = '回库作废'")).toInt(), 701);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表日志 where 水表编号 = 'A-7' and 操作状态 = '作废'")).toInt(), 2);
    EXPECT_EQ(state(QStringLiteral("A-701")), QStringLiteral("正品"));
}

TEST_P(MeterUnits, OperationLogRow)
{
    ASSERT_TRUE(logOperation(conn(), QStringLiteral("张三"), QStringLiteral("进入水表管理->新表入库系统")).done);
    QSqlQuery q = sql(QStringLiteral("select 姓名, 操作 from V_系统日志"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("张三"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("进入水表管理->新表入库系统"));
}

}  // namespace

QUORVEL_DB_TEST(MeterUnits);
