// The batch meter change's apply while another desk removes a row of the same batch, or archives a sewage
// credit of one of its customers, on the server: each step is whole against the other, whichever reaches
// the rows first, and no step is left half done or told the server's text.
#include <gtest/gtest.h>

#include <atomic>

#include "credits_fixture.h"
#include "desks.h"
#include "quorvel/connection.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Both customers of ZB in the batch: 100002 (M002, carried at 100) gets N1 with its old meter read at 130,
// 100003 (M003) gets N2 read at 110, both fitted at 0 with the flag 1.
class BatchBesideDesks : public CreditsAndMeters {
protected:
    void batchOfBoth()
    {
        addStockMeter(QStringLiteral("N1"), "正品");
        addStockMeter(QStringLiteral("N2"), "正品");
        ASSERT_TRUE(business::fillMeterChange(conn(), QStringLiteral("ZB")).done());
        sql(QStringLiteral("update P_批量换表 set 新表编号='N1', 新表示数=0, 老表示数=130, 贴补核减=1 where 用户编号=?"), {kCustomer});
        sql(QStringLiteral("update P_批量换表 set 新表编号='N2', 新表示数=0, 老表示数=110, 贴补核减=1 where 用户编号=?"), {kOther});
    }

    // A third desk holds `held` (a select of one row for update) until the two steps are under way, the
    // first having reached its first wait before the second starts: the second then meets it there.
    // `first` and `second` run the steps, each on its own connection.
    void raceHeld(const QString& held, const QVariant& key, const std::function<void(Connection&)>& first,
                  const std::function<void(Connection&)>& second)
    {
        std::atomic<bool> holding{false}, secondDone{false};
        bool waited = true;
        runDesks(paramsFor(plantDb()), 3, [&](int desk, Connection& c) {
            if (desk == 0) {
                c.runStep([&](Step& step) {
                    step.exec(held, {key});
                    holding = true;
                    // A step that does not wait where it should finishes: the race is measured all the same.
                    waited = waitFor([&] {
                        return secondDone || lockWaiters([&](const QString& q) { return step.scalar(q); }) >= 2;
                    });
                });
                return;
            }
            waitFor([&] { return holding.load(); });
            if (desk == 1) {
                first(c);
                return;
            }
            waitFor([&] { return lockWaiters([&](const QString& q) { return c.scalar(q); }) >= 1; });
            second(c);
            secondDone = true;
        });
        EXPECT_TRUE(waited);
    }

    std::string registerMeter(const QString& customer)
    {
        return scalar(QStringLiteral("select 水表编号 from G_抄表信息 where 用户编号=?"), {customer}).toString().toStdString();
    }
    std::string workListRow(const QString& customer)
    {
        return scalar(QStringLiteral("select coalesce(min(换表状态), 'none') from P_批量换表 where 用户编号=?"), {customer})
            .toString()
            .toStdString();
    }
    std::string stockState(const char* meter) { return meterState(QString::fromUtf8(meter)).toStdString(); }
};

// "剔除非换表用户" on 100002's row, shown "待换表", beside "检验归档" of the batch. Removal first: the apply waits and
// changes 100003 alone. Apply first: the removal waits, finds the row applied, keeps it and says so; removed
// again as the list then shows it, it is kept "已归档". Either way the register, the carried row, the stock
// and the work list agree, and the next plan reads the customer's meter.
TEST_P(BatchBesideDesks, RemovalBesideTheApplyIsWholeEitherWay)
{
    if (backend() != Backend::Postgres)
        GTEST_SKIP() << "the embedded database runs each step whole";
    struct Case {
        bool removalFirst;
        const char* meter;    // the customer's register row and plan row
        const char* carried;  // meter|reading|credit|flag
        const char* workList;
        const char* oldMeter;
        const char* newMeter;  // N1's state
    };
    const Case cases[] = {
        {true, "M002", "M002|100|0|0", "none", "在用", "正品"},
        {false, "N1", "N1|0|30|1", "已入库", "待校", "在用"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removalFirst ? "removal first" : "apply first");
        fresh();
        batchOfBoth();
        const QVariant id = scalar(QStringLiteral("select id from P_批量换表 where 用户编号=?"), {kCustomer});
        Outcome removed, applied;
        const auto remove = [&](Connection& desk) { removed = business::removeMeterChangeRow(desk, id, QStringLiteral("待换表")); };
        const auto apply = [&](Connection& desk) { applied = business::applyMeterChange(desk); };
        if (c.removalFirst)
            raceHeld(QStringLiteral("select id from P_批量换表 where id=? for update"), id, remove, apply);
        else
            raceHeld(QStringLiteral("select id from G_抄表信息 where 用户编号=? for update"), kCustomer, apply, remove);
        EXPECT_TRUE(applied.done()) << applied.text.toStdString();
        if (c.removalFirst) {
            EXPECT_TRUE(removed.done()) << removed.text.toStdString();
        } else {
            EXPECT_EQ(removed.kind, Outcome::Kind::Refused);
            EXPECT_EQ(removed.text.toStdString(), business::meterChangeRowChangedText(QStringLiteral("李四")).toStdString());
        }
        EXPECT_EQ(registerMeter(kCustomer), c.meter);
        EXPECT_EQ(carriedRows(), c.carried);
        EXPECT_EQ(workListRow(kCustomer), c.workList);
        EXPECT_EQ(stockState("M002"), c.oldMeter);
        EXPECT_EQ(stockState("N1"), c.newMeter);
        // The other customer of the batch is changed either way.
        EXPECT_EQ(registerMeter(kOther), "N2");
        EXPECT_EQ(carriedRows(kOther), "N2|0|10|1");
        EXPECT_EQ(workListRow(kOther), "已入库");
        if (!c.removalFirst) {
            ASSERT_TRUE(business::removeMeterChangeRow(conn(), id, QStringLiteral("已入库")).done());
            EXPECT_EQ(workListRow(kCustomer), "已归档");
        }
        generate(kPlan1, "9", "10");
        EXPECT_EQ(planRow(kPlan1, QString::fromUtf8(c.meter)).value(0).toStdString(), c.meter);
        EXPECT_EQ(count(reading::customerTable(kPlan1), QStringLiteral("用户编号=?"), {kCustomer}), 1);
    }
}

// "检验归档" beside the archive of 100003's sewage credit (5 m³, flag 1, surveyed on M003): both take the register
// before the carried rows, so neither waits for the other half way and the server stops neither. Whichever
// goes first, both go through and the old meter's water joins the credit.
TEST_P(BatchBesideDesks, ApplyBesideASewageArchiveOfItsCustomer)
{
    if (backend() != Backend::Postgres)
        GTEST_SKIP() << "the embedded database runs each step whole";
    for (const bool sewageFirst : {true, false}) {
        SCOPED_TRACE(sewageFirst ? "sewage first" : "apply first");
        fresh();
        batchOfBoth();
        const QString order = QStringLiteral("KE-%1-2").arg(kOther);
        sql(QStringLiteral("insert into O_A排污营业 (传票号, 用户编号, 执行情况, 开始示数, 结束示数, 是否核减, 水表编号, 勘查人员) "
                           "values (?, ?, '待入库', 10, 15, 1, 'M003', '老张')"),
            {order, kOther});
        Outcome archived, applied;
        const auto archive = [&](Connection& desk) {
            archived = business::archiveSewage(
                desk, {order, kOther, QStringLiteral("同意"), QStringLiteral("好"), QStringLiteral("2010-10-15")});
        };
        const auto apply = [&](Connection& desk) { applied = business::applyMeterChange(desk); };
        const QString held = QStringLiteral("select id from G_抄表信息 where 用户编号=? for update");
        if (sewageFirst)
            raceHeld(held, kOther, archive, apply);
        else
            raceHeld(held, kOther, apply, archive);
        for (const Outcome* o : {&archived, &applied})
            EXPECT_TRUE(o->done()) << o->text.toStdString();
        // The sewage credit and the old meter's water wait together on the new meter's carried row.
        EXPECT_EQ(registerMeter(kOther), "N2");
        EXPECT_EQ(workListRow(kOther), "已入库");
        EXPECT_EQ(carriedRows(kOther), "N2|0|15|1");
        EXPECT_EQ(count("O_A排污营业", "执行情况='已入库'"), 1);
    }
}

}  // namespace

QUORVEL_DB_TEST(BatchBesideDesks);
