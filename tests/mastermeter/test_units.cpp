/*
 * Checks the master-meter businesses step by step on a single connection: the voucher-number and
 * alias helpers, the master-meter search, and the roads of installation, sewage credit, closing,
 * customer split and fault replacement. Each road is driven through its apply, survey, build and
 * archive calls, taking the voucher each step needs from the fixture's voucher() by table and
 * state. Every refusal is checked by its caption or text and by counting rows that must stay
 * unchanged. Plain TEST cases use only the pure helpers; the TEST_P suites write into the
 * fixture's plant database.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <functional>
#include <vector>

#include "closing.h"
#include "fault.h"
#include "installation.h"
#include "mstm_fixture.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "sewage.h"
#include "split.h"

using namespace quorvel;
using namespace quorvel::mstm;
using namespace quorvel::test;

namespace {

// Refusal shared by the installation application, the closing archive and the split application
// when an input is left empty.
const QString kMissing = QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!");
// Refusal for a voucher no longer where the step expects it, e.g. archiving an installation twice
// or removing a split row that is already gone.
const QString kMoved = QStringLiteral("该传票已被其他操作员处理,请重新选择传票!");

TEST(VoucherNumbers, InstallationNumberCountsEveryVoucher)
{
    // The number is the prefix, 'ZB' and 1001 plus the given count: count 0 gives 1001 and count 5
    // gives 1006.
    EXPECT_EQ(installationNumber(QStringLiteral("KE"), 0), QStringLiteral("KE-ZB-1001"));
    EXPECT_EQ(installationNumber(QStringLiteral("KE"), 5), QStringLiteral("KE-ZB-1006"));
}

TEST(VoucherNumbers, AliasReadBack)
{
    struct Case {
        const char* voucher;
        const char* alias;
    };
    // The alias is what follows the first '-' of the trimmed voucher number: "KE-A-3" keeps "A-3",
    // a number without '-' is kept whole, and a trailing '-' leaves an empty alias.
    const Case cases[] = {{"KE-A-3", "A-3"}, {"  KE-东区  ", "东区"}, {"ABC", "ABC"}, {"", ""}, {"KE-", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(aliasFromVoucher(QString::fromUtf8(c.voucher)), QString::fromUtf8(c.alias)) << c.voucher;
    // The alias is trimmed before being joined to the prefix with '-', so aliasFromVoucher of the
    // result gives the trimmed alias back.
    EXPECT_EQ(voucherNumber(QStringLiteral("KE"), QStringLiteral(" A-3 ")), QStringLiteral("KE-A-3"));
}

TEST(VoucherNumbers, SearchTakesOnlyTheOfferedColumns)
{
    // A column name other than the offered ones yields no query at all, so the typed column text
    // never becomes part of the SQL.
    EXPECT_FALSE(masterMeterSearch(Dialect::forBackend(Backend::Sqlite), QStringLiteral("总表名称 or 1=1 --"), QStringLiteral("x"), true, false));
    const auto fuzzy = masterMeterSearch(Dialect::forBackend(Backend::Sqlite), QStringLiteral("总表名称"), QStringLiteral("东"), false, false);
    ASSERT_TRUE(fuzzy);
    // The fuzzy value is bound as a parameter wrapped in '%', not written into the statement.
    EXPECT_EQ(fuzzy->params, QVariantList{QStringLiteral("%东%")});
}

TEST(VoucherNumbers, WholeNumbers)
{
    // Only optionally signed digit strings count as whole numbers; a trailing letter or a decimal
    // point gives an empty result.
    EXPECT_EQ(wholeNumber(QStringLiteral("1350")), 1350);
    EXPECT_EQ(wholeNumber(QStringLiteral("-5")), -5);
    EXPECT_FALSE(wholeNumber(QStringLiteral("12a")));
    EXPECT_FALSE(wholeNumber(QStringLiteral("1.5")));
}

class MstmUnits : public MasterMeterTest {};

TEST_P(MstmUnits, SearchExactAndFuzzy)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    addMaster(QStringLiteral("广东"), QStringLiteral("D2"), QStringLiteral("M2"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X1"), QStringLiteral("M3"));
    // Counts rows by stepping through the query.
    auto rows = [&](const SqlText& s) {
        QSqlQuery q = conn().exec(s.sql, s.params);
        int n = 0;
        while (q.next())
            ++n;
        return n;
    };
    // Fuzzy '东' finds both 东一 and 广东 by containment; the exact search finds none, as no name is
    // exactly '东'.
    EXPECT_EQ(rows(*masterMeterSearch(conn().dialect(), QStringLiteral("总表名称"), QStringLiteral("东"), false, false)), 2);
    EXPECT_EQ(rows(*masterMeterSearch(conn().dialect(), QStringLiteral("总表名称"), QStringLiteral("东"), true, false)), 0);
    // The exact alias search for X1 finds the one master meter carrying that alias.
    EXPECT_EQ(rows(*masterMeterSearch(conn().dialect(), QStringLiteral("总表别名"), QStringLiteral("X1"), true, true)), 1);
    // A fuzzy search ignores the case of letters on either backend.
    EXPECT_EQ(rows(*masterMeterSearch(conn().dialect(), QStringLiteral("总表别名"), QStringLiteral("x"), false, false)), 1);
}

TEST_P(MstmUnits, InstallationRoad)
{
    // The stock meter starts at 37, the reading the archive must carry into both reading tables
    // below.
    addMeter(QStringLiteral("S100"), QStringLiteral("正品"), 37);
    EXPECT_EQ(installationVoucherCount(conn()), 0);
    // An empty kind refuses the application with kMissing and stores no voucher.
    const Outcome missingKind = applyInstallation(
        conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), QStringLiteral("新城"), QStringLiteral("XC"),
                 QString(), QStringLiteral("新城路1号")});
    EXPECT_TRUE(refused(missingKind));
    EXPECT_EQ(missingKind.text, kMissing);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请")), 0);

    ASSERT_TRUE(applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), QStringLiteral("新城"),
                                           QStringLiteral("XC"), QStringLiteral("一级总表"), QStringLiteral("新城路1号")})
                    .done());
    const Choice applied = voucher(QStringLiteral("Q_总表申请"), QStringLiteral("2"));
    // The first voucher of an empty table gets counter 0, hence KE-ZB-1001.
    EXPECT_EQ(applied.number, QStringLiteral("KE-ZB-1001"));
    // The survey refuses an empty second value but takes free text such as '5%'.
    EXPECT_TRUE(refused(surveyInstallation(conn(), applied, QStringLiteral("张三"), QString())));
    ASSERT_TRUE(surveyInstallation(conn(), applied, QStringLiteral("张三"), QStringLiteral("5%")).done());

    const Choice surveyed = voucher(QStringLiteral("Q_总表申请"), QStringLiteral("3"));
    // A date made only of blanks and separators is refused, and the voucher stays in state '3'.
    const Outcome blankDate = buildInstallation(conn(), surveyed, QStringLiteral("S100"), QStringLiteral("    /  /  "));
    EXPECT_TRUE(refused(blankDate));
    EXPECT_EQ(blankDate.caption, QStringLiteral("客户申请提示提示"));
    ASSERT_TRUE(buildInstallation(conn(), surveyed, QStringLiteral("S100"), QStringLiteral("2026/12/14")).done());
    // Building does not take the meter out of stock; only the archive moves it to '在用'.
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='S100'")), QStringLiteral("正品"));

    const Choice built = voucher(QStringLiteral("Q_总表申请"), QStringLiteral("4"));
    ASSERT_TRUE(archiveInstallation(conn(), built).done());
    // The register row gets the stock meter, the alias, the address from the application, the
    // surveyor as manager and the kind.
    QSqlQuery d = conn().exec(QStringLiteral("select 水表编号,总表别名,总表位置,管理人员,总表性质 from D_总表信息"));
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.value(0).toString(), QStringLiteral("S100"));
    EXPECT_EQ(d.value(1).toString(), QStringLiteral("XC"));
    EXPECT_EQ(d.value(2).toString(), QStringLiteral("新城路1号"));
    EXPECT_EQ(d.value(3).toString(), QStringLiteral("张三"));
    EXPECT_EQ(d.value(4).toString(), QStringLiteral("一级总表"));
    // Both the reading row and the register carry the stock meter's initial reading 37.
    EXPECT_EQ(count(QStringLiteral("select 抄表示数 from N_总抄示数 where 水表编号='S100' and 总表名称='新城' and 总表别名='XC'")), 37);
    EXPECT_EQ(count(QStringLiteral("select 抄表示数 from D_总表信息 where 总表别名='XC'")), 37);
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='S100'")), QStringLiteral("在用"));
    // The archived installation ends in state '5', after '2' applied, '3' surveyed and '4' built.
    EXPECT_EQ(text(QStringLiteral("select 传票状态 from Q_总表申请")), QStringLiteral("5"));
    // The installation writes no meter log row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表日志")), 0);

    // Archiving the same voucher again (another desk) is refused and creates nothing twice.
    EXPECT_EQ(archiveInstallation(conn(), built).text, kMoved);
    // The refused second archive leaves one register row, one reading row and one voucher.
    EXPECT_EQ(count(QStringLiteral("select count(*) from D_总表信息")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from N_总抄示数")), 1);
    EXPECT_EQ(installationVoucherCount(conn()), 1);
}

TEST_P(MstmUnits, InstallationStepsTouchOnlyTheChosenVoucher)
{
    // The survey moves only the row that was chosen.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"),
                                               QStringLiteral("N%1").arg(i), QStringLiteral("A%1").arg(i),
                                               QStringLiteral("水井总表"), QStringLiteral("路")})
                        .done());
    // voucher() takes the newer of the two applied vouchers; the older must stay in state '2'.
    ASSERT_TRUE(surveyInstallation(conn(), voucher(QStringLiteral("Q_总表申请"), QStringLiteral("2")), QStringLiteral("李"),
                                   QStringLiteral("3"))
                    .done());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请 where 传票状态='2'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请 where 传票状态='3'")), 1);
}

TEST_P(MstmUnits, SewageCredit)
{
    // The reading row starts with a credit of 7, which the archive replaces rather than adds to.
    sql(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,抄表示数,贴补水量) values('M1','东一',500,7)"));
    const MasterApplication app{QStringLiteral("KE-A-3"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("A-3"), QStringLiteral("冲洗")};
    MasterApplication noReason = app;
    noReason.reason.clear();
    // A cleared reason is refused before any voucher is stored.
    EXPECT_EQ(applySewage(conn(), noReason).text, QStringLiteral("请填写申请理由!"));
    ASSERT_TRUE(applySewage(conn(), app).done());
    const Choice first = voucher(QStringLiteral("R_D总表排污"), QStringLiteral("2"));
    // The sewage voucher keeps the number given in the application; no counter is used.
    EXPECT_EQ(first.number, QStringLiteral("KE-A-3"));

    // An empty end reading is refused as incomplete.
    EXPECT_EQ(surveySewage(conn(), first, QStringLiteral("1200"), QString(), QStringLiteral("王"), true).text,
              QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    // A start that is not a whole number is refused with its own text.
    const Outcome notNumber = surveySewage(conn(), first, QStringLiteral("12x"), QStringLiteral("1350"), QStringLiteral("王"), true);
    EXPECT_EQ(notNumber.text, QStringLiteral("开始示数必须是整数！"));
    // The flag true here ends with 是否核减 set to 1 after archive; the second voucher below passes
    // false and gets 0.
    ASSERT_TRUE(surveySewage(conn(), first, QStringLiteral("1200"), QStringLiteral("1350"), QStringLiteral("王"), true).done());

    const Choice surveyed = voucher(QStringLiteral("R_D总表排污"), QStringLiteral("3"));
    // The archive refuses an empty note.
    EXPECT_EQ(archiveSewage(conn(), surveyed, QStringLiteral("A-3"), QString()).text,
              QStringLiteral("你的有关设置还没有完成,请检查并设置完整"));
    ASSERT_TRUE(archiveSewage(conn(), surveyed, QStringLiteral("A-3"), QStringLiteral("已冲洗")).done());
    QSqlQuery n = conn().exec(QStringLiteral("select 贴补水量,是否核减,贴补说明,抄表示数 from N_总抄示数"));
    ASSERT_TRUE(n.next());
    // Credit 150 = end 1350 minus start 1200; the old 7 is gone and the reading 500 is untouched.
    EXPECT_EQ(n.value(0).toInt(), 150);
    EXPECT_EQ(n.value(1).toInt(), 1);
    EXPECT_EQ(n.value(2).toString(), QStringLiteral("排污"));
    EXPECT_EQ(n.value(3).toInt(), 500);
    EXPECT_EQ(text(QStringLiteral("select 入库说明 from R_D总表排污")), QStringLiteral("已冲洗"));

    // A second voucher of the same master meter: same number, the archived first stays; a lower end gives a
    // negative credit that replaces the earlier one.
    ASSERT_TRUE(applySewage(conn(), app).done());
    const Choice second = voucher(QStringLiteral("R_D总表排污"), QStringLiteral("2"));
    EXPECT_EQ(second.number, first.number);
    // Start 900 and end 880 give a credit of 880 − 900 = −20.
    ASSERT_TRUE(surveySewage(conn(), second, QStringLiteral("900"), QStringLiteral("880"), QStringLiteral("王"), false).done());
    // The already archived first voucher sits in state '4' while the second is surveyed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_D总表排污 where 传票状态='4'")), 1);
    ASSERT_TRUE(archiveSewage(conn(), voucher(QStringLiteral("R_D总表排污"), QStringLiteral("3")), QStringLiteral("A-3"),
                              QStringLiteral("再冲"))
                    .done());
    // The second archive overwrites the credit 150 with −20 rather than summing them.
    EXPECT_EQ(count(QStringLiteral("select 贴补水量 from N_总抄示数")), -20);
    EXPECT_EQ(count(QStringLiteral("select 是否核减 from N_总抄示数")), 0);
    // The first voucher keeps its own archive note.
    EXPECT_EQ(text(QStringLiteral("select 入库说明 from R_D总表排污 where id=?"), {first.id}), QStringLiteral("已冲洗"));
}

TEST_P(MstmUnits, ClosingRefusedWhileCustomersRemain)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    // The customer's meter number is '销户', yet the check still counts the customer as remaining;
    // in SplitRoad such a row is not copied.
    addCustomer(QStringLiteral("100001"), QStringLiteral("甲"), QStringLiteral("东一"), QStringLiteral("销户"));
    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("拆迁")};
    MasterApplication noReason = app;
    noReason.reason.clear();
    EXPECT_EQ(checkClosing(conn(), noReason).outcome.text, QStringLiteral("请填写申请理由!"));
    // The flag comes back with the refusal, so a caller can tell a remaining customer from an
    // incomplete application.
    const ClosingCheck check = checkClosing(conn(), app);
    EXPECT_TRUE(check.customersRemain);
    EXPECT_EQ(check.outcome.caption, QStringLiteral("申请提示"));
    EXPECT_EQ(check.outcome.text, QStringLiteral("该总表下有用户,不可以销户!"));
    // The application itself looks again: nothing is written.
    EXPECT_EQ(applyClosing(conn(), app).text, QStringLiteral("该总表下有用户,不可以销户!"));
    // The refused application stores no closing voucher.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户")), 0);
}

TEST_P(MstmUnits, ClosingRoad)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X1"), QStringLiteral("M2"));
    addMeter(QStringLiteral("M1"), QStringLiteral("在用"));
    addMeter(QStringLiteral("M2"), QStringLiteral("在用"));
    // An older log row for M1 that the archive must leave as it is.
    sql(QStringLiteral("insert into E_水表日志(水表编号,用户编号,操作状态,操作时间,操作备注) values('M1','D1','在用','2020-01-01','旧')"));
    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("拆迁")};
    ASSERT_TRUE(checkClosing(conn(), app).outcome.done());
    ASSERT_TRUE(applyClosing(conn(), app).done());
    ASSERT_TRUE(applyClosing(conn(), app).done());  // pressed twice: two vouchers with one number

    // Building with an empty Choice still reports done but changes nothing: both vouchers stay in
    // state '1'.
    EXPECT_TRUE(buildClosing(conn(), Choice{}, QStringLiteral("赵")).done());
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户 where 传票状态='1'")), 2);
    // An empty second value is accepted, and only the chosen voucher moves to state '2'.
    ASSERT_TRUE(buildClosing(conn(), voucher(QStringLiteral("R_B总表销户"), QStringLiteral("1")), QString()).done());
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户 where 传票状态='2'")), 1);

    // Archiving with no voucher is refused with kMissing under its own caption.
    const Outcome noVoucher = archiveClosing(conn(), Choice{}, QString());
    EXPECT_EQ(noVoucher.caption, QStringLiteral("归档提示"));
    EXPECT_EQ(noVoucher.text, kMissing);
    ASSERT_TRUE(archiveClosing(conn(), voucher(QStringLiteral("R_B总表销户"), QStringLiteral("2")), QStringLiteral("完")).done());
    // Only 东一 is closed and only its meter M1 goes to '待拆'; 西一 and M2 keep their values.
    EXPECT_EQ(text(QStringLiteral("select 总表性质 from D_总表信息 where 总表名称='东一'")), QStringLiteral("销户"));
    EXPECT_EQ(text(QStringLiteral("select 总表性质 from D_总表信息 where 总表名称='西一'")), QStringLiteral("一级总表"));
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='M1'")), QStringLiteral("待拆"));
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='M2'")), QStringLiteral("在用"));
    // The archive logs M1's move once, with the alias D1 in the log's 用户编号 column.
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表日志 where 水表编号='M1' and 用户编号='D1' and 操作状态='待拆' "
                                   "and 操作备注='总表销户水表待拆校验或报废'")),
              1);
    EXPECT_EQ(text(QStringLiteral("select 操作备注 from E_水表日志 where 操作状态='在用'")), QStringLiteral("旧"));
    // The archive note is stored and the voucher ends in state '3'.
    EXPECT_EQ(text(QStringLiteral("select 归档备注 from R_B总表销户 where 传票状态='3'")), QStringLiteral("完"));
}

TEST_P(MstmUnits, ClosingArchiveRefusedWhenACustomerMovedOnMeanwhile)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    addMeter(QStringLiteral("M1"), QStringLiteral("在用"));
    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("拆迁")};
    ASSERT_TRUE(applyClosing(conn(), app).done());
    ASSERT_TRUE(buildClosing(conn(), voucher(QStringLiteral("R_B总表销户"), QStringLiteral("1")), QStringLiteral("赵")).done());
    // A customer relocated onto the master meter after the application.
    addCustomer(QStringLiteral("100001"), QStringLiteral("甲"), QStringLiteral("东一"), QStringLiteral("W1"));
    // The archive looks for customers again and refuses, although the application passed.
    const Outcome o = archiveClosing(conn(), voucher(QStringLiteral("R_B总表销户"), QStringLiteral("2")), QStringLiteral("完"));
    EXPECT_TRUE(refused(o));
    EXPECT_EQ(o.caption, QStringLiteral("归档提示"));
    EXPECT_EQ(o.text, QStringLiteral("该总表下有用户,不可以销户!"));
    // The refusal leaves the voucher in state '2' without an archive note, and the register, meter
    // and log untouched.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户 where 传票状态='2' and 归档备注 is null")), 1);
    EXPECT_EQ(text(QStringLiteral("select 总表性质 from D_总表信息 where 总表名称='东一'")), QStringLiteral("一级总表"));
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='M1'")), QStringLiteral("在用"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表日志")), 0);
}

TEST_P(MstmUnits, ClosingAgainLogsTheMeterMoveAgain)
{
    // The master meter is already closed, yet the whole road still runs.
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"), QStringLiteral("销户"));
    addMeter(QStringLiteral("M1"), QStringLiteral("正品"));  // the meter came back from calibration
    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("再销")};
    ASSERT_TRUE(applyClosing(conn(), app).done());
    // Empty values are accepted at build and archive alike.
    ASSERT_TRUE(buildClosing(conn(), voucher(QStringLiteral("R_B总表销户"), QStringLiteral("1")), QString()).done());
    ASSERT_TRUE(archiveClosing(conn(), voucher(QStringLiteral("R_B总表销户"), QStringLiteral("2")), QString()).done());
    // Every move of the meter leaves its log row.
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='M1'")), QStringLiteral("待拆"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表日志 where 水表编号='M1' and 操作状态='待拆' "
                                   "and 操作备注='总表销户水表待拆校验或报废'")),
              1);
}

TEST_P(MstmUnits, SplitRoad)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X1"), QStringLiteral("M2"), QStringLiteral("销户"));
    // Six customers under 东一; the sixth is on meter '销户', which the split does not copy, so five
    // rows result.
    for (int i = 1; i <= 6; ++i)
        addCustomer(QStringLiteral("10000%1").arg(i), QStringLiteral("户%1").arg(i), QStringLiteral("东一"),
                    i == 6 ? QStringLiteral("销户") : QStringLiteral("W%1").arg(i));
    // Customer 100002's second meter stands under another master meter.
    sql(QStringLiteral("insert into G_抄表信息(用户编号,水表编号,总表名称,所属账本,本组序号) values('100002','W2B','南一','S1',4)"));
    // The closed master 西一 is still offered, listed after 东一.
    EXPECT_EQ(masterMeterNames(conn()), (QStringList{QStringLiteral("东一"), QStringLiteral("西一")}));

    // An empty target is refused with kMissing under the application caption.
    const Outcome missing = applySplit(conn(), QStringLiteral("东一"), QString());
    EXPECT_EQ(missing.caption, QStringLiteral("申请提示"));
    EXPECT_EQ(missing.text, kMissing);
    int copied = 0;
    const Outcome applied = applySplit(conn(), QStringLiteral("东一"), QStringLiteral("西一"), &copied);
    ASSERT_TRUE(applied.done());
    EXPECT_EQ(copied, 5);
    // Each copied row is in state '2' and targets 西一.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_A用户分割 where 入库状态='2' and 新总表='西一'")), 5);

    // A customer stays: only its applied row goes.
    const qint64 stays = scalar(QStringLiteral("select id from R_A用户分割 where 用户编号='100005'")).toLongLong();
    // Removing by id deletes that one applied row, leaving four.
    ASSERT_TRUE(removeFromSplit(conn(), stays).done());
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_A用户分割")), 4);
    EXPECT_EQ(removeFromSplit(conn(), stays).text, kMoved);  // already gone (another desk)

    // The survey refuses an empty source under its own caption.
    EXPECT_EQ(surveySplit(conn(), QString(), QStringLiteral("西一")).caption, QStringLiteral("客户申请提示提示"));
    // The survey moves the four remaining rows from state '2' to '3'.
    ASSERT_TRUE(surveySplit(conn(), QStringLiteral("东一"), QStringLiteral("西一")).done());
    // A new book and position are typed for 100001 only; the archive must apply them while the
    // other rows keep their own.
    sql(QStringLiteral("update R_A用户分割 set 新属账本='B9', 新账序号=7 where 用户编号='100001'"));

    // A second application for the same master copies its customers again; earlier rows keep target and state.
    ASSERT_TRUE(applySplit(conn(), QStringLiteral("东一"), QStringLiteral("东一")).done());
    // The four surveyed rows still target 西一 in state '3'; the second application's copies, which
    // target 东一, are not counted here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_A用户分割 where 入库状态='3' and 新总表='西一'")), 4);

    // The archive moves the customers of the surveyed rows from the source to the target.
    ASSERT_TRUE(archiveSplit(conn(), QStringLiteral("东一"), QStringLiteral("西一")).done());
    QSqlQuery g = conn().exec(QStringLiteral("select 总表名称,所属账本,本组序号 from G_抄表信息 where 用户编号='100001'"));
    ASSERT_TRUE(g.next());
    // 100001 moves to 西一 with the typed book B9 and position 7.
    EXPECT_EQ(g.value(0).toString(), QStringLiteral("西一"));
    EXPECT_EQ(g.value(1).toString(), QStringLiteral("B9"));
    EXPECT_EQ(g.value(2).toDouble(), 7.0);
    // Not typed: the row keeps its own book and position.
    QSqlQuery g2 = conn().exec(QStringLiteral("select 总表名称,所属账本,本组序号 from G_抄表信息 where 用户编号='100002' and 水表编号='W2'"));
    ASSERT_TRUE(g2.next());
    EXPECT_EQ(g2.value(0).toString(), QStringLiteral("西一"));
    // 100002's W2 row moves to 西一 but keeps book B1 and position 1 from addCustomer.
    EXPECT_EQ(g2.value(1).toString(), QStringLiteral("B1"));
    EXPECT_EQ(g2.value(2).toDouble(), 1.0);
    // The customer's meter under another master meter was never in the split.
    QSqlQuery other = conn().exec(QStringLiteral("select 总表名称,所属账本,本组序号 from G_抄表信息 where 水表编号='W2B'"));
    ASSERT_TRUE(other.next());
    EXPECT_EQ(other.value(0).toString(), QStringLiteral("南一"));
    EXPECT_EQ(other.value(1).toString(), QStringLiteral("S1"));
    EXPECT_EQ(other.value(2).toDouble(), 4.0);
    // 100005, removed from the split, stays under 东一.
    EXPECT_EQ(text(QStringLiteral("select 总表名称 from G_抄表信息 where 用户编号='100005'")), QStringLiteral("东一"));
    // The four surveyed rows end in state '4'.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_A用户分割 where 入库状态='4'")), 4);

    // Removing a customer later leaves its archived rows.
    const qint64 again = scalar(QStringLiteral("select id from R_A用户分割 where 用户编号='100001' and 入库状态='2'")).toLongLong();
    // Removes the second application's state-'2' row for 100001; its archived row remains, so one
    // is left.
    ASSERT_TRUE(removeFromSplit(conn(), again).done());
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_A用户分割 where 用户编号='100001'")), 1);
}

TEST_P(MstmUnits, FaultRoad)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("OLD1"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X1"), QStringLiteral("OTHER"));
    addMeter(QStringLiteral("OLD1"), QStringLiteral("在用"));
    addMeter(QStringLiteral("OTHER"), QStringLiteral("在用"));
    addMeter(QStringLiteral("NEW1"), QStringLiteral("正品"));
    addMeter(QStringLiteral("NEW2"), QStringLiteral("正品"));
    // The old meter's reading row at 800, which the archive must move to the new meter.
    sql(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,抄表示数) values('OLD1','东一',800)"));
    sql(QStringLiteral("insert into N_总表示数(水表编号,总表名称) values('OLD1','东一')"));
    // Only stock meters are offered as replacements, so the in-use OLD1 and OTHER are not listed.
    EXPECT_EQ(replacementMeters(conn()), (QStringList{QStringLiteral("NEW1"), QStringLiteral("NEW2")}));

    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("表停")};
    MasterApplication noText = app;
    noText.reason.clear();
    EXPECT_EQ(applyFault(conn(), noText).text, QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    ASSERT_TRUE(applyFault(conn(), app).done());
    // The application records the master's current meter as the original.
    EXPECT_EQ(text(QStringLiteral("select 原表编号 from R_C总表故障")), QStringLiteral("OLD1"));

    const Choice applied = voucher(QStringLiteral("R_C总表故障"), QStringLiteral("2"));
    // The survey's first value, the credit volume (60 below), is required.
    EXPECT_EQ(surveyFault(conn(), applied, QString(), QStringLiteral("王"), QString()).text,
              QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    ASSERT_TRUE(surveyFault(conn(), applied, QStringLiteral("60"), QStringLiteral("王"), QString()).done());

    const Choice surveyed = voucher(QStringLiteral("R_C总表故障"), QStringLiteral("3"));
    // The build refuses an empty fitted reading.
    EXPECT_EQ(buildFault(conn(), surveyed, QStringLiteral("NEW1"), QString(), QStringLiteral("赵"), QString()).text,
              QStringLiteral("数据收集不全,请检查输入!"));
    ASSERT_TRUE(buildFault(conn(), surveyed, QStringLiteral("NEW1"), QStringLiteral("12"), QStringLiteral("赵"), QString()).done());
    // Building leaves the new meter in stock.
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='NEW1'")), QStringLiteral("正品"));

    const Choice built = voucher(QStringLiteral("R_C总表故障"), QStringLiteral("4"));
    // The archive refuses an empty note.
    EXPECT_EQ(archiveFault(conn(), built, QString(), QStringLiteral("D1")).text,
              QStringLiteral("你的有关设置还没有完成,请检查并设置完整"));
    ASSERT_TRUE(archiveFault(conn(), built, QStringLiteral("换表"), QStringLiteral("D1")).done());
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from D_总表信息 where 总表名称='东一'")), QStringLiteral("NEW1"));
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from D_总表信息 where 总表名称='西一'")), QStringLiteral("OTHER"));
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from N_总表示数")), QStringLiteral("NEW1"));
    // The reading row switches to NEW1, with the fitted 12 replacing 800, the survey's credit 60
    // and 是否核减 0.
    QSqlQuery n = conn().exec(QStringLiteral("select 水表编号,抄表示数,贴补水量,是否核减 from N_总抄示数"));
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.value(0).toString(), QStringLiteral("NEW1"));
    EXPECT_EQ(n.value(1).toInt(), 12);
    EXPECT_EQ(n.value(2).toInt(), 60);
    EXPECT_EQ(n.value(3).toInt(), 0);
    // The old meter goes to '待校' and the new one to '在用'; the other master's meter is untouched
    // and no log row is written.
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='OLD1'")), QStringLiteral("待校"));
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='NEW1'")), QStringLiteral("在用"));
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='OTHER'")), QStringLiteral("在用"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表日志")), 0);

    // A second fault of the same master: same number, the archived first stays as it was.
    ASSERT_TRUE(applyFault(conn(), app).done());
    const Choice second = voucher(QStringLiteral("R_C总表故障"), QStringLiteral("2"));
    EXPECT_EQ(second.number, built.number);
    // The second application takes NEW1, now in the register, as its original meter.
    EXPECT_EQ(text(QStringLiteral("select 原表编号 from R_C总表故障 where id=?"), {second.id}), QStringLiteral("NEW1"));
    ASSERT_TRUE(surveyFault(conn(), second, QStringLiteral("5"), QStringLiteral("王"), QStringLiteral("备注")).done());
    ASSERT_TRUE(buildFault(conn(), voucher(QStringLiteral("R_C总表故障"), QStringLiteral("3")), QStringLiteral("NEW2"),
                           QStringLiteral("3"), QStringLiteral("赵"), QString())
                    .done());
    ASSERT_TRUE(archiveFault(conn(), voucher(QStringLiteral("R_C总表故障"), QStringLiteral("4")), QStringLiteral("再换"),
                             QStringLiteral("D1"))
                    .done());
    // The first voucher stays archived in state '5' with its own new meter and credit.
    QSqlQuery first = conn().exec(QStringLiteral("select 传票状态,新表编号,贴补水量 from R_C总表故障 where id=?"), {built.id});
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.value(0).toString(), QStringLiteral("5"));
    EXPECT_EQ(first.value(1).toString(), QStringLiteral("NEW1"));
    EXPECT_EQ(first.value(2).toInt(), 60);
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from D_总表信息 where 总表名称='东一'")), QStringLiteral("NEW2"));
    // The second archive sends NEW1 to '待校' in turn, as happened to OLD1.
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='NEW1'")), QStringLiteral("待校"));
}

// A master meter replaced by a fault: its next plan starts the new meter from its fitted reading.
class MstmFaultPlans : public MasterMeterTest {
protected:
    // Master meter `name` (alias and meter numbers after it) last read at 1200, with a fault voucher built
    // with the new meter fitted at 5.
    Choice builtFault(const QString& name)
    {
        // E.g. name 甲 gives alias A甲, old meter OLD甲 and new meter NEW甲.
        const QString alias = QStringLiteral("A") + name;
        addMaster(name, alias, QStringLiteral("OLD") + name);
        // The register's last reading becomes 1200, the value a refused archive must keep.
        sql(QStringLiteral("update D_总表信息 set 抄表示数=1200 where 总表名称=?"), {name});
        addMeter(QStringLiteral("OLD") + name, QStringLiteral("在用"));
        addMeter(QStringLiteral("NEW") + name, QStringLiteral("正品"));
        EXPECT_TRUE(applyFault(conn(), {QStringLiteral("KE-") + alias, QStringLiteral("2026-12-13"), name, alias,
                                        QStringLiteral("表停")})
                        .done());
        // Each case uses its own master name, so exactly one fault voucher matches.
        const qint64 id = scalar(QStringLiteral("select id from R_C总表故障 where 总表名称=?"), {name}).toLongLong();
        const Choice v{id, QStringLiteral("KE-") + alias};
        // Credit 0 at survey and the new meter fitted at 5 at build leave the voucher in state
        // '4'.
        EXPECT_TRUE(surveyFault(conn(), v, QStringLiteral("0"), QStringLiteral("王"), QString()).done());
        EXPECT_TRUE(buildFault(conn(), v, QStringLiteral("NEW") + name, QStringLiteral("5"), QStringLiteral("赵"), QString()).done());
        return v;
    }
    // A plan in `state` whose master table holds `name`'s row, starting from 1200 on the old meter.
    void addPlan(const QString& plan, const QString& state, const QString& name, const QVariant& read)
    {
        QString error;
        // The plan tables are created inside a step; a failure's error text becomes the assertion
        // message.
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) { reading::createPlanTables(step, conn().dialect(), plan, {QStringLiteral("居民")}); }, &error))
            << error.toStdString();
        // The plan's range is the master name followed by ';'.
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 抄表范围, 计划状态) values (?, ?, ?)"), {plan, name + ";", state});
        // The plan row starts from 1200 on the old meter; read fills its current reading, and a
        // null QVariant leaves it unread.
        sql(QStringLiteral("insert into %1 (水表编号, 总表名称, 上期示数, 本期示数) values (?, ?, 1200, ?)").arg(reading::masterTable(plan)),
            {QStringLiteral("OLD") + name, name, read});
    }
};

TEST_P(MstmFaultPlans, ArchiveStartsTheNewMeterFromItsFittedReading)
{
    struct Case {
        const char* master;
        const char* plan;   // none: no plan holds the master meter
        const char* state;
        QVariant read;      // the master meter's reading in that plan
        int carried;        // D_总表信息.抄表示数 afterwards
        int start;          // the plan row's 上期示数 afterwards
        const char* meter;  // the plan row's meter afterwards
        const char* refusal;
    };
    // 甲 has no plan, so only the register takes 5; 乙's plan is open and unread, so its row
    // switches to NEW乙 starting at 5; 丙's plan already holds a reading, so the archive is refused
    // and all stays at 1200 on OLD丙; 丁's plan is finished, so the register takes 5 and the plan
    // row is left alone.
    const Case cases[] = {
        {"甲", nullptr, nullptr, QVariant(), 5, 0, nullptr, nullptr},
        {"乙", "2026N1_2026N2", "录入示数", QVariant(), 5, 5, "NEW乙", nullptr},
        // Read on the old meter: its submission would carry the old meter's reading to the new one.
        {"丙", "2026N3_2026N4", "录入示数", QVariant(1250), 1200, 1200, "OLD丙",
         "总表[丙]在计划[2026N3_2026N4]中已经抄表,请先提交该计划再归档!"},
        {"丁", "2026N5_2026N6", "完成", QVariant(), 5, 1200, "OLD丁", nullptr},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.master);
        SCOPED_TRACE(c.master);
        const Choice v = builtFault(name);
        if (c.plan)
            addPlan(QString::fromUtf8(c.plan), QString::fromUtf8(c.state), name, c.read);
        const Outcome o = archiveFault(conn(), v, QStringLiteral("换表"), QStringLiteral("A") + name);
        if (c.refusal) {
            EXPECT_TRUE(refused(o));
            EXPECT_EQ(o.text.toStdString(), c.refusal);
            // A refused archive leaves the voucher in state '4', the old meter in the register and
            // the new meter in stock.
            EXPECT_EQ(text(QStringLiteral("select 传票状态 from R_C总表故障 where id=?"), {v.id}), QStringLiteral("4"));
            EXPECT_EQ(text(QStringLiteral("select 水表编号 from D_总表信息 where 总表名称=?"), {name}), QStringLiteral("OLD") + name);
            EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号=?"), {QStringLiteral("NEW") + name}),
                      QStringLiteral("正品"));
        } else {
            ASSERT_TRUE(o.done()) << o.text.toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("select 抄表示数 from D_总表信息 where 总表名称=?"), {name}), c.carried);
        // Without a plan there is no plan row to check.
        if (!c.plan)
            continue;
        QSqlQuery row = conn().exec(
            QStringLiteral("select 上期示数, 水表编号 from %1 where 总表名称=?").arg(reading::masterTable(QString::fromUtf8(c.plan))),
            {name});
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toInt(), c.start);
        EXPECT_EQ(row.value(1).toString().toStdString(), c.meter);
    }
}

TEST_P(MstmUnits, InstallationRefusesAnAliasInUse)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"));
    builtInstallation(QStringLiteral("P1"), QStringLiteral("S1"));  // pending, built
    const QString taken = QStringLiteral("水表别名已经存在,请重新设置水表别名!");
    struct Case {
        const char* alias;
        const char* text;  // "" when the application is stored
    };
    // D1 is taken by a registered master, P1 by a built voucher still pending, and N1 is free once
    // and then taken by the application just stored.
    const Case cases[] = {{"D1", "taken"}, {"P1", "taken"}, {"N1", ""}, {"N1", "taken"}};
    for (const Case& c : cases) {
        const int before = count(QStringLiteral("select count(*) from Q_总表申请"));
        const QString alias = QString::fromUtf8(c.alias);
        const Outcome o = applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), QStringLiteral("新"),
                                                     alias, QStringLiteral("一级总表"), QStringLiteral("路")});
        // Any non-empty text marks a refusal; the word itself is never compared.
        const bool refusedCase = *c.text != 0;
        EXPECT_EQ(o.text, refusedCase ? taken : QString()) << c.alias;
        EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请")), before + (refusedCase ? 0 : 1)) << c.alias;
    }
    // Archived, the alias lives on in the register.
    ASSERT_TRUE(archiveInstallation(conn(), voucher(QStringLiteral("Q_总表申请"), QStringLiteral("4"))).done());
    EXPECT_EQ(applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), QStringLiteral("新"),
                                         QStringLiteral("P1"), QStringLiteral("一级总表"), QStringLiteral("路")})
                  .text,
              taken);
}

TEST_P(MstmUnits, TypedValuesAreCheckedBeforeAnythingIsWritten)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("原因")};
    // One sewage and two fault vouchers are applied, and one fault is surveyed, so every case
    // below has a voucher in the state its step needs.
    ASSERT_TRUE(applySewage(conn(), app).done());
    ASSERT_TRUE(applyFault(conn(), app).done());
    ASSERT_TRUE(applyFault(conn(), app).done());
    const Choice sewage = voucher(QStringLiteral("R_D总表排污"), QStringLiteral("2"));
    const QList<Choice> faults = vouchersInState(conn(), QStringLiteral("R_C总表故障"), QStringLiteral("2"));
    ASSERT_EQ(faults.size(), 2);
    // faults[1] stays in state '2' for the volume case; faults[0] is surveyed and becomes the
    // build case's voucher.
    const Choice fault = faults[1];
    ASSERT_TRUE(surveyFault(conn(), faults[0], QStringLiteral("1"), QStringLiteral("王"), QString()).done());
    const Choice surveyed = voucher(QStringLiteral("R_C总表故障"), QStringLiteral("3"));
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"));
    // 17 characters, one over the 16 allowed for names and aliases; the address case likewise uses
    // 101 against its 100.
    const QString longName = QString(17, QLatin1Char('x'));
    // The largest 32-bit int, quoted in the range refusals.
    const QString max = QStringLiteral("2147483647");

    struct Case {
        const char* what;
        std::function<Outcome()> step;
        QString text;
    };
    // Each case must be refused with its own text: a negative end and an eleven-digit reading fall
    // outside 0 to max, '12a', '1e3' and '1.5' are not whole numbers, and a 21-character date is
    // not a date.
    const std::vector<Case> cases{
        {"sewage start", [&] { return surveySewage(conn(), sewage, QStringLiteral("12a"), QStringLiteral("5"), QStringLiteral("王"), false); },
         QStringLiteral("开始示数必须是整数！")},
        {"sewage end", [&] { return surveySewage(conn(), sewage, QStringLiteral("5"), QStringLiteral("-5"), QStringLiteral("王"), false); },
         QStringLiteral("结束示数必须是0到%1之间的整数！").arg(max)},
        {"sewage end", [&] { return surveySewage(conn(), sewage, QStringLiteral("5"), QStringLiteral("1e3"), QStringLiteral("王"), false); },
         QStringLiteral("结束示数必须是整数！")},
        {"fault volume", [&] { return surveyFault(conn(), fault, QStringLiteral("1.5"), QStringLiteral("王"), QString()); },
         QStringLiteral("贴补水量必须是整数！")},
        {"fault reading", [&] { return buildFault(conn(), surveyed, QStringLiteral("S1"), QStringLiteral("99999999999"), QStringLiteral("赵"), QString()); },
         QStringLiteral("示数必须是0到%1之间的整数！").arg(max)},
        {"installation name",
         [&] { return applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), longName, QStringLiteral("L1"),
                                                 QStringLiteral("一级总表"), QStringLiteral("路")}); },
         QStringLiteral("总表名称最多只能输入16个字符！")},
        {"installation alias",
         [&] { return applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), QStringLiteral("新"), longName,
                                                 QStringLiteral("一级总表"), QStringLiteral("路")}); },
         QStringLiteral("总表别名最多只能输入16个字符！")},
        {"installation address",
         [&] { return applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), QStringLiteral("新"), QStringLiteral("L2"),
                                                 QStringLiteral("一级总表"), QString(101, QLatin1Char('x'))}); },
         QStringLiteral("安装地址最多只能输入100个字符！")},
        {"sewage date", [&] { MasterApplication longDate = app; longDate.date = QString(21, QLatin1Char('1'));
                              return applySewage(conn(), longDate); },
         QStringLiteral("申请日期不是正确的日期！")},
        {"fault alias", [&] { MasterApplication longAlias = app; longAlias.alias = longName;
                              return applyFault(conn(), longAlias); },
         QStringLiteral("总表别名最多只能输入16个字符！")},
    };
    for (const Case& c : cases) {
        const Outcome o = c.step();
        EXPECT_TRUE(refused(o)) << c.what;
        EXPECT_EQ(o.text, c.text) << c.what;
    }
    // The counts show no refused step stored or moved a voucher: sewage stays in '2', the faults
    // in '2' and '3', and no installation was stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_D总表排污")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_D总表排污 where 传票状态='2'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_C总表故障")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_C总表故障 where 传票状态='2'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_C总表故障 where 传票状态='3'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请")), 0);
}

TEST_P(MstmUnits, ConstructionDateMustBeARealDate)
{
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"));
    ASSERT_TRUE(applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), QStringLiteral("新"),
                                           QStringLiteral("X1"), QStringLiteral("一级总表"), QStringLiteral("路")})
                    .done());
    const Choice applied = voucher(QStringLiteral("Q_总表申请"), QStringLiteral("2"));
    ASSERT_TRUE(surveyInstallation(conn(), applied, QStringLiteral("张三"), QStringLiteral("5")).done());
    // A thirteenth month, a day past the month's end, blanks and a date without separators are all
    // refused.
    for (const char* bad : {"2010/13/45", "2026-02-30", "2026-12-  ", "20261214"}) {
        const Outcome o = buildInstallation(conn(), applied, QStringLiteral("S1"), QString::fromLatin1(bad));
        EXPECT_EQ(o.text, QStringLiteral("施工日期不是正确的日期！")) << bad;
    }
    // The refused builds leave the voucher in state '3' with no construction date.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请 where 传票状态='3' and 施工时间 is null")), 1);
    // A leap day is accepted and stored as typed.
    ASSERT_TRUE(buildInstallation(conn(), applied, QStringLiteral("S1"), QStringLiteral("2024-02-29")).done());
    EXPECT_EQ(text(QStringLiteral("select 施工时间 from Q_总表申请")), QStringLiteral("2024-02-29"));
}

TEST_P(MstmUnits, ApplicationDateMustBeARealDate)
{
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused, nothing written
    };
    // Zero, an exponent, full-width digits, an impossible day, slashes and empty text are refused;
    // a single-digit month and day are stored padded to two digits, and surrounding blanks are
    // trimmed.
    const Case cases[] = {{"0000-00-00", nullptr}, {"1e3", nullptr},        {"２０２６-１２-１３", nullptr},
                          {"2026-02-30", nullptr}, {"2026/12/13", nullptr}, {"", nullptr},
                          {"2026-1-5", "2026-01-05"}, {" 2024-02-29 ", "2024-02-29"}};
    // A fresh alias for every case keeps the alias check from refusing later ones.
    int alias = 0;
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const int before = count(QStringLiteral("select count(*) from Q_总表申请"));
        const Outcome o = applyInstallation(conn(), {typed, QStringLiteral("KE"), QStringLiteral("新"),
                                                     QStringLiteral("A%1").arg(++alias), QStringLiteral("一级总表"),
                                                     QStringLiteral("路")});
        if (!c.stored) {
            EXPECT_EQ(o.text, QStringLiteral("申请日期不是正确的日期！")) << c.typed;
            EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请")), before) << c.typed;
        } else {
            EXPECT_TRUE(o.done()) << c.typed << " " << o.text.toStdString();
            EXPECT_EQ(text(QStringLiteral("select 申请时间 from Q_总表申请 where 总表别名=?"), {QStringLiteral("A%1").arg(alias)}),
                      QString::fromUtf8(c.stored));
        }
    }
}

// The sewage, fault and closing vouchers take only a real date, stored in the system's form; closing
// refuses it before the clerk is asked to confirm.
TEST_P(MstmUnits, VoucherApplicationDatesMustBeRealDates)
{
    using Apply = std::function<Outcome(const MasterApplication&)>;
    const struct {
        const char* table;
        Apply apply;
    } units[] = {{"R_D总表排污", [&](const MasterApplication& a) { return applySewage(conn(), a); }},
                 {"R_C总表故障", [&](const MasterApplication& a) { return applyFault(conn(), a); }},
                 {"R_B总表销户", [&](const MasterApplication& a) { return applyClosing(conn(), a); }}};
    const char* const wrong[] = {"0000-00-00", "1e3", "１２", "12", "2026-02-30", "abc", "", "２０２６-１２-１３", "2026/12/13"};
    const QString refusal = QStringLiteral("申请日期不是正确的日期！");
    for (const auto& u : units) {
        SCOPED_TRACE(u.table);
        for (const char* typed : wrong) {
            const MasterApplication app{QStringLiteral("KE-A-3"), QString::fromUtf8(typed), QStringLiteral("东一"),
                                        QStringLiteral("A-3"), QStringLiteral("理由")};
            const Outcome o = u.apply(app);
            EXPECT_TRUE(refused(o)) << typed;
            EXPECT_EQ(o.text, refusal) << typed;
            // For closing, checkClosing must refuse the date as well, before looking for
            // customers, so customersRemain stays false.
            if (QString::fromUtf8(u.table) == QStringLiteral("R_B总表销户")) {
                const ClosingCheck check = checkClosing(conn(), app);
                EXPECT_EQ(check.outcome.text, refusal) << typed;
                EXPECT_FALSE(check.customersRemain);
            }
        }
        // No wrong date stored a row for this business.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(u.table))), 0);
        // A leap day typed with a one-digit month and blanks is stored padded and trimmed in 申请日期.
        ASSERT_TRUE(u.apply({QStringLiteral("KE-A-3"), QStringLiteral(" 2024-2-29 "), QStringLiteral("东一"),
                             QStringLiteral("A-3"), QStringLiteral("理由")})
                        .done());
        EXPECT_EQ(text(QStringLiteral("select 申请日期 from %1").arg(QString::fromUtf8(u.table))), QStringLiteral("2024-02-29"));
    }
}

TEST_P(MstmUnits, StockMeterGivenAwayOnlyOnce)
{
    // Two vouchers of each business built with one stock meter: the second archive is refused, nothing moves.
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"), 5);
    // Both vouchers are built from S1, since building leaves it in stock.
    const Choice first = builtInstallation(QStringLiteral("I1"), QStringLiteral("S1"));
    const Choice second = builtInstallation(QStringLiteral("I2"), QStringLiteral("S1"));
    ASSERT_TRUE(archiveInstallation(conn(), first).done());
    const QString notStock = QStringLiteral("水表[S1]已不是正品,不能使用!");
    // S1 is in use after the first archive, so the second is refused and its voucher stays in
    // state '4'.
    EXPECT_EQ(archiveInstallation(conn(), second).text, notStock);
    EXPECT_EQ(count(QStringLiteral("select count(*) from D_总表信息")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from N_总抄示数")), 1);
    EXPECT_EQ(text(QStringLiteral("select 传票状态 from Q_总表申请 where id=?"), {second.id}), QStringLiteral("4"));

    // A fault whose new meter went elsewhere meanwhile.
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("OLD1"));
    addMeter(QStringLiteral("OLD1"), QStringLiteral("在用"));
    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("表停")};
    ASSERT_TRUE(applyFault(conn(), app).done());
    ASSERT_TRUE(surveyFault(conn(), voucher(QStringLiteral("R_C总表故障"), QStringLiteral("2")), QStringLiteral("0"),
                            QStringLiteral("王"), QString())
                    .done());
    ASSERT_TRUE(buildFault(conn(), voucher(QStringLiteral("R_C总表故障"), QStringLiteral("3")), QStringLiteral("S1"),
                           QStringLiteral("0"), QStringLiteral("赵"), QString())
                    .done());
    // The fault's archive refuses S1 with the same text, and neither the register nor OLD1 moves.
    EXPECT_EQ(archiveFault(conn(), voucher(QStringLiteral("R_C总表故障"), QStringLiteral("4")), QStringLiteral("换"),
                           QStringLiteral("D1"))
                  .text,
              notStock);
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from D_总表信息 where 总表名称='东一'")), QStringLiteral("OLD1"));
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='OLD1'")), QStringLiteral("在用"));
}

TEST_P(MstmUnits, SecondFaultInProgressIsRefusedAtItsArchive)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("OLD1"));
    addMeter(QStringLiteral("OLD1"), QStringLiteral("在用"));
    addMeter(QStringLiteral("NEW1"), QStringLiteral("正品"));
    addMeter(QStringLiteral("NEW2"), QStringLiteral("正品"));
    sql(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,抄表示数) values('OLD1','东一',800)"));
    const MasterApplication app{QStringLiteral("KE-D1"), QStringLiteral("2026-12-13"), QStringLiteral("东一"),
                                QStringLiteral("D1"), QStringLiteral("表停")};
    // Two faults against the same original OLD1, built with NEW1 and NEW2.
    std::vector<Choice> built;
    for (const char* meter : {"NEW1", "NEW2"}) {
        ASSERT_TRUE(applyFault(conn(), app).done());
        ASSERT_TRUE(surveyFault(conn(), voucher(QStringLiteral("R_C总表故障"), QStringLiteral("2")), QStringLiteral("1"),
                                QStringLiteral("王"), QString())
                        .done());
        ASSERT_TRUE(buildFault(conn(), voucher(QStringLiteral("R_C总表故障"), QStringLiteral("3")), QString::fromLatin1(meter),
                               QStringLiteral("0"), QStringLiteral("赵"), QString())
                        .done());
        built.push_back(voucher(QStringLiteral("R_C总表故障"), QStringLiteral("4")));
    }
    ASSERT_TRUE(archiveFault(conn(), built[0], QStringLiteral("换"), QStringLiteral("D1")).done());
    // After the first archive the register holds NEW1, so the second finds no master on OLD1 and
    // is refused.
    EXPECT_EQ(archiveFault(conn(), built[1], QStringLiteral("换"), QStringLiteral("D1")).text,
              QStringLiteral("没有找到使用原表[OLD1]的总表,不能归档!"));
    // The refusal leaves NEW2 in stock, the voucher in state '4', and both the register and the
    // reading row on NEW1.
    EXPECT_EQ(text(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号='NEW2'")), QStringLiteral("正品"));
    EXPECT_EQ(text(QStringLiteral("select 传票状态 from R_C总表故障 where id=?"), {built[1].id}), QStringLiteral("4"));
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from D_总表信息")), QStringLiteral("NEW1"));
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from N_总抄示数")), QStringLiteral("NEW1"));
}

TEST_P(MstmUnits, SewageCreditFindsTheReadingRowByAlias)
{
    // Two master meters share the name 东一; 西一 has a reading row without alias.
    addMaster(QStringLiteral("东一"), QStringLiteral("A-3"), QStringLiteral("M1"));
    addMaster(QStringLiteral("东一"), QStringLiteral("B-4"), QStringLiteral("M2"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X9"), QStringLiteral("M3"));
    // M1's row carries the alias, M2's a null alias and M3's an empty one.
    sql(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,总表别名,贴补水量) values('M1','东一','A-3',0)"));
    sql(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,总表别名,贴补水量) values('M2','东一',null,0)"));
    sql(QStringLiteral("insert into N_总抄示数(水表编号,总表名称,总表别名,贴补水量) values('M3','西一','',0)"));
    struct Case {
        const char* name;
        const char* alias;
        int end;                // credit = end - 0
        const char* credited;   // meters whose row carries the credit afterwards
    };
    // A-3 credits M1 by its alias; X9 credits M3, whose empty alias is passed over for its name
    // 西一; B-4 marks no further row and M2 keeps 0.
    const Case cases[] = {{"东一", "A-3", 10, "M1"}, {"西一", "X9", 20, "M1,M3"}, {"东一", "B-4", 30, "M1,M3"}};
    for (const Case& c : cases) {
        const MasterApplication app{QStringLiteral("KE-") + QString::fromUtf8(c.alias), QStringLiteral("2026-12-13"),
                                    QString::fromUtf8(c.name), QString::fromUtf8(c.alias), QStringLiteral("冲洗")};
        ASSERT_TRUE(applySewage(conn(), app).done());
        ASSERT_TRUE(surveySewage(conn(), voucher(QStringLiteral("R_D总表排污"), QStringLiteral("2")), QStringLiteral("0"),
                                 QString::number(c.end), QStringLiteral("王"), false)
                        .done());
        ASSERT_TRUE(archiveSewage(conn(), voucher(QStringLiteral("R_D总表排污"), QStringLiteral("3")), QString::fromUtf8(c.alias),
                                  QStringLiteral("完"))
                        .done());
        QStringList credited;
        QSqlQuery q = conn().exec(QStringLiteral("select 水表编号 from N_总抄示数 where 贴补说明='排污' order by 水表编号"));
        while (q.next())
            credited << q.value(0).toString();
        EXPECT_EQ(credited.join(QLatin1Char(',')), QString::fromUtf8(c.credited)) << c.alias;
        // M2, whose reading row has a null alias, is never credited.
        EXPECT_EQ(count(QStringLiteral("select 贴补水量 from N_总抄示数 where 水表编号='M2'")), 0) << c.alias;
    }
    // The third case leaves M3's credit of 20 from the second case.
    EXPECT_EQ(count(QStringLiteral("select 贴补水量 from N_总抄示数 where 水表编号='M3'")), 20);
}

QUORVEL_DB_TEST(MstmUnits);
QUORVEL_DB_TEST(MstmFaultPlans);

}  // namespace
