/*
 * Fixture for the reading tests. After DbTest::SetUp, it seeds the plant and previous readings
 * under plan 2009N10_2009N11. Its helpers add a second book of M1, generate kPlan for M1 and W1,
 * and read results back as text, two-place amounts, single columns or table presence. kTableA and
 * kTableB name the two tables that generating kPlan is checked against; bookReadings reads the
 * first. loser checks two outcomes of the same step.
 */
#pragma once
// A small plant for the reading tests: two use types with capacity fees, a first-level master meter M1
// and a well master meter W1 managed by 张三, and three customers (one meter suspended).
#include <QSqlQuery>
#include <QStringList>
#include <vector>

#include "db_fixture.h"
#include "plans.h"
#include "quorvel/decimal.h"

namespace quorvel::test {

// planInput builds kPlan from months 12 and 1, the pair that planName turns into this name for
// 2010.
inline const QString kPlan = QStringLiteral("2009N12_2010N1");
inline const QString kTableA = QStringLiteral("CB_2009N12_2010N1_A");
inline const QString kTableB = QStringLiteral("CB_2009N12_2010N1_B");

class ReadingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal failure in the base setup means there is no usable connection, so the seeding is
        // skipped instead of adding a failure for each insert.
        if (HasFatalFailure()) return;
        sql(QStringLiteral("insert into A_职工信息 (职工工号,职工姓名,联系电话,操作密码,总表维护,抄表人员) "
                           "values ('001','张三','13800000001','pw',1,1)"));
        sql(QStringLiteral("insert into A_职工信息 (职工工号,职工姓名,联系电话,操作密码,总表维护,抄表人员) "
                           "values ('002','李四','13900000002','pw',0,1)"));
        sql(QStringLiteral("insert into B_用水性质 (用水性质,水费单价,排污水费,水资源费) values "
                           "('A居民',2.5,0.8,0.2), ('B商业',4,1,0.3)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质,水表型号,容量水费) values "
                           "('A居民','LXS-15',3), ('B商业','LXS-20',5)"));
        sql(QStringLiteral("insert into D_总表信息 (水表编号,总表名称,总表别名,管理人员,总表性质,贴补水量,是否核减,抄表示数,抄表计划) "
                           "values ('Z001','M1','M1A','张三','一级总表',50,1,1000,'2009N10_2009N11'), "
                           "('Z002','W1','W1A','张三','水井总表',5,0,300,'2009N10_2009N11')"));
        sql(QStringLiteral("insert into E_水表信息 (水表编号,规格型号,水表状态,最大示数) values "
                           "('S001','LXS-15','在用',99999), ('S002','LXS-20','在用',99999), ('S003','LXS-15','暂停',99999), "
                           "('Z001','LXS-50','在用',99999)"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号,户主姓名) values ('100001','张一'), ('100002','张二'), "
                           "('100003','张叁')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号,水表编号,用水性质,最小需量,总表名称,所属账本,本组序号,收费方式,用户状态) "
                           "values ('100001','S001','A居民',5,'M1','1',1,'用水量*用水单价','正常'), "
                           "('100002','S002','B商业',0,'W1','1',1,'用水量*用水单价','正常'), "
                           "('100003','S003','A居民',0,'M1','1',2,'用水量*用水单价','暂停')"));
        // Previous readings under the plan both masters also name. 100001 owes 0.30 and has 10
        // subsidy units, while 100002 carries negative arrears of 0.20.
        sql(QStringLiteral("insert into K_水表示数 (用户编号,水表编号,水表示数,累积欠费,贴补水量,贴补核减,抄表时间,抄表计划) values "
                           "('100001','S001',120,0.30,10,1,'11','2009N10_2009N11'), "
                           "('100002','S002',50,-0.20,7,0,'11','2009N10_2009N11'), "
                           "('100003','S003',70,0,0,0,'11','2009N10_2009N11')"));
        // An update, not an insert: it changes every row already in T_滞纳设置, and sets nothing if
        // the table is empty.
        sql(QStringLiteral("update T_滞纳设置 set 收取日期 = '2010-03-01'"));
    }

    // Book 2 of M1: five customers 王一 … 王五 (100011 … 100015, meters B01 … B05, A居民) in that order, read
    // last at 100, 200, … 500.
    static QString bookCustomer(int row) { return QString::number(100010 + row); }
    // QStringList::value gives an empty string outside rows 1 to 5 instead of failing.
    static QString bookName(int row) { return QStringList{"王一", "王二", "王三", "王四", "王五"}.value(row - 1); }
    // Row i gets customer 100010+i, meter B0i, sequence number i in book 2 and a last reading of
    // 100*i; for example, row 3 is 100013, B03 and 300.
    void addBook() {
        for (int i = 1; i <= 5; ++i) {
            const QString customer = bookCustomer(i);
            const QString meter = QStringLiteral("B0%1").arg(i);
            sql(QStringLiteral("insert into H_用户信息 (用户编号,户主姓名) values (?, ?)"), {customer, bookName(i)});
            sql(QStringLiteral("insert into E_水表信息 (水表编号,规格型号,水表状态,最大示数) values (?, 'LXS-15', '在用', 99999)"),
                {meter});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号,水表编号,用水性质,最小需量,总表名称,所属账本,本组序号,收费方式,用户状态) "
                               "values (?, ?, 'A居民', 0, 'M1', '2', ?, '用水量*用水单价', '正常')"),
                {customer, meter, i});
            sql(QStringLiteral("insert into K_水表示数 (用户编号,水表编号,水表示数,累积欠费,贴补水量,贴补核减,抄表时间,抄表计划) "
                               "values (?, ?, ?, 0, 0, 0, '11', '2009N10_2009N11')"),
                {customer, meter, 100 * i});
        }
    }
    // The book's stored readings in its order, "-" for none: "110|-|-|-|510".
    QString bookReadings() {
        QStringList out;
        // Sorting by 本组序号 puts the pieces in book order, 王一 first. A null 本期示数 becomes "-".
        QSqlQuery q = sql(QStringLiteral("select 本期示数 from %1 where 所属账本 = '2' order by 本组序号").arg(kTableA));
        while (q.next()) out << (q.value(0).isNull() ? QStringLiteral("-") : QString::number(q.value(0).toLongLong()));
        return out.join(QLatin1Char('|'));
    }

    reading::GenerationInput planInput() const {
        reading::GenerationInput in;
        in.name = kPlan;
        in.date = QStringLiteral("2010-01-05");
        in.masters = {QStringLiteral("M1"), QStringLiteral("W1")};
        in.startMonth = QStringLiteral("12");
        in.endMonth = QStringLiteral("1");
        return in;
    }
    // ASSERT_TRUE in a void helper only returns from generate; a caller that must stop checks
    // HasFatalFailure itself.
    void generate() {
        const reading::Outcome out = reading::generatePlan(conn(), planInput());
        ASSERT_TRUE(out.written) << out.error.toStdString() << out.message.toStdString();
    }

    // Two desks ran one step: exactly one wrote; the other, returned, was refused without an error.
    static reading::Outcome loser(const std::vector<reading::Outcome>& outs) {
        // Only the first two outcomes are read. If both wrote, the expectation fails and outs[1]
        // is returned; if neither wrote, it is outs[0].
        EXPECT_EQ(int(outs[0].written) + int(outs[1].written), 1)
            << outs[0].error.toStdString() << outs[1].error.toStdString();
        const reading::Outcome& other = outs[0].written ? outs[1] : outs[0];
        EXPECT_TRUE(other.error.isEmpty()) << other.error.toStdString();
        return other;
    }

    QString text(const QString& statement, const QVariantList& params = {}) {
        return scalar(statement, params).toString();
    }
    // The scalar becomes a Decimal rounded to two places, so callers compare amounts such as 0.30
    // at that scale.
    Decimal amount(const QString& statement, const QVariantList& params = {}) {
        return Decimal::fromVariant(scalar(statement, params)).rounded(2);
    }
    // Names are compared without case, so a table listed in lower case still counts as present.
    bool tableExists(const QString& table) {
        QSqlQuery q = conn().exec(conn().dialect().listTablesSql());
        while (q.next())
            if (q.value(0).toString().compare(table, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    QStringList column(const QString& statement) {
        QStringList out;
        QSqlQuery q = sql(statement);
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};

}  // namespace quorvel::test
