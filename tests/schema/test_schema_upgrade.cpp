#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <algorithm>
#include <tuple>

#include "db_fixture.h"
#include "paged_rows.h"
#include "plan_tables.h"
#include "provision.h"
#include "quorvel/decimal.h"
#include "schema.h"
#include "schema_fixture.h"

namespace quorvel::test {
namespace {

TEST_P(SchemaTest, UpgradeOfCurrentDatabaseChangesNothing) {
    sql(QStringLiteral("insert into U_用水查询 (用户编号) values (?)"), {QStringLiteral("100001")});
    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from U_用水查询")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from schema_version")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select version from schema_version")).toInt(), schema::currentVersion());

    auto central = openCentral();
    central->exec(QStringLiteral("insert into sysfilename (sjk_Caption, sjk_Name) values (?, ?)"),
                  {QStringLiteral("一厂"), QStringLiteral("p1")});
    ASSERT_TRUE(schema::upgrade(*central, &error)) << error.toStdString();
    EXPECT_EQ(central->scalar(QStringLiteral("select count(*) from sysfilename")).toInt(), 1);
    EXPECT_EQ(central->scalar(QStringLiteral("select version from schema_version")).toInt(), schema::currentVersion());
}

TEST_P(SchemaTest, UpgradeOfOlderDatabaseAppliesMigrations) {
    struct Case {
        const char* label;
        const char* prepare;
    };
    // An older version row, and a database brought over with no version table at all.
    const Case cases[] = {{"older version", "update schema_version set version = 0"},
                          {"no version table", "drop table schema_version"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sql(QStringLiteral("drop table U_用水查询"));
        sql(QString::fromUtf8(c.prepare));
        QString error;
        ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select version from schema_version")).toInt(), schema::currentVersion());
        expectSchema(conn(), schema::plantTables());
        // The one-row settings stay one row.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_滞纳设置")).toInt(), 1);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_开户费用")).toInt(), 1);
    }
}

// A plant from before the unpaid list named the meter: the list gains the column and keeps its rows (they
// name none), and the carried rows are indexed by customer and meter.
TEST_P(SchemaTest, UpgradeNamesTheMeterOfUnpaidBills) {
    sql(QStringLiteral("drop table S_E未交用户"));
    sql(QStringLiteral("create table S_E未交用户 (用户编号 varchar(16), 未交计划 varchar(16), 滞纳时间 varchar(20))"));
    sql(QStringLiteral("create index ix_se_no on S_E未交用户 (用户编号)"));
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间) values ('100001', '2010N3_2010N4', '2010-05-01')"));
    sql(QStringLiteral("drop index ix_k_no_meter"));
    sql(QStringLiteral("create index ix_k_no on K_水表示数 (用户编号)"));
    sql(QStringLiteral("update schema_version set version = 3"));
    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select version from schema_version")).toInt(), schema::currentVersion());
    expectSchema(conn(), schema::plantTables());
    QSqlQuery row = sql(QStringLiteral("select 用户编号, 未交计划, 滞纳时间, 水表编号 from S_E未交用户"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("2010N3_2010N4"));
    EXPECT_TRUE(row.value(3).isNull());
    EXPECT_FALSE(indexesOf(conn()).contains(QStringLiteral("ix_k_no")));
}

// A plant from before the relocation and suspension surveys kept the reading they priced from: both order
// tables gain the column, and the orders surveyed before keep none.
TEST_P(SchemaTest, UpgradeGivesSurveyOrdersTheReadingTheyPricedFrom) {
    for (const char* table : {"O_D移表营业", "O_E暂停营业"}) {
        sql(QStringLiteral("alter table %1 drop column 上期示数").arg(QString::fromUtf8(table)));
        sql(QStringLiteral("insert into %1 (传票号, 水表示数) values ('KE-100001-2', 130)").arg(QString::fromUtf8(table)));
    }
    sql(QStringLiteral("update schema_version set version = 10"));
    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    for (const char* table : {"O_D移表营业", "O_E暂停营业"})
        EXPECT_EQ(selectRows(conn(), QStringLiteral("select 水表示数, coalesce(上期示数, -1) from %1").arg(QString::fromUtf8(table))),
                  (QList<QStringList>{{"130", "-1"}}))
            << table;
}

// Plans made before generation indexed the customer table by meter: an open plan's table gains the index, a
// submitted plan's is not looked in, and an open plan whose tables are gone is passed over.
TEST_P(SchemaTest, UpgradeIndexesTheOpenPlansByMeter) {
    const QString open = QStringLiteral("2010N3_2010N4"), submitted = QStringLiteral("2010N1_2010N2");
    for (const auto& [plan, state] : {std::pair{open, "录入示数"}, {submitted, "完成"}, {QStringLiteral("2009N1_2009N2"), ""}})
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 计划状态) values (?, ?)"), {plan, QString::fromUtf8(state)});
    const auto meterIndex = [](const QString& plan) {
        return QStringLiteral("ix_") + reading::customerTable(plan).toLower() + QStringLiteral("_meter");
    };
    for (const QString& plan : {open, submitted}) {
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) { reading::createPlanTables(step, conn().dialect(), plan, {QStringLiteral("居民")}); }, &error))
            << error.toStdString();
        sql(QStringLiteral("drop index if exists ") + meterIndex(plan));
    }
    sql(QStringLiteral("update schema_version set version = 14"));
    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    const QStringList indexes = indexesOf(conn());
    EXPECT_TRUE(indexes.contains(meterIndex(open)));
    EXPECT_FALSE(indexes.contains(meterIndex(submitted)));
}

// A batch meter change left pending before the batch kept the old meters: its rows take their customers'
// open meters of the batch's master meter, a customer's rows one meter each; the rows of an applied batch
// keep none.
TEST_P(SchemaTest, UpgradeGivesPendingMeterChangesTheirMeters) {
    sql(QStringLiteral("drop table P_批量换表"));
    sql(QStringLiteral("create table P_批量换表 (用户编号 varchar(16), 户主姓名 varchar(16), 所属总表 varchar(16), "
                       "换表状态 varchar(16), 新表编号 varchar(16), 新表示数 bigint, 老表示数 bigint, 贴补核减 integer, %1)")
            .arg(conn().dialect().autoIdColumn()));
    // Customer 1's meter A0 is on another master meter, A9 is closed: the batch of M1 was not filled from them.
    for (const auto& [customer, meter, master] : {std::tuple{"1", "A2", "M1"}, {"1", "A1", "M1"}, {"2", "B1", "M1"},
                                                  {"1", "A0", "M2"}, {"1", "A9", "M1"}})
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称, 用户状态) values (?, ?, ?, ?)"),
            {QString::fromUtf8(customer), QString::fromUtf8(meter), QString::fromUtf8(master),
             QString::fromUtf8(meter) == QStringLiteral("A9") ? QStringLiteral("销户") : QStringLiteral("正常")});
    for (const auto& [customer, state] : {std::pair{"1", "已入库"}, {"1", "待换表"}, {"2", "待换表"}, {"1", "待换表"}})
        sql(QStringLiteral("insert into P_批量换表 (用户编号, 所属总表, 换表状态) values (?, 'M1', ?)"),
            {QString::fromUtf8(customer), QString::fromUtf8(state)});
    sql(QStringLiteral("update schema_version set version = 5"));
    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 用户编号, 换表状态, coalesce(水表编号, '-') from P_批量换表 order by id")),
              (QList<QStringList>{{"1", "已入库", "-"}, {"1", "待换表", "A1"}, {"2", "待换表", "B1"}, {"1", "待换表", "A2"}}));
}

// New connections archived before the archive handed the advance on, on a plant not yet upgraded and on one
// the first move left as it was: an archived order's advance, kept under its work-order number, is added to
// its customer's balance and that row goes, even where a later business gave the order another 传票号; an
// order not yet archived keeps its row, and every other balance stays as it was.
TEST_P(SchemaTest, UpgradeHandsArchivedAdvancesToTheirCustomers) {
    for (const int version : {8, 10}) {
        SCOPED_TRACE(version);
        const auto plant = openExtraPlant(version);
        // 100001 and 100004 had a business after their connections; 100004's second connection is paid, not archived.
        for (const auto& [order, customer, state] : {std::tuple{"KE-100001-3", "100001", "6"}, {"KE-100002-1", "100002", "6"},
                                                     {"KE-100003-1", "100003", "4"}, {"KE-100004-2", "100004", "6"},
                                                     {"KE-100004-5", "100004", "4"}})
            plant->exec(QStringLiteral("insert into F_报装申请 (传票号, 用户编号, 传票状态) values (?, ?, ?)"),
                        {QString::fromUtf8(order), QString::fromUtf8(customer), QString::fromUtf8(state)});
        for (const auto& [owner, amount] : {std::pair{"KE-100001-1", "65"}, {"100001", ""}, {"KE-100002-1", "20.5"},
                                            {"100002", "10"}, {"KE-100003-1", "40"}, {"100009", "7"},
                                            {"KE-100004-1", "12"}, {"KE-100004-5", "30"}})
            plant->exec(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额, 预存日期, 经办人员) values (?, ?, '2010-05-02', '王五')"),
                        {QString::fromUtf8(owner), *amount ? QVariant(QString::fromUtf8(amount)) : QVariant()});
        const auto upgraded = [&] {
            QString error;
            EXPECT_TRUE(schema::upgrade(*plant, &error)) << error.toStdString();
            QList<QStringList> rows;
            QSqlQuery q = plant->exec(QStringLiteral("select 用户编号, 预存金额, 预存日期, 经办人员 from E_预存水费 order by 用户编号"));
            while (q.next())
                rows << QStringList{q.value(0).toString(), Decimal::fromVariant(q.value(1), 2).toString(2),
                                    q.value(2).toString(), q.value(3).toString()};
            return rows;
        };
        const QList<QStringList> expected{{"100001", "65.00", "2010-05-02", "王五"},
                                          {"100002", "30.50", "2010-05-02", "王五"},
                                          {"100004", "12.00", "2010-05-02", "王五"},
                                          {"100009", "7.00", "2010-05-02", "王五"},
                                          {"KE-100003-1", "40.00", "2010-05-02", "王五"},
                                          {"KE-100004-5", "30.00", "2010-05-02", "王五"}};
        EXPECT_EQ(upgraded(), expected);
        // Run again, they find nothing left to move.
        plant->exec(QStringLiteral("update schema_version set version = 8"));
        EXPECT_EQ(upgraded(), expected);
    }
}

// Meters entered in basic data before got 最大示数 99999 whatever their digits. On a plant not yet upgraded
// each takes a run of 9s as long as its 示数位数, but never one below a reading the meter holds (carried, a
// master meter's, or in a plan not yet submitted): that meter keeps 99999. On a plant the first lowering
// left below such a reading, the meter gets its 99999 back. Every other top reading stays as it was.
TEST_P(SchemaTest, UpgradeGivesMetersTheTopReadingOfTheirDigits) {
    struct Meter {
        const char* meter;
        QVariant digits;
        int before;   // on a plant not yet upgraded
        int lowered;  // as the first lowering left it
        int after;
    };
    const Meter meters[] = {
        {"A6", 6, 99999, 999999, 999999}, {"A4", 4, 99999, 9999, 9999},   {"A5", 5, 99999, 99999, 99999},
        {"B6", 6, 888888, 888888, 888888}, {"C0", 0, 99999, 99999, 99999}, {"N", QVariant(), 99999, 99999, 99999},
        {"R3", 3, 888, 888, 888},         {"K4", 4, 99999, 9999, 99999},   {"L4", 4, 99999, 9999, 9999},
        {"P4", 4, 99999, 9999, 99999},    {"S4", 4, 99999, 9999, 99999},   {"M4", 4, 99999, 9999, 99999},
        {"Q4", 4, 99999, 9999, 99999},
    };
    const QString plan = QStringLiteral("2010N3_2010N4");
    for (const int version : {9, 10}) {
        SCOPED_TRACE(version);
        const auto plant = openExtraPlant(version);
        for (const Meter& m : meters)
            plant->exec(QStringLiteral("insert into E_水表信息 (水表编号, 示数位数, 最大示数) values (?, ?, ?)"),
                        {QString::fromUtf8(m.meter), m.digits, version == 9 ? m.before : m.lowered});
        // Carried: K4 above its run, L4 below it, and S4 through its customer's row under an older meter. R3's
        // top is not the run of its digits.
        for (const auto& [customer, meter, reading] : {std::tuple{"100", "K4", 12345}, {"101", "L4", 9000},
                                                       {"102", "S4", 23456}, {"103", "P4", 9000}, {"104", "R3", 1000}})
            plant->exec(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values (?, ?, ?)"),
                        {QString::fromUtf8(customer), QString::fromUtf8(meter) == QStringLiteral("S4") ? QStringLiteral("S0")
                                                                                                  : QString::fromUtf8(meter),
                         reading});
        plant->exec(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values ('102', 'S4')"));
        // Master meters: M4's last reading, Q4's in the open plan.
        plant->exec(QStringLiteral("insert into D_总表信息 (水表编号, 总表名称, 抄表示数) values ('M4', 'ZM', 20000), ('Q4', 'ZQ', 5000)"));
        plant->exec(QStringLiteral("insert into J_抄表计划 (计划名称, 计划状态) values (?, '录入示数')"), {plan});
        QString error;
        ASSERT_TRUE(plant->runStep(
            [&](Step& step) { reading::createPlanTables(step, plant->dialect(), plan, {QStringLiteral("居民")}); }, &error))
            << error.toStdString();
        plant->exec(QStringLiteral("insert into %1 (用户编号, 水表编号, 上期示数, 本期示数) values ('103', 'P4', 9000, 10500)")
                        .arg(reading::customerTable(plan)));
        plant->exec(QStringLiteral("insert into %1 (水表编号, 总表名称, 上期示数, 本期示数) values ('Q4', 'ZQ', 5000, 30000)")
                        .arg(reading::masterTable(plan)));
        ASSERT_TRUE(schema::upgrade(*plant, &error)) << error.toStdString();
        EXPECT_EQ(schema::recordedVersion(*plant), schema::currentVersion());
        QList<QStringList> expected;
        for (const Meter& m : meters) expected << QStringList{QString::fromUtf8(m.meter), QString::number(m.after)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(selectRows(*plant, QStringLiteral("select 水表编号, cast(最大示数 as varchar(20)) from E_水表信息 order by 水表编号")),
                  expected);
    }
}

// A table filled outside the system may bring a primary key of its own: it keeps it, and the id added
// beside it numbers the rows and stays unique.
TEST_P(SchemaTest, UpgradeKeepsAKeyATableBrought) {
    sql(QStringLiteral("drop table L_水费结算"));
    sql(QStringLiteral("create table L_水费结算 (总表名称 varchar(16) primary key)"));
    sql(QStringLiteral("insert into L_水费结算 (总表名称) values ('M1'), ('M2')"));
    sql(QStringLiteral("update schema_version set version = 4"));
    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 总表名称 from L_水费结算 order by id")), (QList<QStringList>{{"M1"}, {"M2"}}));
    sql(QStringLiteral("insert into L_水费结算 (总表名称) values ('M3')"));
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct id) from L_水费结算")).toInt(), 3);
    QSqlQuery twice(conn().database());
    EXPECT_FALSE(twice.exec(QStringLiteral("insert into L_水费结算 (总表名称) values ('M1')")));
}

// A plant from before the tables got their surrogate id: the registers, the work table, the two tables
// filled outside the system (one with columns of its own) and a plan's customer table, with rows deleted
// in between. The upgrade numbers every row in its old order, keeps every value and index, and the id is
// one that neither a vacuum nor an update moves.
TEST_P(SchemaTest, UpgradeGivesOldTablesAnIdAndKeepsTheirRows) {
    const QString plan = QStringLiteral("2010N3_2010N4");
    const QString planTable = QStringLiteral("CB_") + plan + QStringLiteral("_A");
    const auto defOf = [](const QString& name) {
        for (const schema::TableDef& t : schema::plantTables())
            if (t.name == name) return t;
        return schema::TableDef{};
    };
    struct Old {
        QString table;
        QString values;  // the columns filled and compared
    };
    const QList<Old> tables = {
        {QStringLiteral("H_用户信息"), QStringLiteral("用户编号, 户主姓名, 联系电话")},
        {QStringLiteral("G_抄表信息"), QStringLiteral("用户编号, 水表编号, 本组序号")},
        {QStringLiteral("G_本组序号修改"), QStringLiteral("用户编号, 户主姓名, 收费方式")},
        {QStringLiteral("L_水费结算"), QStringLiteral("总表名称")},
        {QStringLiteral("S_A经营报表"), QStringLiteral("总表名称, 实收金额")},
        {planTable, QStringLiteral("用户编号, 所属总表, 本组序号")},
    };
    for (const Old& old : tables) {
        sql(QStringLiteral("drop table if exists ") + old.table);
        schema::TableDef def = defOf(old.table);
        if (old.table == planTable) {
            def = {planTable,
                   {{QStringLiteral("用户编号"), QStringLiteral("varchar(16)")},
                    {QStringLiteral("所属总表"), QStringLiteral("varchar(16)")},
                    {QStringLiteral("本组序号"), QStringLiteral("integer")}},
                   false,
                   {{QStringLiteral("ix_cb_old_master"), {QStringLiteral("所属总表"), QStringLiteral("本组序号")}}}};
        } else if (old.table == QStringLiteral("S_A经营报表")) {
            def.columns << schema::ColumnDef{QStringLiteral("实收金额"), QStringLiteral("numeric(19,2) default 0")}
                        << schema::ColumnDef{QStringLiteral("备注"), QStringLiteral("varchar(20) not null default '无'")};
            def.indexes << schema::IndexDef{QStringLiteral("ix_sa_old_name"), {QStringLiteral("总表名称")}};
        }
        def.surrogateId = false;
        sql(schema::createTableSql(def, conn().dialect()));
        for (const QString& ix : schema::createIndexSql(def)) sql(ix);
        const int columns = int(old.values.count(QLatin1Char(',')) + 1);
        for (int i = 0; i < 9; ++i) {
            // Repeated and NULL values; the rows are told apart only by where they are.
            QVariantList row{i % 4 == 3 ? QVariant() : QVariant(QStringLiteral("1000%1").arg(i % 3))};
            if (columns > 1) row << QString::number(i % 2);
            if (columns > 2) row << (i % 5 == 0 ? QVariant() : QVariant(i % 3));
            sql(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(old.table, old.values, QStringList(columns, QStringLiteral("?")).join(QLatin1Char(','))),
                row);
        }
        sql(QStringLiteral("delete from %1 where %2 = '10001'").arg(old.table, old.values.section(QLatin1Char(','), 0, 0)));
    }
    // The plan's tables are listed by its name; a plan whose tables are gone and a name that cannot name a
    // table are passed over.
    for (const QString& name : {plan, QStringLiteral("2009N1_2009N2"), QStringLiteral("x;drop")})
        sql(QStringLiteral("insert into J_抄表计划 (计划名称) values (?)"), {name});

    // Rows in their old order (the engine's), with every value.
    QHash<QString, QList<QStringList>> before;
    const QString oldOrder = backend() == Backend::Sqlite ? QStringLiteral("rowid") : QStringLiteral("ctid");
    for (const Old& old : tables)
        before[old.table] = selectRows(conn(), QStringLiteral("select %1 from %2 order by %3").arg(old.values, old.table, oldOrder));
    sql(QStringLiteral("update schema_version set version = 3"));

    QString error;
    ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select version from schema_version")).toInt(), schema::currentVersion());
    const QStringList indexes = indexesOf(conn());
    for (const QString& ix : {QStringLiteral("ix_h_no"), QStringLiteral("ix_h_name"), QStringLiteral("ix_g_order"),
                              QStringLiteral("ix_gx_no"), QStringLiteral("ix_sa_old_name"), QStringLiteral("ix_cb_old_master")})
        EXPECT_TRUE(indexes.contains(ix)) << ix.toStdString();
    EXPECT_EQ(columnsOf(conn(), QStringLiteral("S_A经营报表")),
              (QStringList{QStringLiteral("总表名称"), QStringLiteral("实收金额"), QStringLiteral("备注"), QStringLiteral("id")}));

    Connection other;
    ASSERT_TRUE(other.open(paramsFor(plantDb()), &error)) << error.toStdString();
    for (const Old& old : tables) {
        SCOPED_TRACE(old.table.toStdString());
        const QString byId = QStringLiteral("select %1 from %2 order by id").arg(old.values, old.table);
        EXPECT_EQ(selectRows(conn(), byId), before[old.table]);
        EXPECT_EQ(scalar(QStringLiteral("select count(distinct id) from %1").arg(old.table)).toInt(), 7);
        // A plan's customer table gains a later column after its id.
        const QStringList columns = columnsOf(conn(), old.table);
        EXPECT_EQ(old.table.startsWith(QStringLiteral("CB_")) ? columns.value(columns.size() - 2) : columns.last(),
                  QStringLiteral("id"));
        // New rows are numbered on, and the ids stay with their rows through updates and a vacuum.
        const QString first = old.values.section(QLatin1Char(','), 0, 0);
        sql(QStringLiteral("insert into %1 (%2) values ('新')").arg(old.table, first));
        const QString withIds = QStringLiteral("select id, %1 from %2 order by id").arg(old.values, old.table);
        const QList<QStringList> numbered = selectRows(conn(), withIds);
        ASSERT_EQ(numbered.size(), 8);
        EXPECT_EQ(numbered.last()[1], QStringLiteral("新"));
        EXPECT_GT(numbered.last()[0].toLongLong(), numbered[6][0].toLongLong());
        sql(QStringLiteral("delete from %1 where id = ?").arg(old.table), {numbered[0][0]});
        sql(QStringLiteral("update %1 set %2 = %2").arg(old.table, first));
        other.exec(QStringLiteral("vacuum"));
        EXPECT_EQ(selectRows(conn(), withIds), numbered.mid(1));
        if (old.table == QStringLiteral("S_A经营报表"))  // its own column keeps its default
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_A经营报表 where 备注 = '无'")).toInt(), 7);
        if (backend() == Backend::Sqlite)
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where id = rowid").arg(old.table)).toInt(), 7);
    }
}

// A plant at each version an older program left, one without any record, the current one and one a newer
// program made. A login is refused on every other version, in words that name the database and say what to
// do; the upgrade brings an older one to this version with every table and refuses a newer one.
TEST_P(SchemaTest, OtherVersionsAreRefusedAndOlderOnesUpgraded) {
    const int current = schema::currentVersion();
    for (int version = 0; version <= current + 1; ++version) {
        SCOPED_TRACE(version);
        const bool newer = version > current;
        const QString name = createExtraPlant(version);
        Connection plant;
        QString error;
        ASSERT_TRUE(plant.open(paramsFor(name), &error)) << error.toStdString();
        EXPECT_EQ(schema::recordedVersion(plant), version);
        const QString refusal = schema::versionRefusal(plant);
        if (version == current) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        const QString program = QStringLiteral("本程序（第%1版）").arg(current);
        const QString found = version == 0 ? QStringLiteral("没有版本记录") : QStringLiteral("是第%1版").arg(version);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("数据库[%1]").arg(name) + found)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(program)) << refusal.toStdString();
        if (newer) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("比数据库旧"))) << refusal.toStdString();
            EXPECT_FALSE(refusal.contains(QStringLiteral("upgrade"))) << refusal.toStdString();
            EXPECT_FALSE(schema::upgrade(plant, &error));
            EXPECT_TRUE(error.contains(QStringLiteral("比数据库旧"))) << error.toStdString();
            EXPECT_EQ(schema::recordedVersion(plant), version);
            continue;
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("quorvel-admin upgrade"))) << refusal.toStdString();
        ASSERT_TRUE(schema::upgrade(plant, &error)) << error.toStdString();
        EXPECT_EQ(schema::recordedVersion(plant), current);
        EXPECT_TRUE(schema::versionRefusal(plant).isEmpty());
        expectSchema(plant, schema::plantTables());
    }
}

// run.sh's own upgrade line, run on this test's home: an embedded catalogue and a plant that an older version
// made are brought to this version, each named once; the next start finds everything current and says nothing.
// A home whose settings name a server is left alone.
TEST_P(SchemaTest, RunShUpgradesTheEmbeddedDatabasesOfItsHome) {
    QFile script(QStringLiteral(QUORVEL_SOURCE_DIR "/run.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString line;
    for (const QString& l : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("quorvel-admin\" upgrade"))) line = l;
    ASSERT_FALSE(line.isEmpty());

    const QString old = createExtraPlant(3);
    QString error;
    ASSERT_TRUE(admin::addPlantToCatalogue(paramsFor(centralDb()), QStringLiteral("旧厂"), old, &error)) << error.toStdString();
    openCentral()->exec(QStringLiteral("update schema_version set version = 3"));
    const auto versions = [&] {
        Connection plant;
        EXPECT_TRUE(plant.open(paramsFor(old)));
        return std::pair{schema::recordedVersion(*openCentral()), schema::recordedVersion(plant)};
    };
    const auto start = [&] {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("bin"), QCoreApplication::applicationDirPath());
        env.insert(QStringLiteral("QUORVEL_HOME"), home());
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("bash"), {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), line});
        EXPECT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0);
        return QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    };

    const int current = schema::currentVersion();
    const QString said = start();
    if (backend() == Backend::Postgres) {
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        EXPECT_EQ(versions(), std::pair(3, 3));
        return;
    }
    const QString upgraded = QStringLiteral(": 已从第 3 版升级到第 %1 版\n").arg(current);
    EXPECT_EQ(said, centralDb() + upgraded + old + upgraded);
    EXPECT_EQ(versions(), std::pair(current, current));
    const QString again = start();
    EXPECT_TRUE(again.isEmpty()) << again.toStdString();
}

}  // namespace
}  // namespace quorvel::test
