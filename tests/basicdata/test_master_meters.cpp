// Master meters: adding with its alias check, modifying, deleting only without customers.
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

#include "datb_fixture.h"
#include "master_meters.h"

namespace quorvel::test {
namespace {

// Seeds one employee, four meters and two master meters. W1 and W2 are 正品 and free. W8 and W9 are
// 在用 under 西区/XQ and 北区/BQ. 西区 has one reading row and 北区 one customer, so 北区 can be neither
// deleted nor renamed.
class DatbMasterMeters : public DatbTest {
protected:
    void SetUp() override {
        DatbTest::SetUp();
        // A fatal failure in the base set-up leaves nothing to seed into, so seeding stops there
        // rather than adding a second wave of failures.
        if (HasFatalFailure()) return;
        // 钱七 is the only employee added, and the add test expects the dialog's manager box to
        // offer this name first.
        addEmployee(QStringLiteral("006"), QStringLiteral("钱七"), QStringLiteral("000001000"));  // 总表维护
        // Only W1 and W2 are 正品, and the add test counts exactly two meters offered in sCmbBoxIA1.
        // W8 and W9 start 在用 because the master meters below own them.
        for (const auto& [meter, state] : {std::pair{"W1", "正品"}, {"W2", "正品"}, {"W8", "在用"}, {"W9", "在用"}})
            sql(QStringLiteral("insert into E_水表信息(水表编号,水表状态) values(?,?)"),
                {QString::fromUtf8(meter), QString::fromUtf8(state)});
        // BQ stores 集体用户损耗率 5 and 水价结算 1, which the modify test expects the dialog to show on
        // loading. XQ stores zeros.
        sql(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,总表性质,集体用户损耗率,水工集体用户,水价结算) "
                           "values('W9','北区','BQ','一级总表',5,0,1),('W8','西区','XQ','水井总表',0,0,0)"));
        // The single reading row for 西区 must vanish when XQ is deleted, and must move with the
        // name when XQ is renamed in the table-driven test.
        sql(QStringLiteral("insert into N_总表示数(水表编号,总表名称) values('W8','西区')"));
        // The one customer row naming 北区 is what makes a delete or rename of BQ refused.
        sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称) values('100001','北区')"));
    }
    // Types a complete dialog that passes every check except, possibly, the alias, which the
    // caller chooses. W1 is chosen by searching the combo, so it must still be listed as 正品. The
    // seven numeric boxes all get 1.5.
    void fill(TFRM_DATB& w, const QString& alias) {
        w.sCmbBoxIA1->setCurrentIndex(w.sCmbBoxIA1->findText(QStringLiteral("W1")));
        w.sEditIA1->setText(QStringLiteral("东区"));
        w.sEditIA2->setText(alias);
        w.sCmbBoxIA2->setEditText(QStringLiteral("钱七"));
        w.sEditIA4->setText(QStringLiteral("东街"));
        for (QLineEdit* e : {w.sEditIA5, w.sEditIA6, w.sEditIA8, w.sEditIA9, w.sEditIA10, w.sEditIA11, w.sEditIA12})
            e->setText(QStringLiteral("1.5"));
        w.sEditIA13->setText(QStringLiteral("7"));  // ignored while its check box is clear
    }
    // The condition is pasted into the SQL as it stands, so "1=1" counts every master meter row.
    int rows(const QString& where) { return count(QStringLiteral("select count(*) from D_总表信息 where ") + where); }
    // Dumps every row of a select as its values joined by '|'. Comparing two dumps shows whether
    // any column changed, not only the ones a case looks at.
    QStringList table(const QString& select) {
        QSqlQuery q = sql(select);
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Returns the meter's 水表状态, read back after each step to see whether a meter was taken into
    // use or freed.
    QString meterState(const QString& meter) {
        return scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = ?"), {meter}).toString();
    }
};

// The duplicate alias BQ is refused with nothing written, and the dialog stays open. A fresh alias
// DQ then adds the row and puts W1 into use. Finally a dialog with only a name typed is refused as
// incomplete.
TEST_P(DatbMasterMeters, AnExistingAliasIsRefusedAndNothingIsWritten) {
    auto w = openWindow();
    // Opening the module writes exactly one log row, checked on the next line.
    w->bsSkinButton12->click();
    EXPECT_EQ(logRows(QStringLiteral("进入基础数据总表管理模块")), 1);
    EXPECT_EQ(w->sCmbBoxIA1->count(), 2);  // the meters in stock
    EXPECT_EQ(w->sCmbBoxIA2->itemText(0), QStringLiteral("钱七"));
    w->sButI1->click();
    EXPECT_EQ(w->sPanFrmIA->title(), QStringLiteral("添加总表表"));
    fill(*w, QStringLiteral("BQ"));
    // The alias check runs before any write, so the table keeps its two seeded rows and W1 stays
    // 正品.
    w->sButIA2->click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("水表别名已经存在,请重新设置水表别名!"));
    EXPECT_EQ(rows(QStringLiteral("1=1")), 2);
    EXPECT_EQ(meterState(QStringLiteral("W1")), QStringLiteral("正品"));
    EXPECT_TRUE(w->sPanFrmIA->isVisibleTo(w.get()));
    EXPECT_EQ(w->DataSource1->rowCount(), 1);  // the row bearing the alias

    // Messages are cleared so the empty check after the second submit sees only what that submit
    // produced.
    messages().clear();
    w->sEditIA2->setText(QStringLiteral("DQ"));
    w->sButIA2->click();
    // Any message shown is streamed into the failure output, so an unexpected refusal is visible.
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    // With their check boxes clear, the loss rate stores 0 (though 7 was typed), 排污定额 stays null
    // and 水价结算 stores 0.
    EXPECT_EQ(rows(QStringLiteral("总表别名 = 'DQ' and 集体用户损耗率 = 0 and 排污定额 is null and 水价结算 = 0")), 1);
    EXPECT_EQ(meterState(QStringLiteral("W1")), QStringLiteral("在用"));
    EXPECT_EQ(w->DataSource1->rowCount(), 1);
    // W1 has left 正品, so the meter combo no longer offers it.
    EXPECT_EQ(w->sCmbBoxIA1->findText(QStringLiteral("W1")), -1);
    EXPECT_FALSE(w->sPanFrmIA->isVisibleTo(w.get()));

    // After the successful add the dialog is opened again and only the name is typed, so the
    // completeness check refuses it.
    w->sButI1->click();
    w->sEditIA1->setText(QStringLiteral("缺项"));
    w->sButIA2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("水表的有关信息你设置不全,请检查设置!"));
}

// Loading BQ fills the dialog from the stored row. The alias box is locked, the loss rate box is
// ticked with 5, the 14th box is off and 水价结算 is ticked. The write then finds the row by alias,
// swaps W9 for W2 and keeps the name 北区.
TEST_P(DatbMasterMeters, ModifyingOpensWithTheStoredFiguresAndWritesByAlias) {
    auto w = openWindow();
    w->bsSkinButton12->click();
    ASSERT_TRUE(selectRow(w->sDBGridI, QStringLiteral("总表别名"), QStringLiteral("BQ")));
    w->sButI2->click();
    // In modify mode the submit button carries the caption 总表.
    EXPECT_EQ(w->sButIA2->text(), QStringLiteral("总表"));
    EXPECT_FALSE(w->sEditIA2->isEnabled());
    EXPECT_TRUE(w->sCheckBoxIA3->isChecked());
    EXPECT_TRUE(w->sEditIA13->isEnabled());
    EXPECT_EQ(w->sEditIA13->text(), QStringLiteral("5"));
    EXPECT_FALSE(w->sCheckBoxIA4->isChecked());
    EXPECT_FALSE(w->sEditIA14->isEnabled());
    EXPECT_TRUE(w->sCheckBoxIA5->isChecked());
    fill(*w, QStringLiteral("BQ"));
    w->sEditIA1->setText(QStringLiteral("北区"));  // its customers keep naming it
    // The meter is typed into the combo's edit text rather than picked by index.
    w->sCmbBoxIA1->setEditText(QStringLiteral("W2"));
    w->sEditIA13->setText(QStringLiteral("5"));
    w->sButIA2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    // The row is found by its alias BQ, and the same row now carries W2 while keeping 5 as its
    // loss rate.
    EXPECT_EQ(rows(QStringLiteral("总表别名 = 'BQ' and 总表名称 = '北区' and 水表编号 = 'W2' and 集体用户损耗率 = 5")), 1);
    EXPECT_EQ(meterState(QStringLiteral("W2")), QStringLiteral("在用"));
    EXPECT_EQ(meterState(QStringLiteral("W9")), QStringLiteral("待校"));  // the meter it replaced
    // The customer still names 北区, which holds because the name was left unchanged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 总表名称 = '北区'")), 1);
}

// Deleting BQ asks a yes/no question first and only then finds its customer and refuses. XQ, with
// no customer, is deleted together with its reading row, and its meter W8 goes to 待校.
TEST_P(DatbMasterMeters, DeletingIsRefusedWhileCustomersHangOnTheName) {
    auto w = openWindow();
    w->bsSkinButton12->click();
    ASSERT_TRUE(selectRow(w->sDBGridI, QStringLiteral("总表别名"), QStringLiteral("BQ")));
    w->sButI3->click();
    // Exactly two messages appear: the question, then the refusal. The customer check therefore
    // runs after the confirmation.
    ASSERT_EQ(messages().messages.size(), 2u);
    EXPECT_EQ(messages().messages[0].text, QStringLiteral("数据删除不可回复,你确实要删除总表 [北区] 的信息吗?"));
    EXPECT_EQ(messages().messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages().last().text, QStringLiteral("该总表下有用户,不可删除!"));
    EXPECT_EQ(rows(QStringLiteral("1=1")), 2);
    // A refused delete leaves the meter 在用.
    EXPECT_EQ(meterState(QStringLiteral("W9")), QStringLiteral("在用"));

    messages().clear();
    ASSERT_TRUE(selectRow(w->sDBGridI, QStringLiteral("总表别名"), QStringLiteral("XQ")));
    w->sButI3->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("总表成功删除!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(rows(QStringLiteral("总表名称 = '西区'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from N_总表示数 where 总表名称 = '西区'")), 0);
    EXPECT_EQ(meterState(QStringLiteral("W8")), QStringLiteral("待校"));
    // The list reloads to the one master meter left.
    EXPECT_EQ(w->DataSource1->rowCount(), 1);
}

// A rename, in the dialog or the grid, is refused while customers name the master meter; a changed meter
// must be in stock; a delete removes the row chosen and frees its own meter.
TEST_P(DatbMasterMeters, RenamesMetersAndDeletesReachOnlyTheRowLoaded) {
    // Z5 and Z6 share the name 南区, so a delete must reach one row by its id and not every row of
    // that name.
    sql(QStringLiteral("insert into E_水表信息(水表编号,水表状态) values('A5','在用'),('A6','在用')"));
    sql(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,总表性质) values('A5','南区','Z5','一级总表'),"
                       "('A6','南区','Z6','一级总表')"));
    // Looks up the row id by alias at call time. The loop below deletes and re-inserts the rows,
    // so ids change from case to case.
    const auto id = [&](const char* alias) {
        return rowId(conn(), QStringLiteral("D_总表信息"), QStringLiteral("总表别名 = '%1'").arg(QString::fromUtf8(alias)));
    };
    // Drives the library's modify directly with a full input. Every numeric field is "1" and both
    // collective flags are "0", so only the name and the meter vary between cases.
    const auto modify = [&](const char* alias, const QString& name, const QString& meter) {
        datb::MasterMeterInput in = {};
        in.meter = meter;
        in.name = name;
        in.alias = QString::fromUtf8(alias);
        in.manager = QStringLiteral("钱七");
        in.location = QStringLiteral("东街");
        in.perCustomer = in.capacity = in.loss = in.lossReward = in.lossPenalty = in.chargeShare = in.plantShare =
            QStringLiteral("1");
        in.kind = QStringLiteral("一级总表");
        in.collectiveLoss = in.collectiveReader = QStringLiteral("0");
        return datb::modifyMasterMeter(conn(), id(alias), {}, in);
    };
    // The grid's cell edits are checked against the same refusals as the dialog.
    const datb::CellEdits grid = datb::masterMeterList().edits;
    const QString named = QStringLiteral("总表[北区]下有用户,不可改名!");
    const QString notInStock = QStringLiteral("水表[W9]不在库存中,不能用作总表!");
    // The table holds, for each case, the step to run, the expected notice text and the table
    // afterwards. The notice is empty when a modify passes, and the success notice for the delete.
    // The table is written as "alias:name:meter" sorted by alias, and the five meter states in the
    // order given.
    const struct {
        const char* name;
        std::function<datb::Result()> step;
        QString refusal;
        QString after;  // the rows of D_总表信息 "alias:name:meter", by alias
        QString states; // W1 W8 W9 A5 A6
    } cases[] = {
        {"dialog renames a master meter with customers", [&] { return modify("BQ", QStringLiteral("北区新"), QStringLiteral("W9")); },
         named, QStringLiteral("BQ:北区:W9 XQ:西区:W8 Z5:南区:A5 Z6:南区:A6"), QStringLiteral("正品 在用 在用 在用 在用")},
        {"grid renames a master meter with customers",
         [&] { return grid.write(conn(), {id("BQ"), QStringLiteral("总表名称"), QStringLiteral("北区新")}); }, named,
         QStringLiteral("BQ:北区:W9 XQ:西区:W8 Z5:南区:A5 Z6:南区:A6"), QStringLiteral("正品 在用 在用 在用 在用")},
        {"dialog takes another's meter in use", [&] { return modify("XQ", QStringLiteral("西区"), QStringLiteral("W9")); },
         notInStock, QStringLiteral("BQ:北区:W9 XQ:西区:W8 Z5:南区:A5 Z6:南区:A6"), QStringLiteral("正品 在用 在用 在用 在用")},
        {"grid takes another's meter in use",
         [&] { return grid.write(conn(), {id("XQ"), QStringLiteral("水表编号"), QStringLiteral("W9")}); }, notInStock,
         QStringLiteral("BQ:北区:W9 XQ:西区:W8 Z5:南区:A5 Z6:南区:A6"), QStringLiteral("正品 在用 在用 在用 在用")},
        {"dialog renames and takes a stock meter", [&] { return modify("XQ", QStringLiteral("东区"), QStringLiteral("W1")); },
         QString(), QStringLiteral("BQ:北区:W9 XQ:东区:W1 Z5:南区:A5 Z6:南区:A6"), QStringLiteral("在用 待校 在用 在用 在用")},
        {"delete one of two rows of a name", [&] { return datb::deleteMasterMeter(conn(), id("Z5")); },
         QStringLiteral("总表成功删除!"), QStringLiteral("BQ:北区:W9 XQ:西区:W8 Z6:南区:A6"),
         QStringLiteral("正品 在用 在用 待校 在用")},
    };
    // Each case starts from the same rows. For example, the fifth case renames XQ to 东区 on W1: W1
    // becomes 在用, W8 becomes 待校, and the reading row must then be found under 东区.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = table(QStringLiteral("select * from D_总表信息 order by id"));
        const datb::Result r = c.step();
        EXPECT_EQ(r.notice.text, c.refusal);
        QStringList rows, states;
        QSqlQuery q = sql(QStringLiteral("select 总表别名, 总表名称, 水表编号 from D_总表信息 order by 总表别名"));
        while (q.next()) rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(QLatin1Char(':'));
        EXPECT_EQ(rows.join(QLatin1Char(' ')), c.after);
        for (const char* meter : {"W1", "W8", "W9", "A5", "A6"}) states << meterState(QString::fromUtf8(meter));
        EXPECT_EQ(states.join(QLatin1Char(' ')), c.states);
        // A refused step must leave every column of every row exactly as it was, not just the
        // three compared above.
        if (r.refused) EXPECT_EQ(table(QStringLiteral("select * from D_总表信息 order by id")), before);
        // The readings go with the name.
        EXPECT_EQ(count(QStringLiteral("select count(*) from N_总表示数 where 总表名称 = ?"),
                        {rows.join(QLatin1Char(' ')).contains(QStringLiteral("东区")) ? QStringLiteral("东区") : QStringLiteral("西区")}),
                  1);
        // Back to the data before the case.
        sql(QStringLiteral("delete from D_总表信息"));
        // The restore deletes and re-inserts, so every id changes; this is why the steps look ids
        // up lazily.
        sql(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,总表性质,集体用户损耗率,水工集体用户,水价结算) "
                           "values('W9','北区','BQ','一级总表',5,0,1),('W8','西区','XQ','水井总表',0,0,0),"
                           "('A5','南区','Z5','一级总表',0,0,0),('A6','南区','Z6','一级总表',0,0,0)"));
        // Moves the reading row back to 西区 after a case that renamed XQ.
        sql(QStringLiteral("update N_总表示数 set 总表名称 = '西区'"));
        // Puts W1 and W2 back to 正品 and every other meter back to 在用, undoing any meter a case
        // took or freed.
        sql(QStringLiteral("update E_水表信息 set 水表状态 = case when 水表编号 = 'W1' or 水表编号 = 'W2' then '正品' else '在用' end"));
    }
}

QUORVEL_DB_TEST(DatbMasterMeters);

}  // namespace
}  // namespace quorvel::test
