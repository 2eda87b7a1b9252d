// Water-use types: adding with its checks, renaming carried into customers and capacity fees in one step.
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "datb_fixture.h"
#include "quorvel/decimal.h"
#include "use_types.h"

namespace quorvel::test {
namespace {

// Seeds two water-use types, 居民 and 工业, three reading records (two on 居民, one on 工业) and one
// LXS-20 capacity fee for each type. The rename and delete counts in the tests come from these
// rows.
class DatbUseTypes : public DatbTest {
protected:
    void SetUp() override {
        DatbTest::SetUp();
        if (HasFatalFailure()) return;
        sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('居民',2.50,0.8,0.2),"
                           "('工业',3.10,1.0,0.3)"));
        sql(QStringLiteral("insert into G_抄表信息(用户编号,用水性质) values('100001','居民'),('100002','居民'),"
                           "('100003','工业')"));
        sql(QStringLiteral("insert into I_容量水费(用水性质,水表型号,容量水费) values('居民','LXS-20',5),"
                           "('工业','LXS-20',9)"));
    }
    // The table name is formatted into the query text and the type is bound as a parameter.
    int typed(const QString& table, const QString& type) {
        return count(QStringLiteral("select count(*) from %1 where 用水性质 = ?").arg(table), {type});
    }
    // Opens the modify dialog on 居民 and fills it.
    void renameInWindow(TFRM_DATB& w, const QString& resourceFee) {
        // An ASSERT here returns only from this helper and the calling test goes on, so each
        // caller checks the messages and tables itself.
        w.bsSkinButton10->click();
        ASSERT_TRUE(selectRow(w.sDBGridG, QStringLiteral("用水性质"), QStringLiteral("居民")));
        w.sButG2->click();
        // sEditGB1 shows the old name and sEditGB2 the new one; both start at the selected type.
        EXPECT_EQ(w.sEditGB1->text(), QStringLiteral("居民"));
        EXPECT_EQ(w.sEditGB2->text(), QStringLiteral("居民"));
        w.sEditGB2->setText(QStringLiteral("居民生活"));
        w.sEditGB4->setText(QStringLiteral("2.80"));
        w.sEditGB5->setText(resourceFee);
        w.sButGB2->click();
    }
};

// The rename reaches the register and the capacity fees: the two 居民 readings and the one 居民 fee
// take the new name, and the 工业 rows keep theirs.
TEST_P(DatbUseTypes, RenameCarriesTheNameIntoCustomersAndCapacityFeesOnly) {
    auto w = openWindow();
    renameInWindow(*w, QStringLiteral("0.25"));
    // On failure the message texts are printed joined by bars.
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    for (const QString& table : {QStringLiteral("G_抄表信息"), QStringLiteral("I_容量水费"), QStringLiteral("B_用水性质")})
        EXPECT_EQ(typed(table, QStringLiteral("居民")), 0) << table.toStdString();
    EXPECT_EQ(typed(QStringLiteral("G_抄表信息"), QStringLiteral("居民生活")), 2);
    EXPECT_EQ(typed(QStringLiteral("I_容量水费"), QStringLiteral("居民生活")), 1);
    EXPECT_EQ(typed(QStringLiteral("G_抄表信息"), QStringLiteral("工业")), 1);
    EXPECT_EQ(typed(QStringLiteral("I_容量水费"), QStringLiteral("工业")), 1);
    EXPECT_EQ(Decimal::fromVariant(
                  scalar(QStringLiteral("select 水费单价 from B_用水性质 where 用水性质 = '居民生活'")), 2),
              Decimal::parse(QStringLiteral("2.80")).value());
    // A rename that goes through closes the modify dialog.
    EXPECT_FALSE(w->sPanFrmGB->isVisibleTo(w.get()));
}

// A rename onto a name another type holds is refused in the dialog as in the grid: no table changes.
TEST_P(DatbUseTypes, RenameOntoAnotherTypesNameIsRefused) {
    // Renaming 工业 to 居民 is refused and the dialog stays open for another name.
    auto w = openWindow();
    w->bsSkinButton10->click();
    ASSERT_TRUE(selectRow(w->sDBGridG, QStringLiteral("用水性质"), QStringLiteral("工业")));
    w->sButG2->click();
    w->sEditGB2->setText(QStringLiteral("居民"));
    w->sButGB2->click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("该用水性质已经设置,请重新设置!"));
    EXPECT_TRUE(w->sPanFrmGB->isVisibleTo(w.get()));
    // Each entry gives table, type and expected row count; all six equal the seeded counts, so no
    // table took part of the rename.
    for (const auto& [table, type, rows] : {std::tuple{"B_用水性质", "居民", 1}, {"B_用水性质", "工业", 1},
                                            {"G_抄表信息", "居民", 2}, {"G_抄表信息", "工业", 1},
                                            {"I_容量水费", "居民", 1}, {"I_容量水费", "工业", 1}})
        EXPECT_EQ(typed(QString::fromUtf8(table), QString::fromUtf8(type)), rows) << table << type;
}

// A price with too many places is refused, not rounded. Read back, 2.81, 0.1235 and 0.0001 come
// out exactly as typed, so the second and third fees keep four places.
TEST_P(DatbUseTypes, PricesAreStoredExactlyToTheColumnsPlacesOnEveryBackend) {
    auto w = openWindow();
    w->bsSkinButton10->click();
    w->sButG1->click();
    w->sEditGA1->setText(QStringLiteral("商业"));
    w->sEditGA2->setText(QStringLiteral("2.805"));
    w->sEditGA3->setText(QStringLiteral("0.1235"));
    w->sEditGA4->setText(QStringLiteral("0.0001"));
    w->sButGA2->click();
    // A price with more places than its column holds is refused, not rounded.
    ASSERT_EQ(messages().texts().size(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("用水单价最多只能有2位小数！"));
    EXPECT_EQ(typed(QStringLiteral("B_用水性质"), QStringLiteral("商业")), 0);
    messages().clear();
    w->sEditGA2->setText(QStringLiteral("2.81"));
    w->sButGA2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    // Reads a column of the 商业 row at up to eight places.
    auto stored = [&](const char* column) {
        return Decimal::fromVariant(
                   scalar(QStringLiteral("select %1 from B_用水性质 where 用水性质 = '商业'").arg(QString::fromUtf8(column))), 8)
            .toString();
    };
    EXPECT_EQ(stored("水费单价"), QStringLiteral("2.81"));
    EXPECT_EQ(stored("排污水费"), QStringLiteral("0.1235"));
    EXPECT_EQ(stored("水资源费"), QStringLiteral("0.0001"));
}

// The resource fee is checked before any write, so an empty one leaves the customers, the capacity
// fee and the type under 居民, and no row takes 居民生活.
TEST_P(DatbUseTypes, RenameWithAnEmptyResourceFeeChangesNoTable) {
    auto w = openWindow();
    renameInWindow(*w, QString());
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("水资源费必须是数字！"));
    EXPECT_EQ(typed(QStringLiteral("G_抄表信息"), QStringLiteral("居民")), 2);
    EXPECT_EQ(typed(QStringLiteral("I_容量水费"), QStringLiteral("居民")), 1);
    EXPECT_EQ(typed(QStringLiteral("B_用水性质"), QStringLiteral("居民")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 用水性质 = '居民生活'")), 0);
}

// Called directly on 工业's row with the same name: only the type row is rewritten, so one row
// changes and the one 工业 customer keeps the name.
TEST_P(DatbUseTypes, KeepingTheNameRewritesThePricesAndLeavesCustomersAlone) {
    const datb::Result r = datb::modifyUseType(
        conn(), rowId(conn(), QStringLiteral("B_用水性质"), QStringLiteral("用水性质 = '工业'")), {},
        {QStringLiteral("工业"), QStringLiteral("3.50"), QStringLiteral("1.2"), QStringLiteral("0.4")});
    ASSERT_TRUE(r.done) << r.error.toStdString();
    EXPECT_EQ(r.rows, 1);  // the type alone
    EXPECT_EQ(typed(QStringLiteral("G_抄表信息"), QStringLiteral("工业")), 1);
    EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select 排污水费 from B_用水性质 where 用水性质 = '工业'"))),
              Decimal::parse(QStringLiteral("1.2")).value());
}

// The boxes are checked in the order name, price, sewage fee, resource fee, and the first empty
// one gives the notice. Modify reports under the same 添加提示 caption as add.
TEST_P(DatbUseTypes, ChecksOfAddAndModifyStopAtTheFirstEmptyBox) {
    struct Case {
        datb::UseTypeInput in;
        bool modify;
        QString message;
    };
    // The empty string used for each box left empty.
    const QString e;
    const QList<Case> cases{
        {{e, e, e, e}, false, QStringLiteral("你没有输入用水性质名称,请输入用水性质")},
        {{QStringLiteral("商业"), e, e, e}, false, QStringLiteral("你没有输入用水单价,请输入用水单价")},
        {{QStringLiteral("商业"), QStringLiteral("4"), e, e}, false, QStringLiteral("你没有输入排污水费,请输入排污水费")},
        {{QStringLiteral("商业"), QStringLiteral("4"), QStringLiteral("1"), e}, false,
         QStringLiteral("你没有输入水资源费,请输入水资源费")},
        {{e, e, e, e}, true, QStringLiteral("你没有输入新用水性质名称,请输入用水性质")},
        {{QStringLiteral("商业"), e, e, e}, true, QStringLiteral("你没有输入用水单价,请输入用水单价")},
        {{QStringLiteral("商业"), QStringLiteral("4"), e, e}, true, QStringLiteral("你没有输入排污水费,请输入排污水费")},
    };
    for (const Case& c : cases) {
        // Every modify case targets 工业's row.
        const datb::Result r = c.modify ? datb::modifyUseType(conn(), rowId(conn(), QStringLiteral("B_用水性质"), QStringLiteral("用水性质 = '工业'")), {}, c.in)
                                        : datb::addUseType(conn(), c.in);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(r.notice.text, c.message);
        EXPECT_EQ(r.notice.caption, QStringLiteral("添加提示"));
    }
    // No case added a row, so the two seeded types remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from B_用水性质")), 2);
}

// Adding a type that already exists empties only the name box, so typing a new name and confirming
// again adds the type with the same prices; the grid then lists three types.
TEST_P(DatbUseTypes, AddingAnExistingTypeEmptiesOnlyTheNameBox) {
    auto w = openWindow();
    w->bsSkinButton10->click();
    w->sButG1->click();
    w->sEditGA1->setText(QStringLiteral("居民"));
    w->sEditGA2->setText(QStringLiteral("2"));
    w->sEditGA3->setText(QStringLiteral("1"));
    w->sEditGA4->setText(QStringLiteral("0.1"));
    w->sButGA2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("该用水性质已经设置,请重新设置!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(w->sEditGA1->text().isEmpty());
    EXPECT_EQ(w->sEditGA2->text(), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from B_用水性质")), 2);

    messages().clear();
    w->sEditGA1->setText(QStringLiteral("商业"));
    w->sButGA2->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(typed(QStringLiteral("B_用水性质"), QStringLiteral("商业")), 1);
    EXPECT_EQ(w->DataSource1->rowCount(), 3);
}

// A type a customer's register row names is not deleted: his rows would be priced at nothing. 居民 is held by
// three customers (one of them with two meters); 工业 goes once its one customer has left it, and its capacity
// fee keeps the name.
TEST_P(DatbUseTypes, DeletingATypeCustomersHoldIsRefusedUntilTheyLeaveIt) {
    // 居民 now has four register rows but three customers: 100001 with two meters, plus 100002 and
    // 100004. The refusal counts customers, not rows.
    sql(QStringLiteral("insert into G_抄表信息(用户编号,水表编号,用水性质) values('100001','M2','居民'),('100004','M4','居民')"));
    auto w = openWindow();
    w->bsSkinButton10->click();
    ASSERT_TRUE(selectRow(w->sDBGridG, QStringLiteral("用水性质"), QStringLiteral("居民")));
    w->sButG3->click();
    // The delete confirmation comes first and the refusal follows it.
    ASSERT_EQ(messages().texts().size(), 2);
    EXPECT_EQ(messages().texts()[0], QStringLiteral("数据删除不可回复,你确实要删除用水:[居民]的信息吗?"));
    EXPECT_EQ(messages().last().text, QStringLiteral("用水性质[居民]还有3个用户在用,不可以删除!请先在用户信息管理中用信息修改把"
                                                     "这些用户改为其他用水性质,再删除该用水性质!"));
    EXPECT_EQ(typed(QStringLiteral("B_用水性质"), QStringLiteral("居民")), 1);
    EXPECT_EQ(typed(QStringLiteral("G_抄表信息"), QStringLiteral("居民")), 4);

    // No register row names 工业 after this.
    sql(QStringLiteral("update G_抄表信息 set 用水性质 = '居民' where 用水性质 = '工业'"));
    // An application and a change of customer data not yet archived would write the type into the register.
    sql(QStringLiteral("insert into F_报装申请(传票号,用户编号,用水性质,传票状态) values('BZ-1','100009','工业','4')"));
    sql(QStringLiteral("insert into H_用户信息修改(传票编号,用户编号,用水性质,传票状态) values('XG-1','100001','工业',2)"));
    messages().clear();
    ASSERT_TRUE(selectRow(w->sDBGridG, QStringLiteral("用水性质"), QStringLiteral("工业")));
    w->sButG3->click();
    EXPECT_EQ(messages().last().text,
              QStringLiteral("用水性质[工业]还有2张未归档的报装或信息修改传票在用,不可以删除!请在这些传票归档以后再删除该用水性质!"));
    EXPECT_EQ(typed(QStringLiteral("B_用水性质"), QStringLiteral("工业")), 1);

    // Moved to states 6 and 3, the tickets no longer block the delete.
    sql(QStringLiteral("update F_报装申请 set 传票状态 = '6'"));
    sql(QStringLiteral("update H_用户信息修改 set 传票状态 = 3"));
    messages().clear();
    ASSERT_TRUE(selectRow(w->sDBGridG, QStringLiteral("用水性质"), QStringLiteral("工业")));
    w->sButG3->click();
    // The only message is the confirmation; the type row goes, while 工业's capacity fee keeps its
    // row.
    EXPECT_EQ(messages().texts().size(), 1);
    EXPECT_EQ(typed(QStringLiteral("B_用水性质"), QStringLiteral("工业")), 0);
    EXPECT_EQ(typed(QStringLiteral("I_容量水费"), QStringLiteral("工业")), 1);
}

QUORVEL_DB_TEST(DatbUseTypes);

}  // namespace
}  // namespace quorvel::test
