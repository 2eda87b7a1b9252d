// Materials: unique pairs of name and 规格.
#include <functional>

#include "datb_fixture.h"
#include "materials.h"
#include "quorvel/decimal.h"

namespace quorvel::test {
namespace {

// Adds only a counter over C_材料设置 to the base fixture.
class DatbMaterials : public DatbTest {
protected:
    // The condition is pasted into the SQL, so "1=1" counts all material rows.
    int pairs(const QString& where) { return count(QStringLiteral("select count(*) from C_材料设置 where ") + where); }
};

// Two specs of 钢管 are both accepted, and the grid's display width is then 15. Repeating 钢管/DN15 is
// refused, the name box is emptied and nothing is added.
TEST_P(DatbMaterials, AddingKeepsPairsUniqueAndWidensTheList) {
    auto w = openWindow();
    // Opening the module logs once and shows 材料信息 in the third status panel.
    w->bsSkinButton6->click();
    EXPECT_EQ(logRows(QStringLiteral("进入基础数据材料信息模块")), 1);
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:材料信息"));
    w->bsSkinSpeedButton2->click();
    // The name is typed again on each pass, since the boxes are empty after an add.
    for (const QString& spec : {QStringLiteral("DN15"), QStringLiteral("DN20")}) {
        w->sEditDA1->setText(QStringLiteral("钢管"));
        w->sEditDA2->setText(spec);
        w->sEditDA3->setText(QStringLiteral("12.5"));
        w->sButDA2->click();
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(pairs(QStringLiteral("材料 = '钢管'")), 2);
    EXPECT_EQ(w->sDBGridD->property("displayWidth").toInt(), 15);
    w->sEditDA1->setText(QStringLiteral("钢管"));
    w->sEditDA2->setText(QStringLiteral("DN15"));
    w->sButDA2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你输入的材料已经存在,请重新输入!"));
    // A duplicate empties the name box, whereas a refused price further down keeps every box as
    // typed.
    EXPECT_TRUE(w->sEditDA1->text().isEmpty());
    EXPECT_EQ(pairs(QStringLiteral("1=1")), 2);
}

// A survey stores its materials as "name(price*quantity=amount)#": a name or 规格 holding one of those marks
// is refused, naming them, in the dialog and the grid.
TEST_P(DatbMaterials, NamesHoldingTheMarksOfTheStoredListAreRefused) {
    // 水管/DN20 at price 5 is the row that the modify and grid cases try to change.
    sql(QStringLiteral("insert into C_材料设置(材料, 规格, 单价) values('水管', 'DN20', 5)"));
    const QVariant id = rowId(conn(), QStringLiteral("C_材料设置"), QStringLiteral("材料 = '水管'"));
    // Each case runs an add, a modify or a grid edit. An empty refusal means the step must be done
    // with no notice text.
    const struct {
        const char* name;
        std::function<datb::Result()> step;
        QString refusal;
    } cases[] = {
        {"name with #", [&] { return datb::addMaterial(conn(), QStringLiteral("1#水管"), QStringLiteral("DN20"), QStringLiteral("1")); },
         QStringLiteral("名称不能含有字符“#”，请重新输入！")},
        {"name with every mark",
         [&] { return datb::addMaterial(conn(), QStringLiteral("a(b)c*d=e#"), QStringLiteral("DN20"), QStringLiteral("1")); },
         QStringLiteral("名称不能含有字符“(”、“)”、“*”、“=”、“#”，请重新输入！")},
        {"规格 in the dialog",
         [&] { return datb::modifyMaterial(conn(), QStringLiteral("水管"), QStringLiteral("DN20"), QStringLiteral("DN(20)"), QStringLiteral("5")); },
         QStringLiteral("规格不能含有字符“(”、“)”，请重新输入！")},
        {"规格 in the grid",
         [&] { return datb::materialList().edits.write(conn(), {id, QStringLiteral("规格"), QStringLiteral("DN=20")}); },
         QStringLiteral("规格不能含有字符“=”，请重新输入！")},
        {"plain name", [&] { return datb::addMaterial(conn(), QStringLiteral("一号水管"), QStringLiteral("DN-20"), QStringLiteral("1")); },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const datb::Result r = c.step();
        EXPECT_EQ(r.done, c.refusal.isEmpty());
        EXPECT_EQ(r.notice.text, c.refusal);
    }
    // Only the seeded row and 一号水管 exist, and the refused modify and grid edit left DN20
    // unchanged.
    EXPECT_EQ(pairs(QStringLiteral("1=1")), 2);
    EXPECT_EQ(pairs(QStringLiteral("材料 = '水管' and 规格 = 'DN20'")), 1);
}

// Four bad prices are each refused with a 提示 message beginning 单价, and all three boxes keep their
// text: a negative, three decimals, text and an oversized figure. Nothing is stored until a valid
// price is typed.
TEST_P(DatbMaterials, ARefusedPriceKeepsWhatWasTyped) {
    auto w = openWindow();
    w->bsSkinButton6->click();
    w->bsSkinSpeedButton2->click();
    for (const char* price : {"-1", "12.345", "abc", "100000000000000000"}) {
        w->sEditDA1->setText(QStringLiteral("钢管"));
        w->sEditDA2->setText(QStringLiteral("DN15"));
        w->sEditDA3->setText(QString::fromUtf8(price));
        w->sButDA2->click();
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
        EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("单价"))) << price;
        EXPECT_EQ(w->sEditDA1->text(), QStringLiteral("钢管")) << price;
        EXPECT_EQ(w->sEditDA2->text(), QStringLiteral("DN15")) << price;
        EXPECT_EQ(w->sEditDA3->text(), QString::fromUtf8(price)) << price;
    }
    EXPECT_EQ(pairs(QStringLiteral("1=1")), 0);
    // Put right, the same boxes add the material.
    w->sEditDA3->setText(QStringLiteral("12.34"));
    w->sButDA2->click();
    // 12.34 is stored, and this time the name box is emptied for the next entry.
    EXPECT_EQ(pairs(QStringLiteral("材料 = '钢管' and 规格 = 'DN15' and 单价 = 12.34")), 1);
    EXPECT_TRUE(w->sEditDA1->text().isEmpty());
}

// Two rows share the name 钢管. Modifying the loaded DN20 row changes it to DN25 at 15, leaves DN15
// at 10, locks the name box and sets the grid width to 10.
TEST_P(DatbMaterials, ModifyingChangesOnlyTheRowThatWasLoaded) {
    sql(QStringLiteral("insert into C_材料设置(材料,规格,单价) values('钢管','DN15',10),('钢管','DN20',12)"));
    auto w = openWindow();
    w->bsSkinButton6->click();
    ASSERT_TRUE(selectRow(w->sDBGridD, QStringLiteral("规格"), QStringLiteral("DN20")));
    w->bsSkinSpeedButton3->click();
    EXPECT_EQ(w->sPanFrmDA->title(), QStringLiteral(" 修改材料"));
    EXPECT_TRUE(w->sEditDA1->isReadOnly());
    w->sEditDA2->setText(QStringLiteral("DN25"));
    w->sEditDA3->setText(QStringLiteral("15"));
    w->sButDA2->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(pairs(QStringLiteral("规格 = 'DN15' and 单价 = 10")), 1);
    EXPECT_EQ(pairs(QStringLiteral("规格 = 'DN25' and 单价 = 15")), 1);
    EXPECT_EQ(w->sDBGridD->property("displayWidth").toInt(), 10);
}

// The delete dialog starts with the selected name, but the pair actually typed is what gets
// deleted. An empty 规格 is refused and the dialog stays. Typing 阀门/DN15 deletes that row while 钢管
// remains, and the dialog closes.
TEST_P(DatbMaterials, DeletingNeedsBothValuesAndDeletesThePairTyped) {
    sql(QStringLiteral("insert into C_材料设置(材料,规格,单价) values('钢管','DN15',10),('阀门','DN15',30)"));
    auto w = openWindow();
    w->bsSkinButton6->click();
    ASSERT_TRUE(selectRow(w->sDBGridD, QStringLiteral("材料"), QStringLiteral("钢管")));
    w->bsSkinSpeedButton4->click();
    EXPECT_EQ(w->sEditDB1->text(), QStringLiteral("钢管"));
    w->sEditDB2->clear();
    w->sButDB2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有输入材料名称或规格,请输入材料名称或规格!"));
    EXPECT_TRUE(w->sPanFrmDB->isVisibleTo(w.get()));
    w->sEditDB1->setText(QStringLiteral("阀门"));
    w->sEditDB2->setText(QStringLiteral("DN15"));
    w->sButDB2->click();
    // The success message carries this caption exactly as shown.
    EXPECT_EQ(messages().last().caption, QStringLiteral("客户申请提示提示"));
    EXPECT_EQ(pairs(QStringLiteral("材料 = '阀门'")), 0);
    EXPECT_EQ(pairs(QStringLiteral("材料 = '钢管'")), 1);
    EXPECT_FALSE(w->sPanFrmDB->isVisibleTo(w.get()));
}

QUORVEL_DB_TEST(DatbMaterials);

}  // namespace
}  // namespace quorvel::test
