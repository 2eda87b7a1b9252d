/*
 * Fills the fixture's plant with demo data through demo::fillDemoPlant and checks that the result
 * fits the schema and holds the counts and links the options ask for. A second fill of a plant
 * that already has customers must fail and add nothing. dump() flattens selected tables into
 * ordered lines. This lets plants filled from the same seed be compared as lists, and plants from
 * different seeds be told apart.
 */
#include <QSqlRecord>

#include "db_fixture.h"
#include "demo.h"
#include "schema.h"
#include "schema_fixture.h"

namespace quorvel::test {
namespace {

// The rows of the demo register that the same seed must reproduce (passwords are salted, so left out).
QStringList dump(Connection& c) {
    // Each select has an order by, so lines come out in the same order on any plant; the tables
    // read with select * are compared in every column.
    const char* const selects[] = {
        "select 用水性质, 水费单价, 排污水费, 水资源费 from B_用水性质 order by 用水性质",
        "select 用水性质, 水表型号, 容量水费 from I_容量水费 order by 用水性质, 水表型号",
        "select 职工工号, 职工姓名, 联系电话, 抄表人员 from A_职工信息 order by 职工工号",
        "select * from D_总表信息 order by 水表编号",
        "select * from H_用户信息 order by 用户编号",
        "select * from G_抄表信息 order by 用户编号",
        "select 水表编号, 规格型号, 初始日期, 生产厂家, 水表状态 from E_水表信息 order by 水表编号",
        "select * from K_水表示数 order by 用户编号",
        "select 传票号, 申请日期, 用户编号, 所属账本, 账本序号 from F_报装申请 order by 用户编号",
        "select 票据编号, 票据状态 from M_票据状态 order by 票据编号",
    };
    QStringList out;
    for (const char* s : selects) {
        QSqlQuery q = c.exec(QString::fromUtf8(s));
        while (q.next()) {
            QStringList row;
            // Values are joined with |, one line per row, and the lines of all tables go into one
            // list.
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

TEST_P(SchemaTest, DemoPlantIsPlausibleAndReproducible) {
    demo::DemoOptions options;
    // These checks expect the DemoOptions default of two first-level master meters for 300
    // customers.
    options.customers = 300;
    options.seed = 7;
    QString error;
    ASSERT_TRUE(demo::fillDemoPlant(conn(), options, &error)) << error.toStdString();
    expectSchema(conn(), schema::plantTables());

    EXPECT_EQ(scalar(QStringLiteral("select count(*) from H_用户信息")).toInt(), 300);
    // Each customer has one reading row with plan NEW and one connection application.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from K_水表示数 where 抄表计划 = 'NEW'")).toInt(), 300);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from F_报装申请")).toInt(), 300);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from D_总表信息")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from D_总表信息 where 总表性质 = '一级总表'")).toInt(), 2);
    // Every customer's meter is in use, under an existing master meter, and books have distinct positions.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from G_抄表信息 g join E_水表信息 e on e.水表编号 = g.水表编号 "
                                    "join D_总表信息 d on d.总表名称 = g.总表名称 where e.水表状态 = '在用' "
                                    "and g.用户状态 = '正常'"))
                  .toInt(),
              300);
    // 300 distinct triples of master meter, book and position for 300 customers means no two
    // customers share a position in a book.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from (select distinct 总表名称, 所属账本, 本组序号 from G_抄表信息) x"))
                  .toInt(),
              300);
    // Each master meter's 150 customers are spread evenly over the books "1" to "5" that reading entry offers.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from G_抄表信息 where 所属账本 not in ('1','2','3','4','5')")).toInt(),
              0);
    // Two master meters times five books gives the 10 pairs. With 150 customers per master meter,
    // each book holds 150/5 = 30, which the min and max of 30 confirm.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from (select distinct 总表名称, 所属账本 from G_抄表信息) x")).toInt(),
              10);
    QSqlQuery books = conn().exec(QStringLiteral("select min(n), max(n) from (select count(*) as n from G_抄表信息 "
                                                 "group by 总表名称, 所属账本) x"));
    ASSERT_TRUE(books.next());
    EXPECT_EQ(books.value(0).toInt(), 30);
    EXPECT_EQ(books.value(1).toInt(), 30);
    // The join on 用水性质 keeps all 300 rows, so every customer's use type exists in B_用水性质.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from G_抄表信息 g join B_用水性质 b on b.用水性质 = g.用水性质"))
                  .toInt(),
              300);
    // Capacity fees for every pair of use type and model.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from I_容量水费")).toInt(),
              scalar(QStringLiteral("select count(*) from B_用水性质")).toInt() *
                  scalar(QStringLiteral("select count(*) from E_水表型号")).toInt());
    // Managers are meter readers of the register.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from D_总表信息 d where not exists (select 1 from A_职工信息 a "
                                    "where a.职工姓名 = d.管理人员 and a.抄表人员 = 1)"))
                  .toInt(),
              0);
    // There is at least one unused bill number per customer.
    EXPECT_GE(scalar(QStringLiteral("select count(*) from M_票据状态 where 票据状态 = '未用'")).toInt(), 300);

    // A plant that holds customers is refused, and nothing is added.
    EXPECT_FALSE(demo::fillDemoPlant(conn(), options, &error));
    // The refused fill leaves the count at 300.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from H_用户信息")).toInt(), 300);

    // The same seed gives the same register; another seed another one.
    const QStringList first = dump(conn());
    // Each seed fills a newly created plant: seed 7 must reproduce the first dump line for line,
    // and seed 8 must give a different one.
    for (quint32 seed : {7u, 8u}) {
        Connection other;
        ASSERT_TRUE(other.open(paramsFor(createExtraPlant()), &error)) << error.toStdString();
        options.seed = seed;
        ASSERT_TRUE(demo::fillDemoPlant(other, options, &error)) << error.toStdString();
        if (seed == 7u) EXPECT_EQ(dump(other), first);
        else EXPECT_NE(dump(other), first);
        other.close();
    }
}

// With 12 master meters and 50 customers, all twelve get distinct names, exactly one has 总表性质 =
// 水井总表, and each customer gets one G_抄表信息 row.
TEST_P(SchemaTest, DemoHonoursMasterMeterCount) {
    demo::DemoOptions options;
    options.customers = 50;
    options.masterMeters = 12;
    QString error;
    ASSERT_TRUE(demo::fillDemoPlant(conn(), options, &error)) << error.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from D_总表信息")).toInt(), 12);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from D_总表信息 where 总表性质 = '水井总表'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct 总表名称) from D_总表信息")).toInt(), 12);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from G_抄表信息")).toInt(), 50);
}

}  // namespace
}  // namespace quorvel::test
