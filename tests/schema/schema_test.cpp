/*
 * Checks the plant and central databases the fixture provides against what the program's schema
 * and callers expect. Tables, columns and indexes are compared with schema's inventory and with
 * independent lists of counts, names and positions. Other tests cover the seed rows and the
 * recorded version, and how flag, money and name columns store and compare values. Two tests reach
 * past the open plant: one runs the quorvel-admin executable beside the test binary and compares
 * everything it prints, and one drops a database while a session is still open on it.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QSqlField>
#include <QSqlRecord>
#include <tuple>

#include "db_fixture.h"
#include "provision.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"
#include "schema.h"
#include "schema_fixture.h"

namespace quorvel::test {
namespace {

// Compares every table of schema::plantTables() with the fixture's plant: column names in declared
// order, folded on PostgreSQL, and each declared index by name among all indexes of the current
// schema.
TEST_P(SchemaTest, EveryPlantTableAndColumnExists) { expectSchema(conn(), schema::plantTables()); }

TEST_P(SchemaTest, CentralCatalogueExists) {
    // The central catalogue is a separate database, so it gets a connection of its own;
    // openCentral only records a failure to open and still returns the connection.
    auto central = openCentral();
    expectSchema(*central, schema::centralTables());
    // sysfilename must have exactly these two columns in this order. The expected names are folded
    // because PostgreSQL reports them folded, so sjk_Caption comes back as sjk_caption.
    EXPECT_EQ(columnsOf(*central, QStringLiteral("sysfilename")),
              (QStringList{folded(backend(), QStringLiteral("sjk_Caption")), folded(backend(), QStringLiteral("sjk_Name"))}));
    // The central database records the same schema version as the program.
    EXPECT_EQ(central->scalar(QStringLiteral("select version from schema_version")).toInt(), schema::currentVersion());
}

// An independent list: every permanent plant table with its number of columns (the surrogate id included).
TEST_P(SchemaTest, PlantTablesMatchTheirColumnCounts) {
    const std::pair<const char*, int> tables[] = {
        {"A_职工信息", 16},     {"B_用水性质", 5},      {"I_容量水费", 4},      {"C_材料设置", 4},
        {"H_用户信息", 8},      {"G_抄表信息", 11},     {"G_本组序号修改", 5},  {"E_水表信息", 12},
        {"E_水表型号", 1},      {"D_总表信息", 23},     {"T_滞纳设置", 3},      {"T_开户费用", 1},
        {"J_抄表计划", 9},      {"K_水表示数", 8},      {"S_E未交用户", 4},     {"E_预存水费", 4},
        {"E_预存日志", 4},      {"S_D收费统计", 7},     {"S_B收益报表", 17},    {"S_C水工工资", 5},
        {"S_A经营报表", 2},     {"L_水费结算", 2},      {"M_票据状态", 4},      {"T_票据图片", 65},
        {"F_报装申请", 32},     {"O_F故障营业", 19},    {"O_A排污营业", 14},    {"O_B更名营业", 12},
        {"O_C销户营业", 17},    {"H_用户信息修改", 19}, {"O_D移表营业", 24},    {"P_批量换表", 10},
        {"O_E暂停营业", 20},    {"O_G暂停恢复", 13},    {"Q_总表申请", 12},     {"N_总抄示数", 7},
        {"N_总表示数", 2},      {"R_D总表排污", 12},    {"R_B总表销户", 9},     {"R_A用户分割", 8},
        {"R_C总表故障", 16},    {"E_水表日志", 5},      {"U_用水查询", 20},     {"V_系统日志", 3},
    };
    // The sizes must agree, so a table added to or removed from schema::plantTables() without this
    // list changing fails here instead of going unchecked.
    EXPECT_EQ(schema::plantTables().size(), qsizetype(std::size(tables)));
    for (const auto& [name, count] : tables) {
        SCOPED_TRACE(name);
        // Each table's count is checked under its own trace, so one mismatch does not hide the
        // others.
        EXPECT_EQ(columnsOf(conn(), QString::fromUtf8(name)).size(), count);
    }
}

// Spellings that differ between tables, and columns whose position the programs rely on.
TEST_P(SchemaTest, TrickyNamesAndPositions) {
    struct Case {
        const char* table;
        int position;  // -1: anywhere
        const char* column;
        bool present;
    };
    // Pairs such as 勘察人员 and 勘查人员 check that each table has the one spelling marked present and
    // lacks the other.
    const Case cases[] = {
        {"A_职工信息", 5, "勘察人员", true},     {"A_职工信息", -1, "勘查人员", false},
        {"F_报装申请", -1, "勘查人员", true},    {"F_报装申请", -1, "勘察人员", false},
        {"O_G暂停恢复", -1, "勘察人员", true},   {"O_G暂停恢复", -1, "勘察备注", true},
        {"R_C总表故障", -1, "勘查备注", true},   {"O_A排污营业", -1, "勘查人员", true},
        {"O_F故障营业", 0, "传票号", true},      {"H_用户信息修改", 0, "传票编号", true},
        {"O_G暂停恢复", 0, "传票编号", true},    {"Q_总表申请", 0, "传票编号", true},
        {"R_D总表排污", 0, "传票编号", true},    {"F_报装申请", 0, "传票号", true},
        {"H_用户信息修改", 2, "申请时间", true}, {"Q_总表申请", 1, "申请时间", true},
        {"O_B更名营业", 6, "联系地址", true},    {"H_用户信息修改", 6, "家庭住址", true},
        {"M_票据状态", 0, "票据编号", true},     {"M_票据状态", 1, "票据状态", true},
        {"M_票据状态", 3, "id", true},           {"T_开户费用", 0, "开户费用", true},
        {"C_材料设置", 2, "单价", true},         {"S_E未交用户", 2, "滞纳时间", true},
        {"U_用水查询", 10, "抄表水量", true},    {"U_用水查询", 19, "票据编号", true},
        {"T_票据图片", 4, "bzxh_x", true},       {"T_票据图片", 63, "zprq_y", true},
        {"T_票据图片", 64, "id", true},          {"J_抄表计划", 8, "id", true},
        {"N_总表示数", -1, "水表编号", true},    {"D_总表信息", 21, "抄表计划", true},
    };
    for (const Case& c : cases) {
        const QString column = QString::fromUtf8(c.column);
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const QStringList cols = columnsOf(conn(), QString::fromUtf8(c.table));
        EXPECT_EQ(cols.contains(column), c.present);
        // With a position of -1 only presence is checked; otherwise the column must sit at that
        // zero-based index. For example, T_票据图片 has 65 columns, so id is at 64, the last.
        // ASSERT_LT guards the index, and as an assertion it ends the whole test at the first
        // table that is shorter than expected.
        if (c.position >= 0) {
            ASSERT_LT(c.position, cols.size());
            EXPECT_EQ(cols[c.position], column);
        }
    }
}

TEST_P(SchemaTest, SeedRowsAndVersion) {
    // T_滞纳设置 must have exactly one seed row: a zero amount read at scale 6, today's date as
    // todayText() formats it, and the flag 0. The closing next() proves there is no second row.
    QSqlQuery late = sql(QStringLiteral("select 收取标准, 收取日期, 收取与否 from T_滞纳设置"));
    ASSERT_TRUE(late.next());
    EXPECT_TRUE(Decimal::fromVariant(late.value(0), 6).isZero());
    EXPECT_EQ(late.value(1).toString(), todayText());
    EXPECT_EQ(late.value(2).toInt(), 0);
    EXPECT_FALSE(late.next());
    // T_开户费用 likewise has one row, and its amount is zero at scale 2.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_开户费用")).toInt(), 1);
    EXPECT_TRUE(Decimal::fromVariant(scalar(QStringLiteral("select 开户费用 from T_开户费用")), 2).isZero());
    EXPECT_EQ(scalar(QStringLiteral("select version from schema_version")).toInt(), schema::currentVersion());
}

// Flags are compared bare (= 1, = 0) and quoted (= '1') by the programs; NULL is neither.
TEST_P(SchemaTest, FlagsMatchNumberAndQuotedText) {
    struct Flag {
        const char* table;
        const char* key;
        const char* flag;
    };
    const Flag flags[] = {{"A_职工信息", "职工工号", "抄表人员"},
                          {"D_总表信息", "总表名称", "是否核减"},
                          {"K_水表示数", "用户编号", "贴补核减"},
                          {"P_批量换表", "用户编号", "贴补核减"}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.table);
        const QString table = QString::fromUtf8(f.table), key = QString::fromUtf8(f.key), flag = QString::fromUtf8(f.flag);
        const QString insert = QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(table, key, flag);
        // Each table gets three rows, keyed on, off and null through its key column, with the flag
        // bound as 1, 0 and NULL.
        sql(insert, {QStringLiteral("on"), 1});
        sql(insert, {QStringLiteral("off"), 0});
        sql(insert, {QStringLiteral("null"), QVariant()});
        // Each condition must return the on row and nothing else, so a comparison that matched
        // every row or no row fails here.
        for (const char* cond : {"= 1", "= '1'"}) {
            QSqlQuery q = sql(QStringLiteral("select %1 from %2 where %3 %4").arg(key, table, flag, QLatin1String(cond)));
            QStringList keys;
            while (q.next()) keys << q.value(0).toString();
            EXPECT_EQ(keys, QStringList{QStringLiteral("on")}) << cond;
        }
        for (const char* cond : {"= 0", "= '0'"}) {
            QSqlQuery q = sql(QStringLiteral("select %1 from %2 where %3 %4").arg(key, table, flag, QLatin1String(cond)));
            QStringList keys;
            while (q.next()) keys << q.value(0).toString();
            EXPECT_EQ(keys, QStringList{QStringLiteral("off")}) << cond;
        }
    }
}

TEST_P(SchemaTest, MoneyRoundTripIsExact) {
    const char* const amounts[] = {"0.1", "0.2", "1234567.89", "0.07", "-0.03", "99999999.99", "0.005", "2.675"};
    Decimal expected;
    // The expected sum adds each amount rounded to cents the way Decimal rounds: 0.005 becomes
    // 0.01 and 2.675 becomes 2.68. Since 0.1+0.2+1234567.89+0.07−0.03+99999999.99 = 101234568.22,
    // the total is 101234570.91. A binary double holds 2.675 just below itself and would round it
    // to 2.67.
    for (const char* a : amounts) {
        const Decimal d = *Decimal::parse(QString::fromLatin1(a));
        expected += d.rounded(2);
        // The amount's own text is its key, so each row can be read back alone below; toVariant(2)
        // sends the cent-rounded value.
        sql(QStringLiteral("insert into E_预存日志 (用户编号, 预存金额) values (?, ?)"), {QString::fromLatin1(a), d.toVariant(2)});
    }
    for (const char* a : amounts) {
        SCOPED_TRACE(a);
        const QVariant v = scalar(QStringLiteral("select 预存金额 from E_预存日志 where 用户编号 = ?"), {QString::fromLatin1(a)});
        EXPECT_EQ(Decimal::fromVariant(v, 2), Decimal::parse(QString::fromLatin1(a))->rounded(2));
    }
    // The database's sum must give the same cents as the sum of the Decimals, compared as text at
    // two places.
    const Decimal sum = Decimal::fromVariant(scalar(QStringLiteral("select sum(预存金额) from E_预存日志")), 2);
    EXPECT_EQ(sum.toString(2), expected.toString(2));
    EXPECT_EQ(expected.toString(2), QStringLiteral("101234570.91"));

    // Many small amounts summed keep the cent.
    conn().runStep([](Step& step) {
        // A thousand rows of 0.01 are inserted in one step under the key x, apart from the earlier
        // rows, and must sum to exactly 10.00.
        for (int i = 0; i < 1000; ++i)
            step.exec(QStringLiteral("insert into E_预存日志 (用户编号, 预存金额) values (?, ?)"),
                      {QStringLiteral("x"), Decimal::parse(QStringLiteral("0.01"))->toVariant(2)});
    });
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select sum(预存金额) from E_预存日志 where 用户编号 = 'x'")), 2)
                  .toString(2),
              QStringLiteral("10.00"));
}

TEST_P(SchemaTest, PrepaidBalanceDefaultsToZero) {
    // Only 用户编号 is given, so 预存金额 comes from the column default, which must be a zero and not
    // NULL.
    sql(QStringLiteral("insert into E_预存水费 (用户编号) values (?)"), {QStringLiteral("100001")});
    const QVariant v = scalar(QStringLiteral("select 预存金额 from E_预存水费"));
    EXPECT_FALSE(v.isNull());
    EXPECT_TRUE(Decimal::fromVariant(v, 2).isZero());
}

// quorvel-admin init says what it made, and nothing of the server's: its idempotent statements' notices
// ("… does not exist, skipping") stay off the terminal.
TEST_P(SchemaTest, InitSaysOnlyItsOwnLines) {
    // Names derived from the fixture's give init databases of its own to create, apart from the
    // fixture's central and plant.
    const QString central = centralDb() + QStringLiteral("init");
    const QString plant = plantDb() + QStringLiteral("init");
    const ConnectionParams server = paramsFor(plant);
    QStringList args{QStringLiteral("init"), QStringLiteral("--plant-caption"), QStringLiteral("新厂"),
                     QStringLiteral("--plant-db"), plant};
    // PostgreSQL is reached by server and user, and SQLite by the data location taken from the
    // same params' server field.
    if (backend() == Backend::Postgres)
        args << QStringLiteral("--server") << server.server << QStringLiteral("--user") << server.user;
    else
        args << QStringLiteral("--data") << server.server;
    QProcess run;
    // The child process inherits the test's environment, and home, the central database and both
    // passwords are passed as variables rather than arguments.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_HOME"), home());
    env.insert(QStringLiteral("QUORVEL_CENTRAL_DB"), central);
    env.insert(QStringLiteral("QUORVEL_DB_PASSWORD"), server.password);
    env.insert(QStringLiteral("QUORVEL_ADMIN_PASSWORD"), QStringLiteral("secret-1"));
    run.setProcessEnvironment(env);
    run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-admin"), args);
    // The test waits at most 120000 ms, two minutes. Standard output and standard error are read
    // together, so a stray line on either stream breaks the exact comparison below.
    EXPECT_TRUE(run.waitForFinished(120000));
    const QString said = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    if (backend() == Backend::Postgres) {
        QString ignored;
        // On PostgreSQL the two databases init made are dropped as soon as the output is read,
        // with errors ignored.
        for (const QString& name : {plant, central}) admin::dropDatabase(paramsFor(name), &ignored);
    }
    EXPECT_EQ(run.exitCode(), 0);
    // The whole output must be exactly these three lines, with both database names filled in.
    EXPECT_EQ(said.toStdString(), QStringLiteral("已建立中心数据库 %1\n已建立水厂[新厂]，数据库 %2\n"
                                                 "登录：水厂 新厂，职工工号 0001，密码 (QUORVEL_ADMIN_PASSWORD)\n")
                                      .arg(central, plant)
                                      .toStdString());
}

// What generation copies into the varchar(16) columns of the per-plan tables holds 16 characters, Chinese
// ones included, whatever encoding the server's cluster was made with.
TEST_P(SchemaTest, SixteenChineseCharactersFitTheNameColumns) {
    const QString name = QStringLiteral("东西南北前后上下大小湖山河桥庄岗");
    // size() counts UTF-16 code units; the assertion makes sure the literal really has the sixteen
    // the columns must take.
    ASSERT_EQ(name.size(), 16);
    // On PostgreSQL, pg_database must report UTF8 as the encoding of the database this test runs
    // in.
    if (backend() == Backend::Postgres) {
        EXPECT_EQ(scalar(QStringLiteral("select pg_encoding_to_char(encoding) from pg_database where datname = "
                                        "current_database()"))
                      .toString(),
                  QStringLiteral("UTF8"));
    }
    const std::pair<const char*, const char*> columns[] = {
        {"H_用户信息", "户主姓名"}, {"D_总表信息", "总表名称"}, {"A_职工信息", "职工姓名"}, {"B_用水性质", "用水性质"}};
    for (const auto& [table, column] : columns) {
        SCOPED_TRACE(column);
        const QString t = QString::fromUtf8(table), c = QString::fromUtf8(column);
        // Each insert runs as its own step and must commit, and reading the value back must give
        // the full name, not a shortened one.
        ASSERT_TRUE(conn().runStep([&](Step& step) {
            step.exec(QStringLiteral("insert into %1 (%2) values (?)").arg(t, c), {name});
        }));
        EXPECT_EQ(scalar(QStringLiteral("select %1 from %2").arg(c, t)).toString(), name);
    }
}

// A database is dropped even while sessions of our own are still open on it.
TEST_P(SchemaTest, DropEndsOurOwnSessions) {
    const ConnectionParams params = paramsFor(createExtraPlant());
    Connection other;
    QString error;
    // other keeps a session open on the new plant while dropDatabase runs with the same params. It
    // is closed only after the drop, so the session was open throughout.
    ASSERT_TRUE(other.open(params, &error)) << error.toStdString();
    EXPECT_TRUE(admin::dropDatabase(params, &error)) << error.toStdString();
    other.close();
    // After the drop the database must no longer exist.
    EXPECT_FALSE(admin::databaseExists(params));
}

// The suite's tests of test_schema_upgrade.cpp and test_demo_plant.cpp run on each backend from here too.
QUORVEL_DB_TEST(SchemaTest);

}  // namespace
}  // namespace quorvel::test
