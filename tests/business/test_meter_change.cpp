#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include "batch_connection.h"
#include "batch_meter_change.h"
#include "paged_rows.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class MeterChange : public BusinessWindowTest {
protected:
    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1')"));
        for (const auto& [customer, meter] : {std::pair{"100001", "O1"}, {"100002", "O2"}, {"100003", "销户"}, {"100009", "O9"}}) {
            sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"),
                {QString::fromUtf8(customer), QStringLiteral("户") + QString::fromUtf8(customer)});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values (?, ?, ?)"),
                {QString::fromUtf8(customer), QString::fromUtf8(meter),
                 QString::fromUtf8(customer) == QStringLiteral("100009") ? QStringLiteral("M9") : QStringLiteral("M1")});
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 贴补水量, 贴补核减) values (?, ?, 200, 0, 0)"),
                {QString::fromUtf8(customer), QString::fromUtf8(meter)});
            addMeter(QString::fromUtf8(meter), 0, QStringLiteral("在用"));
        }
        addMeter("N1", 0);
        addMeter("N2", 0);
    }
};

TEST_P(MeterChange, BatchFilledCheckedAndApplied)
{
    EXPECT_EQ(fillMeterChange(conn(), "").text, QStringLiteral("你没有选择要轮回表计所属的总表!"));
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    EXPECT_EQ(count("P_批量换表", "换表状态='待换表'"), 2);  // the closed account stays out
    EXPECT_EQ(checkMeterChange(conn()), MeterChangeCheck::MissingMeter);
    sql(QStringLiteral("update P_批量换表 set 新表编号='N1', 新表示数=0, 老表示数=250, 贴补核减=1 where 用户编号='100001'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号='O9', 新表示数=5, 老表示数=210, 贴补核减=0 where 用户编号='100002'"));
    EXPECT_EQ(checkMeterChange(conn()), MeterChangeCheck::NotInStock);  // O9 is in use
    sql(QStringLiteral("update P_批量换表 set 新表编号='N2' where 用户编号='100002'"));
    EXPECT_EQ(checkMeterChange(conn()), MeterChangeCheck::Ready);
    ASSERT_TRUE(applyMeterChange(conn()).done());
    EXPECT_EQ(meterState("O1"), QStringLiteral("待校"));
    EXPECT_EQ(meterState("N1"), QStringLiteral("在用"));
    EXPECT_EQ(meterState("O9"), QStringLiteral("在用"));
    EXPECT_EQ(count("G_抄表信息", "用户编号='100001' and 水表编号='N1'"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100001' and 贴补水量=50 and 水表示数=0 and 贴补核减=1"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100002' and 贴补水量=10 and 水表示数=5"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100009' and 贴补水量=0 and 水表示数=200"), 1);
    EXPECT_EQ(count("P_批量换表", "换表状态='已入库'"), 2);
    EXPECT_EQ(count("E_水表日志"), 0);
    // The water card joins K and G on the meter: both carry the new one.
    EXPECT_EQ(count("K_水表示数", "用户编号='100001' and 水表编号='N1'"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100002' and 水表编号='N2'"), 1);
}

// A customer with two meters, each with its carried row: the batch has a row for each, and each row
// changes its own meter, reading record and carried row. A meter that left the register since the batch
// was filled is refused whole.
TEST_P(MeterChange, CustomerWithTwoMetersHasEachChanged)
{
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values ('100001', 'O1B', 'M1')"));
    sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 贴补水量, 贴补核减) values ('100001', 'O1B', 700, 0, 0)"));
    addMeter("O1B", 0, QStringLiteral("在用"));
    addMeter("N3", 0);
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    EXPECT_EQ(count("P_批量换表", "用户编号='100001'"), 2);
    sql(QStringLiteral("update P_批量换表 set 新表编号='N1', 新表示数=0, 老表示数=250, 贴补核减=1 where 水表编号='O1'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号='N3', 新表示数=3, 老表示数=740, 贴补核减=0 where 水表编号='O1B'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号='N2', 新表示数=5, 老表示数=210, 贴补核减=0 where 用户编号='100002'"));

    sql(QStringLiteral("update G_抄表信息 set 水表编号='O7' where 水表编号='O1B'"));
    EXPECT_EQ(checkMeterChange(conn()), MeterChangeCheck::MeterChanged);
    EXPECT_EQ(applyMeterChange(conn()).text, QStringLiteral("这些用户的水表已经变更，请剔除后重新添加!"));
    EXPECT_EQ(meterState("N1"), QStringLiteral("正品"));
    EXPECT_EQ(count("P_批量换表", "换表状态='待换表'"), 3);
    sql(QStringLiteral("update G_抄表信息 set 水表编号='O1B' where 水表编号='O7'"));

    ASSERT_TRUE(applyMeterChange(conn()).done());
    for (const char* meter : {"O1", "O1B", "O2"})
        EXPECT_EQ(meterState(meter), QStringLiteral("待校")) << meter;
    for (const char* meter : {"N1", "N2", "N3"})
        EXPECT_EQ(meterState(meter), QStringLiteral("在用")) << meter;
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 水表编号 from G_抄表信息 where 用户编号='100001' order by 水表编号")),
              (QList<QStringList>{{"N1"}, {"N3"}}));
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 水表编号, cast(水表示数 as text), cast(贴补水量 as text), "
                                                "cast(贴补核减 as text) from K_水表示数 where 用户编号 in ('100001', '100002') "
                                                "order by 水表编号")),
              (QList<QStringList>{{"N1", "0", "50", "1"}, {"N2", "5", "10", "0"}, {"N3", "3", "40", "0"}}));
}

// A row whose old reading is below what its meter carried (its carried reading, else the stock's initial
// reading) would credit negative water: nothing of it is applied and the clerk is told which; the other
// rows are applied as always, and the rows left out go through once their old reading is put right.
TEST_P(MeterChange, OldReadingBelowTheCarriedOneLeavesItsRowOut)
{
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100004', '户100004')"));
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values ('100004', 'O4', 'M1')"));
    addMeter("O4", 0, QStringLiteral("在用"));
    sql(QStringLiteral("update E_水表信息 set 初始示数=180 where 水表编号='O4'"));  // no carried row: the stock's reading
    addMeter("N4", 0);
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    const struct {
        const char* customer;
        const char* oldMeter;
        const char* newMeter;
        int oldReading;
        bool leftOut;
    } rows[] = {
        {"100001", "O1", "N1", 150, true},
        {"100002", "O2", "N2", 200, false},  // equal: no water, no credit
        {"100004", "O4", "N4", 170, true},
    };
    for (const auto& r : rows)
        sql(QStringLiteral("update P_批量换表 set 新表编号=?, 新表示数=3, 老表示数=?, 贴补核减=1 where 用户编号=?"),
            {QString::fromUtf8(r.newMeter), r.oldReading, QString::fromUtf8(r.customer)});
    const Outcome outcome = applyMeterChange(conn());
    ASSERT_TRUE(outcome.done());
    EXPECT_EQ(outcome.text, QStringLiteral("这些用户的老表示数小于上期示数,没有换表,请核对老表示数后再归档!\n"
                                           "用户100001:老表示数150小于上期示数200\n用户100004:老表示数170小于上期示数180"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.customer);
        const QString customer = QString::fromUtf8(r.customer);
        EXPECT_EQ(meterState(QString::fromUtf8(r.oldMeter)), r.leftOut ? QStringLiteral("在用") : QStringLiteral("待校"));
        EXPECT_EQ(meterState(QString::fromUtf8(r.newMeter)), r.leftOut ? QStringLiteral("正品") : QStringLiteral("在用"));
        EXPECT_EQ(count("G_抄表信息", "用户编号=? and 水表编号=?",
                        {customer, QString::fromUtf8(r.leftOut ? r.oldMeter : r.newMeter)}),
                  1);
        EXPECT_EQ(count("P_批量换表", "用户编号=? and 换表状态=?",
                        {customer, r.leftOut ? QStringLiteral("待换表") : QStringLiteral("已入库")}),
                  1);
    }
    EXPECT_EQ(count("K_水表示数", "用户编号='100001' and 水表编号='O1' and 水表示数=200 and 贴补水量=0 and 贴补核减=0"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100002' and 水表编号='N2' and 水表示数=3 and 贴补水量=0 and 贴补核减=1"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100004'"), 0);

    sql(QStringLiteral("update P_批量换表 set 老表示数=老表示数+60 where 换表状态='待换表'"));
    const Outcome again = applyMeterChange(conn());
    ASSERT_TRUE(again.done());
    EXPECT_TRUE(again.text.isEmpty());
    EXPECT_EQ(count("P_批量换表", "换表状态='已入库'"), 3);
    EXPECT_EQ(count("K_水表示数", "用户编号='100001' and 水表编号='N1' and 贴补水量=10"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100004' and 水表编号='N4' and 贴补水量=50"), 1);
    EXPECT_EQ(meterState("N2"), QStringLiteral("在用"));
}

// Older data: meters without a carried row. Each gets one before the change, as a new connection starts
// it: the old meter's initial reading in the stock is what its water is credited from; where the stock
// holds none, the old meter's water is not known and nothing is credited.
TEST_P(MeterChange, MetersWithoutACarriedRowGetOne)
{
    sql(QStringLiteral("delete from K_水表示数 where 用户编号 in ('100001', '100002')"));
    sql(QStringLiteral("update E_水表信息 set 初始示数=180 where 水表编号='O1'"));
    sql(QStringLiteral("update E_水表信息 set 初始示数=null where 水表编号='O2'"));
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    sql(QStringLiteral("update P_批量换表 set 新表编号='N1', 新表示数=0, 老表示数=250, 贴补核减=1 where 用户编号='100001'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号='N2', 新表示数=5, 老表示数=210, 贴补核减=1 where 用户编号='100002'"));
    ASSERT_TRUE(applyMeterChange(conn()).done());
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 用户编号, 水表编号, cast(水表示数 as text), cast(贴补水量 as text), "
                                                "cast(贴补核减 as text) from K_水表示数 "
                                                "where 用户编号 in ('100001', '100002') order by 用户编号")),
              (QList<QStringList>{{"100001", "N1", "0", "70", "1"}, {"100002", "N2", "5", "0", "1"}}));
}

TEST_P(MeterChange, ArchiveRefusesEmptyReadingsAndAMeterGivenTwice)
{
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    struct Case {
        const char *meter1, *meter2, *old2, *message;
    } cases[] = {
        {"N1", "N2", nullptr, "你还有这些用户得信息没有输入完整!"},
        {"N1", "N1", "210", "这些用户的新表编号重复，一块水表只能换给一个用户!"},
    };
    for (const Case& c : cases) {
        sql(QStringLiteral("update P_批量换表 set 新表编号=?, 新表示数=0, 老表示数=250, 贴补核减=0 where 用户编号='100001'"),
            {QString::fromUtf8(c.meter1)});
        sql(QStringLiteral("update P_批量换表 set 新表编号=?, 新表示数=0, 老表示数=?, 贴补核减=0 where 用户编号='100002'"),
            {QString::fromUtf8(c.meter2), c.old2 ? QVariant(QString::fromUtf8(c.old2)) : QVariant()});
        const Outcome o = applyMeterChange(conn());
        EXPECT_EQ(o.kind, Outcome::Kind::Refused);
        EXPECT_EQ(o.text, QString::fromUtf8(c.message));
        EXPECT_EQ(meterState("O1"), QStringLiteral("在用"));
        EXPECT_EQ(meterState("N1"), QStringLiteral("正品"));
        EXPECT_EQ(count("P_批量换表", "换表状态='待换表'"), 2);
    }
    // A new meter issued elsewhere after the check on screen.
    sql(QStringLiteral("update P_批量换表 set 新表编号='N2', 老表示数=210 where 用户编号='100002'"));
    ASSERT_EQ(checkMeterChange(conn()), MeterChangeCheck::Ready);
    sql(QStringLiteral("update E_水表信息 set 水表状态='待装' where 水表编号='N2'"));
    EXPECT_EQ(applyMeterChange(conn()).text, QStringLiteral("这些用户的新表编号库中没有，请重新输入新表编号!"));
    EXPECT_EQ(meterState("N1"), QStringLiteral("正品"));
}

TEST_P(MeterChange, GridTakesOnlyTheFittersColumnsAfterConstruction)
{
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    auto w = openWindow();
    w->bsSkinButton8Click();
    auto editableColumns = [&] {
        QStringList columns;
        for (int c = 0; c < w->meterChangeModel->columnCount(); ++c)
            if (w->meterChangeModel->flags(w->meterChangeModel->index(0, c)) & Qt::ItemIsEditable)
                columns << w->meterChangeModel->record().fieldName(c);
        return columns;
    };
    EXPECT_TRUE(editableColumns().isEmpty());
    EXPECT_FALSE(w->meterChangeModel->setData(w->meterChangeModel->index(0, 1), QStringLiteral("100009")));
    auto noRight = openWindow(QStringLiteral("000000000"));
    noRight->bsSkinButton8Click();
    noRight->sButG2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有权限进行此操作!"));
    EXPECT_FALSE(noRight->meterChangeModel->editable());
    w->sButG2Click();
    EXPECT_EQ(editableColumns(), (QStringList{"新表编号", "新表示数", "老表示数", "贴补核减"}));
    EXPECT_FALSE(w->meterChangeModel->setData(w->meterChangeModel->index(0, 1), QStringLiteral("100009")));
    EXPECT_EQ(count("P_批量换表", "用户编号='100009'"), 0);
}

// The readings and the flag typed into the grid are read strictly against their columns: refused by the
// column's name, nothing stored; the widest reading is stored exactly.
TEST_P(MeterChange, GridReadsReadingsAndTheFlagStrictly)
{
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    auto w = openWindow();
    w->bsSkinButton8Click();
    w->sButG2Click();
    ASSERT_GT(w->meterChangeModel->rowCount(), 0);
    // The old meter is titled as such beside the new meter and the old reading.
    QStringList titles;
    for (int c = 1; c < w->meterChangeModel->columnCount(); ++c)
        if (!w->sDBGridG1->isColumnHidden(c))
            titles << w->meterChangeModel->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles.join(QLatin1Char(',')), QStringLiteral("用户编号,户主姓名,所属总表,新表编号,新表示数,老表示数,贴补核减,老表编号"));
    const QVariant row = w->meterChangeModel->data(w->meterChangeModel->index(0, 0));
    struct Case {
        const char* column;
        const char* typed;
        const char* refusal;  // nullptr: stored as `stored`
        const char* stored;
    };
    const Case cases[] = {
        {"新表示数", "abc", "新表示数必须是整数！", nullptr},
        {"新表示数", "1e3", "新表示数必须是整数！", nullptr},
        {"新表示数", "１２", "新表示数必须是整数！", nullptr},
        {"新表示数", "12.5", "新表示数必须是整数！", nullptr},
        {"新表示数", "12.345", "新表示数必须是整数！", nullptr},
        {"新表示数", "-5", "新表示数不能小于0！", nullptr},
        {"新表示数", "1234567890123456789", "新表示数最多只能有18位整数！", nullptr},
        {"老表示数", "-5", "老表示数不能小于0！", nullptr},
        {"老表示数", "12.5", "老表示数必须是整数！", nullptr},
        {"贴补核减", "2", "贴补核减必须是0到1之间的整数！", nullptr},
        {"贴补核减", "-1", "贴补核减必须是0到1之间的整数！", nullptr},
        {"新表示数", "999999999999999999", nullptr, "999999999999999999"},
        {"老表示数", " 250 ", nullptr, "250"},
        {"贴补核减", "1", nullptr, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString column = QString::fromUtf8(c.column);
        const QString stored = QStringLiteral("select cast(%1 as text) from P_批量换表 where id=?").arg(column);
        const QVariant before = scalar(stored, {row});
        const bool written = w->meterChangeModel->setData(
            w->meterChangeModel->index(0, w->meterChangeModel->record().indexOf(column)), QString::fromUtf8(c.typed));
        if (!c.refusal) {
            EXPECT_TRUE(written);
            EXPECT_EQ(scalar(stored, {row}).toString(), QString::fromUtf8(c.stored));
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(messages().last().text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
        EXPECT_EQ(scalar(stored, {row}), before);
    }
}

TEST_P(MeterChange, WindowRefusesANewBatchUntilTheOldRowsAreRemoved)
{
    auto w = openWindow();
    w->bsSkinButton8Click();
    EXPECT_EQ(count("V_系统日志", "操作='进入业务管理->批量换表系统'"), 1);
    w->sButG1Click();
    ASSERT_TRUE(w->sPanFrmG1->isVisible());
    w->sCmbBoxG11->setCurrentIndex(w->sCmbBoxG11->findText(QStringLiteral("M1")));
    w->sButG12Click();
    EXPECT_EQ(w->meterChangeModel->rowCount(), 2);
    w->sButG3Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还有这些用户得信息没有输入完整!"));
    EXPECT_FALSE(w->meterChangeModel->editable());  // editable only in a session of "换表施工"
    w->sButG1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("上期换表的用户你还没有提交入库,不可再添加用户!"));
    messages().answerNext(true);
    w->sButG4Click();
    messages().answerNext(true);
    w->sButG4Click();
    EXPECT_EQ(count("P_批量换表"), 0);
}

// "剔除非换表用户" acts on the row as the clerk's list showed it: a row another desk applied since it was listed
// as the current batch stays applied and the clerk is told; listed again as applied, it is archived.
TEST_P(MeterChange, RemovalActsOnTheRowAsTheListShowedIt)
{
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    sql(QStringLiteral("update P_批量换表 set 新表编号='N1', 新表示数=0, 老表示数=250, 贴补核减=1 where 用户编号='100001'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号='N2', 新表示数=5, 老表示数=210, 贴补核减=0 where 用户编号='100002'"));
    auto w = openWindow();
    w->bsSkinButton8Click();
    ASSERT_EQ(w->meterChangeModel->rowCount(), 2);
    ASSERT_TRUE(applyMeterChange(conn()).done());
    messages().answerNext(true);
    w->sButG4Click();
    EXPECT_EQ(messages().last().text.toStdString(), meterChangeRowChangedText(QStringLiteral("户100001")).toStdString());
    EXPECT_EQ(count("P_批量换表", "换表状态='已入库'"), 2);
    EXPECT_EQ(count("G_抄表信息", "水表编号 in ('N1', 'N2')"), 2);
    w->sButG1Click();
    messages().answerNext(true);
    w->sButG4Click();
    EXPECT_EQ(count("P_批量换表", "用户编号='100001' and 换表状态='已归档'"), 1);
    EXPECT_EQ(count("P_批量换表", "用户编号='100002' and 换表状态='已入库'"), 1);
}

// A fitter's cell typed into a row another desk applied since the list was shown is refused: the applied row
// keeps the new meter and readings its credit was taken with.
TEST_P(MeterChange, ACellOfARowAppliedMeanwhileIsNotWritten)
{
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    auto w = openWindow();
    w->bsSkinButton8Click();
    w->sButG2Click();
    ASSERT_TRUE(w->meterChangeModel->editable());
    ASSERT_EQ(w->meterChangeModel->rowCount(), 2);
    // The fitter's figures typed at another desk, which then applies the batch.
    sql(QStringLiteral("update P_批量换表 set 新表编号='N1', 新表示数=0, 老表示数=250, 贴补核减=1 where 用户编号='100001'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号='N2', 新表示数=5, 老表示数=210, 贴补核减=0 where 用户编号='100002'"));
    ASSERT_TRUE(applyMeterChange(conn()).done());
    const int column = w->meterChangeModel->record().indexOf(QStringLiteral("老表示数"));
    EXPECT_FALSE(w->meterChangeModel->setData(w->meterChangeModel->index(0, column), QStringLiteral("999")));
    EXPECT_EQ(messages().last().text, meterChangeAppliedText());
    EXPECT_EQ(count("P_批量换表", "老表示数 in (250, 210) and 换表状态='已入库'"), 2);
}

}  // namespace

QUORVEL_DB_TEST(MeterChange);
