// Meter models and the meter register.
#include <QComboBox>
#include <QCoreApplication>
#include <QSqlQuery>
#include <climits>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "datb_fixture.h"
#include "meter_models.h"
#include "meter_stock.h"
#include "meters.h"
#include "plan_tables.h"
#include "quorvel/fields.h"

namespace quorvel::test {
namespace {

// Seeds repair employee 赵六, models C20 and C15, and a 居民/C20 capacity fee of 5. It also adds three
// meters, M001 在用 and M002 正品 on C20 and M103 待校 on C15, each with 最大示数 99999.
class DatbMeters : public DatbTest {
protected:
    void SetUp() override {
        DatbTest::SetUp();
        if (HasFatalFailure()) return;
        addEmployee(QStringLiteral("005"), QStringLiteral("赵六"), QStringLiteral("001000000"));  // 检修人员
        sql(QStringLiteral("insert into E_水表型号(水表型号) values('C20'),('C15')"));
        sql(QStringLiteral("insert into I_容量水费(用水性质,水表型号,容量水费) values('居民','C20',5)"));
        addMeterRow(QStringLiteral("M001"), QStringLiteral("C20"), QStringLiteral("在用"));
        addMeterRow(QStringLiteral("M002"), QStringLiteral("C20"), QStringLiteral("正品"));
        addMeterRow(QStringLiteral("M103"), QStringLiteral("C15"), QStringLiteral("待校"));
    }
    // Stores 最大示数 99999 and no 示数位数, which later tests reset M002 back to.
    void addMeterRow(const QString& number, const QString& model, const QString& state) {
        sql(QStringLiteral("insert into E_水表信息(水表编号,规格型号,水表状态,最大示数) values(?,?,?,99999)"),
            {number, model, state});
    }
    // The condition is pasted into the SQL with its parameters bound; the default counts every
    // meter.
    int meters(const QString& where = QStringLiteral("1=1"), const QVariantList& params = {}) {
        return count(QStringLiteral("select count(*) from E_水表信息 where ") + where, params);
    }
    // Types a complete meter dialog apart from the number. Model C15, initial reading 0 and 4
    // digits give a top reading of 9999. No state button is touched.
    void fillMeterDialog(TFRM_DATB& w, const QString& number) {
        w.sEditHA1->setText(number);
        w.sCmbBoxHA1->setEditText(QStringLiteral("C15"));
        w.sEditHA2->setText(QStringLiteral("0"));
        w.sEditHA3->setText(QStringLiteral("4"));
        w.sCmbBoxHA2->setEditText(QStringLiteral("赵六"));
        w.sEditHA4->setText(QStringLiteral("2024-01-05"));
        w.sEditHA5->setText(QStringLiteral("2024-01-05"));
        w.sEditHA6->setText(QStringLiteral("12"));
        w.sEditHA7->setText(QStringLiteral("宁波水表"));
    }
};

// Renaming C20 to " C25 " trims the spaces and carries the new name into both C20 meters and the
// capacity fee row, whose 5 is kept. Renaming or adding onto C15 is refused, and so is a blank
// name.
TEST_P(DatbMeters, ModelRenameReachesTheMetersAndTheCapacityFees) {
    auto w = openWindow();
    w->bsSkinButton17->click();
    // Opening the model module writes no log row, unlike the other modules here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from V_系统日志")), 0);
    ASSERT_TRUE(selectRow(w->sDBGridJ, QStringLiteral("水表型号"), QStringLiteral("C20")));
    w->sButJ2->click();
    // The edit box's tooltip keeps the old name while the new one is typed.
    EXPECT_EQ(w->sEdit_JA->toolTip(), QStringLiteral("C20"));
    w->sEdit_JA->setText(QStringLiteral(" C25 "));
    w->sBut_JA1->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(meters(QStringLiteral("规格型号 = 'C25'")), 2);
    EXPECT_EQ(meters(QStringLiteral("规格型号 = 'C20'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from I_容量水费 where 水表型号 = 'C20'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from I_容量水费 where 水表型号 = 'C25' and 容量水费 = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表型号 where 水表型号 = 'C25'")), 1);

    // A rename onto another model's name is refused, as adding it is.
    ASSERT_TRUE(selectRow(w->sDBGridJ, QStringLiteral("水表型号"), QStringLiteral("C25")));
    w->sButJ2->click();
    w->sEdit_JA->setText(QStringLiteral("C15"));
    w->sBut_JA1->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你输入的水表型号已经存在,请重新输入水表型号!"));
    // The refused rename leaves both meters and the fee row on C25.
    EXPECT_EQ(meters(QStringLiteral("规格型号 = 'C25'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from I_容量水费 where 水表型号 = 'C25'")), 1);
    messages().clear();
    w->sButJ1->click();

    // Adding: a repeated name and an empty name are refused.
    w->sButJ1->click();
    w->sEdit_JA->setText(QStringLiteral("C15"));
    w->sBut_JA1->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你输入的水表型号已经存在,请重新输入水表型号!"));
    w->sEdit_JA->setText(QStringLiteral("  "));
    w->sBut_JA1->click();
    // A name of spaces only counts as not entered.
    EXPECT_EQ(messages().last().text, QStringLiteral("水表型号没有输入，请输入再添加!"));
    w->sEdit_JA->setText(QStringLiteral(" C40"));
    w->sBut_JA1->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表型号 where 水表型号 = 'C40'")), 1);
    EXPECT_TRUE(w->sEdit_JA->text().isEmpty());
}

// An existing number is refused with nothing added. M200 is then stored as 正品 with 4 digits and
// top reading 9999, and the dialog clears its boxes but keeps the employee and the ticked state.
TEST_P(DatbMeters, AddingRefusesAnExistingNumberAndStoresTheTopReading) {
    auto w = openWindow();
    w->bsSkinButton11->click();
    EXPECT_EQ(logRows(QStringLiteral("进入基础数据水表管理模块")), 1);
    // Only 赵六 is offered as repair employee, and both models are offered.
    EXPECT_EQ(w->sCmbBoxHA2->count(), 1);
    EXPECT_EQ(w->sCmbBoxHA2->itemText(0), QStringLiteral("赵六"));
    EXPECT_EQ(w->sCmbBoxHA1->count(), 2);
    w->sButH1->click();
    EXPECT_EQ(w->sPanFrmHA->title(), QStringLiteral("添加水表"));
    fillMeterDialog(*w, QStringLiteral("M001"));
    w->sButHA2->click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("你输入的水表已经存在,请重新输入水表编号!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(meters(), 3);

    messages().clear();
    w->sEditHA1->setText(QStringLiteral("M200"));
    w->sButHA2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(meters(QStringLiteral("水表编号 = 'M200' and 最大示数 = 9999 and 示数位数 = 4 and 水表状态 = '正品'")), 1);
    // The dialog stays for the next meter: boxes empty, repair employee and state kept.
    EXPECT_TRUE(w->sEditHA1->text().isEmpty());
    EXPECT_TRUE(w->sEditHA7->text().isEmpty());
    EXPECT_EQ(w->sCmbBoxHA2->currentText(), QStringLiteral("赵六"));
    EXPECT_TRUE(w->sCheckBoxHA[1]->isChecked());

    w->sEditHA1->setText(QStringLiteral("M201"));
    w->sButHA2->click();
    // The boxes were cleared, so a number alone is refused as incomplete.
    EXPECT_EQ(messages().last().text, QStringLiteral("水表的有关信息你设置不全,请检查设置!"));
}

// Loading M103 locks its number and ticks its current state 待校. Ticking 作废 writes that state along
// with the new maker, and opening the add dialog unlocks the number again.
TEST_P(DatbMeters, ModifyingWritesTheTickedStateAndKeepsTheNumber) {
    auto w = openWindow();
    w->bsSkinButton11->click();
    ASSERT_TRUE(selectRow(w->sDBGridH, QStringLiteral("水表编号"), QStringLiteral("M103")));
    w->sButH2->click();
    EXPECT_FALSE(w->sEditHA1->isEnabled());
    EXPECT_TRUE(w->sCheckBoxHA[2]->isChecked());  // 待校
    fillMeterDialog(*w, QStringLiteral("M103"));
    w->sCheckBoxHA[4]->setChecked(true);  // 作废
    w->sButHA2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(meters(QStringLiteral("水表编号 = 'M103' and 水表状态 = '作废' and 生产厂家 = '宁波水表'")), 1);
    w->sButH1->click();
    EXPECT_TRUE(w->sEditHA1->isEnabled());
}

// A state the radio buttons do not show stays unless the clerk chooses one of theirs.
TEST_P(DatbMeters, ModifyingKeepsAStateTheButtonsDoNotShow) {
    // M300's state 暂停 has no button, so loading it ticks none. The pass without a choice runs
    // first, because after the second pass the state is 待校 and no longer unshown.
    addMeterRow(QStringLiteral("M300"), QStringLiteral("C20"), QStringLiteral("暂停"));
    auto w = openWindow();
    w->bsSkinButton11->click();
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "a state chosen" : "none chosen");
        ASSERT_TRUE(selectRow(w->sDBGridH, QStringLiteral("水表编号"), QStringLiteral("M300")));
        w->sButH2->click();
        for (QRadioButton* b : w->sCheckBoxHA) EXPECT_FALSE(b->isChecked());
        fillMeterDialog(*w, QStringLiteral("M300"));
        if (choose) w->sCheckBoxHA[2]->setChecked(true);  // 待校
        w->sButHA2->click();
        EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(meters(QStringLiteral("水表编号 = 'M300' and 生产厂家 = '宁波水表' and 水表状态 = ?"),
                         {choose ? QStringLiteral("待校") : QStringLiteral("暂停")}),
                  1);
    }
}

// 最大示数 is a run of 9s as long as 示数位数, and an initial reading above it is refused where it is typed.
TEST_P(DatbMeters, TheTopReadingFollowsTheDigitsAndBoundsTheInitialReading) {
    // Each case goes through both an add of M500 and a modify of M002, and both must agree. For
    // example, 5 digits give a top of 99999, so an initial reading of 300000 is refused naming
    // 99999. Digit counts above 9 are refused by range, as is an initial reading above 999999999.
    const QString above = QStringLiteral("初始示数不能大于水表的最大示数%1！");
    const QString digitsRange = fields::rangeText(QStringLiteral("示数位数"), 0, 9);
    const struct {
        const char* name;
        QString digits;
        QString initial;
        QString largest;  // stored; empty: refused
        QString refusal;
    } cases[] = {
        {"six digits", QStringLiteral("6"), QStringLiteral("123456"), QStringLiteral("999999"), QString()},
        {"four digits", QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("9999"), QString()},
        {"above five digits", QStringLiteral("5"), QStringLiteral("300000"), QString(), above.arg(QStringLiteral("99999"))},
        {"above four digits", QStringLiteral("4"), QStringLiteral("10000"), QString(), above.arg(QStringLiteral("9999"))},
        // Every reading of the meter fits every reading column, the integer ones of the plans included.
        {"nine digits", QStringLiteral("9"), QStringLiteral("999999999"), QStringLiteral("999999999"), QString()},
        {"ten digits", QStringLiteral("10"), QStringLiteral("0"), QString(), digitsRange},
        {"eighteen digits", QStringLiteral("18"), QStringLiteral("0"), QString(), digitsRange},
        {"no digits, a ten-digit initial reading", QStringLiteral("0"), QStringLiteral("1000000000"), QString(),
         fields::rangeText(QStringLiteral("初始示数"), 0, 999999999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        datb::MeterInput in{QStringLiteral("M500"), QStringLiteral("C20"), c.initial, c.digits, QStringLiteral("赵六"),
                            QStringLiteral("2026-01-05"), QStringLiteral("2026-01-05"), QStringLiteral("6"),
                            QStringLiteral("宁波"), QStringLiteral("正品")};
        const datb::Result added = datb::addMeter(conn(), in);
        // The same input modifies M002 under its own number, so the modify path applies the same
        // checks to an existing row.
        in.number = QStringLiteral("M002");
        const datb::Result modified =
            datb::modifyMeter(conn(), rowId(conn(), QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'M002'")), {}, in);
        for (const datb::Result* r : {&added, &modified}) {
            EXPECT_EQ(r->done, c.refusal.isEmpty());
            EXPECT_EQ(r->notice.text, c.refusal);
            if (!r->done) {
                EXPECT_EQ(r->notice.caption, QStringLiteral("提示"));
            }
        }
        // An accepted case must store its top reading on both the new and the modified row.
        EXPECT_EQ(meters(QStringLiteral("水表编号 in ('M500', 'M002') and 最大示数 = ?"), {c.largest}),
                  c.refusal.isEmpty() ? 2 : 0);
        // Removes M500 and puts M002 back to 99999 with no digits, so every case meets the same
        // rows.
        sql(QStringLiteral("delete from E_水表信息 where 水表编号 = 'M500'"));
        sql(QStringLiteral("update E_水表信息 set 最大示数 = 99999, 示数位数 = null where 水表编号 = 'M002'"));
    }
    // The grid refuses the same.
    sql(QStringLiteral("update E_水表信息 set 示数位数 = 5, 初始示数 = 50000 where 水表编号 = 'M002'"));
    const QVariant id = rowId(conn(), QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'M002'"));
    const datb::CellEdits edits = datb::meterList().edits;
    EXPECT_EQ(edits.write(conn(), {id, QStringLiteral("初始示数"), QStringLiteral("100000")}).notice.text,
              above.arg(QStringLiteral("99999")));
    EXPECT_EQ(edits.write(conn(), {id, QStringLiteral("示数位数"), QStringLiteral("4")}).notice.text,
              above.arg(QStringLiteral("9999")));
    EXPECT_EQ(edits.write(conn(), {id, QStringLiteral("示数位数"), QStringLiteral("10")}).notice.text, digitsRange);
    EXPECT_TRUE(edits.write(conn(), {id, QStringLiteral("示数位数"), QStringLiteral("6")}).done);
    EXPECT_EQ(meters(QStringLiteral("水表编号 = 'M002' and 最大示数 = 999999 and 示数位数 = 6 and 初始示数 = 50000")), 1);
}

// A meter is not deleted while a customer's register row or a master meter names it, whatever its state.
TEST_P(DatbMeters, DeletingIsRefusedWhileARegisterRowOrAMasterMeterNamesTheMeter) {
    // Each naming row blocks deletion: even a 暂停 customer row blocks it. The "nobody" case must
    // come last because it deletes M002, which the earlier cases still need.
    const struct {
        const char* name;
        QString naming;  // the row that names M002
        QString refusal;
    } cases[] = {
        {"a suspended customer", QStringLiteral("insert into G_抄表信息(用户编号,水表编号,用户状态) values('100001','M002','暂停')"),
         QStringLiteral("水表[M002]还有用户在用,不可以删除!")},
        {"a master meter", QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名) values('M002','北区','BQ')"),
         QStringLiteral("水表[M002]是总表的水表,不可以删除!")},
        {"nobody", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.naming.isEmpty()) sql(c.naming);
        const datb::Result r =
            datb::deleteMeter(conn(), rowId(conn(), QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'M002'")));
        EXPECT_EQ(r.notice.text, c.refusal);
        EXPECT_EQ(meters(QStringLiteral("水表编号 = 'M002'")), c.refusal.isEmpty() ? 0 : 1);
        EXPECT_EQ(meters(), c.refusal.isEmpty() ? 2 : 3);
        // Both naming tables are emptied so that the next case sees only its own row.
        sql(QStringLiteral("delete from G_抄表信息"));
        sql(QStringLiteral("delete from D_总表信息"));
    }
}

// M001, which is 在用, is refused with a single message and no question. M002 is asked about under
// 删除提示 and then deleted. 待回 and 作废 are refused the same way, while 待装 is not.
TEST_P(DatbMeters, DeletingAMeterInUseIsRefused) {
    auto w = openWindow();
    w->bsSkinButton11->click();
    ASSERT_TRUE(selectRow(w->sDBGridH, QStringLiteral("水表编号"), QStringLiteral("M001")));
    w->sButH3->click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().text, QStringLiteral("水表正在使用,不可以删除!"));
    EXPECT_EQ(meters(), 3);

    ASSERT_TRUE(selectRow(w->sDBGridH, QStringLiteral("水表编号"), QStringLiteral("M002")));
    w->sButH3->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("数据删除不可回复,你确实要删除水表:[M002]的信息吗?"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("删除提示"));
    EXPECT_EQ(meters(), 2);
    EXPECT_EQ(meters(QStringLiteral("水表编号 = 'M002'")), 0);

    for (const QString& state : {QStringLiteral("待回"), QStringLiteral("作废")})
        EXPECT_FALSE(datb::meterDeletionRefusal(state).empty());
    EXPECT_TRUE(datb::meterDeletionRefusal(QStringLiteral("待装")).empty());
}

// The column list offers no id column, and searching without a column is refused. An exact "M00"
// matches nothing, while fuzzy matching finds M001 and M002 but not M103.
TEST_P(DatbMeters, SearchIsExactOrFuzzyOnAnOfferedColumn) {
    auto w = openWindow();
    w->bsSkinButton11->click();
    w->sButH4->click();
    EXPECT_EQ(w->sCmbBoxHB1->findText(QStringLiteral("id")), -1);
    EXPECT_GE(w->sCmbBoxHB1->findText(QStringLiteral("水表状态")), 0);
    w->sButHB2->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请选择你要查找的范围."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("查找提示"));

    w->sCmbBoxHB1->setCurrentIndex(w->sCmbBoxHB1->findText(QStringLiteral("水表编号")));
    w->sEditHB1->setText(QStringLiteral("M00"));
    w->sButHB2->click();
    EXPECT_EQ(w->DataSource1->rowCount(), 0);
    w->sButH4->click();
    w->sCmbBoxHB1->setCurrentIndex(w->sCmbBoxHB1->findText(QStringLiteral("水表编号")));
    w->sEditHB1->setText(QStringLiteral("M00"));
    w->sCheckBoxHB2->setChecked(true);
    w->sButHB2->click();
    EXPECT_EQ(w->DataSource1->rowCount(), 2);

    // A key that is no column of the register never reaches the statement.
    datb::ListQuery list;
    datb::Notice refusal;
    // The search returns false for a key that is not a register column.
    EXPECT_FALSE(datb::meterSearchList(conn().dialect(), {QStringLiteral("1=1 or 水表编号"), QString(), false}, &list,
                                       &refusal));
    // Fuzzy on a number column matches its text.
    ASSERT_TRUE(datb::meterSearchList(conn().dialect(), {QStringLiteral("最大示数"), QStringLiteral("999"), true}, &list,
                                      &refusal));
    int rows = 0;
    for (QSqlQuery q = conn().exec(list.sql, list.params); q.next();) ++rows;
    // Fuzzy "999" on 最大示数 matches all three meters, whose 99999 holds it.
    EXPECT_EQ(rows, 3);
}

// Adds 260 meters. Every 13th, from i = 0, has a null number, and the rest repeat P000–P096 by i %
// 97, so only the id orders equal numbers. The unique makers 厂i let a single changed cell be
// counted.
TEST_P(DatbMeters, LongRegisterComesInPagesAndAnEditDeepInItWritesOneCell) {
    // Past one page, with repeated and missing meter numbers that only the id tells apart.
    ASSERT_TRUE(conn().runStep([](Step& step) {
        for (int i = 0; i < 260; ++i)
            step.exec(QStringLiteral("insert into E_水表信息(水表编号,规格型号,水表状态,生产厂家) values(?,?,?,?)"),
                      {i % 13 == 0 ? QVariant() : QVariant(QStringLiteral("P%1").arg(i % 97, 3, 10, QLatin1Char('0'))),
                       QStringLiteral("C20"), QStringLiteral("正品"), QStringLiteral("厂%1").arg(i)});
    }));
    auto w = openWindow();
    w->bsSkinButton11->click();
    datb::ListModel* list = w->DataSource1;
    ASSERT_EQ(w->sDBGridH->model(), list);
    // Only the first 100 rows are read on opening, and more are left to fetch.
    EXPECT_EQ(list->rowCount(), 100);
    EXPECT_TRUE(list->canFetchMore());
    list->fetchUpTo(INT_MAX);
    // The list has all 263 rows: 3 from the fixture and 260 added.
    ASSERT_EQ(list->rowCount(), meters());

    // The rows and values of the register's select, in its order.
    QSqlQuery all = sql(QStringLiteral("select * from E_水表信息 order by 水表编号, id"));
    // The list's rows and columns match select * ordered by number and then id, cell for cell.
    for (int r = 0; all.next(); ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            ASSERT_EQ(list->data(list->index(r, c)), all.value(c)) << "row " << r << " column " << c;

    const int row = 230;
    const QVariant id = list->data(list->index(row, list->idColumn()));
    const QString maker = list->text(row, QStringLiteral("生产厂家"));
    const QString state = list->text(row, QStringLiteral("水表状态"));
    const QModelIndex cell = list->index(row, list->columnOf(QStringLiteral("生产厂家")));
    // The maker cell must be editable, and setData writes only that cell of the row with that id.
    ASSERT_TRUE(list->flags(cell) & Qt::ItemIsEditable);
    EXPECT_TRUE(list->setData(cell, QStringLiteral("新厂")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表信息 where 生产厂家 = '新厂'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select 生产厂家 from E_水表信息 where id = ?"), {id}).toString(), QStringLiteral("新厂"));
    EXPECT_EQ(scalar(QStringLiteral("select 水表状态 from E_水表信息 where id = ?"), {id}).toString(), state);
    // The maker before the edit differed, so the single '新厂' row is the one just written.
    EXPECT_NE(maker, QStringLiteral("新厂"));
    // Read again after the edit from the row's page alone: the rows scrolled to are back and the cell
    // shows what was written.
    const int read = list->pagesRead();
    // The reread happens on the event loop, as exactly one page, not inside setData.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->pagesRead() - read, 1);
    ASSERT_EQ(list->rowCount(), meters());
    EXPECT_EQ(list->data(list->index(row, list->idColumn())), id);
    EXPECT_EQ(list->text(row, QStringLiteral("生产厂家")), QStringLiteral("新厂"));
}

// Adds 57 meters whose numbers repeat P000–P028 by i % 29, and reads the grid in pages of 4 rows
// with 2 pages held. After a row above the selection is deleted elsewhere, saving the modify
// rereads one page and keeps the same meter current.
TEST_P(DatbMeters, ModifyingAMeterFarDownComesBackAtItFromItsPage) {
    ASSERT_TRUE(conn().runStep([](Step& step) {
        for (int i = 0; i < 57; ++i)
            step.exec(QStringLiteral("insert into E_水表信息(水表编号,规格型号,水表状态,生产厂家) values(?,'C20','正品','厂')"),
                      {QStringLiteral("P%1").arg(i % 29, 3, 10, QLatin1Char('0'))});
    }));
    auto w = openWindow();
    w->bsSkinButton11->click();
    datb::ListModel* list = w->DataSource1;
    list->setPageSize(4);
    list->setWindowPages(2);
    w->bsSkinButton11->click();
    // The clerk scrolls far down and picks a meter there.
    ASSERT_TRUE(selectRow(w->sDBGridH, QStringLiteral("水表编号"), QStringLiteral("P027")));
    const int row = w->sDBGridH->currentIndex().row();
    // P027 sits beyond row 40, well past the two pages held at once.
    ASSERT_GT(row, 40);
    const QVariant id = list->data(list->index(row, list->idColumn()));
    // Another desk takes a meter out above it, in the page before its own.
    sql(QStringLiteral("delete from E_水表信息 where id = ?"), {list->data(list->index(row - row % 4 - 1, list->idColumn()))});
    w->sButH2->click();
    fillMeterDialog(*w, QStringLiteral("P027"));
    const int read = list->pagesRead();
    w->sButHA2->click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    // Saving rereads exactly one page, the current row's own.
    EXPECT_EQ(list->pagesRead() - read, 1);
    EXPECT_FALSE(w->sPanFrmHA->isVisible());
    // The same meter is current, with what was written; every row above reads as the register's select.
    const QModelIndex current = w->sDBGridH->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(list->data(list->index(current.row(), list->idColumn())), id);
    EXPECT_EQ(list->text(current.row(), QStringLiteral("生产厂家")), QStringLiteral("宁波水表"));
    // Every row is touched from last to first, and pending events are then run, before the ids are
    // compared.
    for (int r = list->rowCount() - 1; r >= 0; --r) (void)list->data(list->index(r, 0));
    QCoreApplication::processEvents();
    QVariantList ids;
    for (QSqlQuery all = sql(QStringLiteral("select id from E_水表信息 order by 水表编号, id")); all.next();) ids << all.value(0);
    ASSERT_EQ(list->rowCount(), ids.size());
    for (int r = 0; r < ids.size(); ++r) ASSERT_EQ(list->data(list->index(r, list->idColumn())), ids[r]) << "row " << r;
    EXPECT_EQ(list->data(list->index(w->sDBGridH->currentIndex().row(), list->idColumn())), id);
}

QUORVEL_DB_TEST(DatbMeters);

// A meter a row of an open plan names, a customer's or a master meter's, is deleted neither from the register
// nor from the stock: the row prices from its model. The plan's submission ends it.
class MeterInOpenPlan : public DbTest {
protected:
    // The plan name is shared by the plan row and by the plan's customer and master meter tables.
    const QString plan = QStringLiteral("2010N1_2010N2");
    // The plan is entered in state 录入示数 and its tables are created in one step for 居民. Any error
    // text is printed if that step fails.
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 计划状态) values (?, '录入示数')"), {plan});
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) { reading::createPlanTables(step, conn().dialect(), plan, {QStringLiteral("居民")}); }, &error))
            << error.toStdString();
    }
    // The refusal or error of deleting M002 from the register or from the stock; empty when it was deleted.
    QString deleteM002(bool stock) {
        // The id is looked up on each call because every case inserts M002 anew.
        const QVariant id = scalar(QStringLiteral("select id from E_水表信息 where 水表编号 = 'M002'"));
        if (stock) {
            const mtrm::Outcome out = mtrm::deleteMeter(conn(), id);
            // Text and error are joined, so a failing delete shows whichever one it produced.
            return out.text + out.error;
        }
        const datb::Result r = datb::deleteMeter(conn(), id);
        return r.notice.text + r.error;
    }
};

// The cases cover both the register and the stock, each with M002 in the customer table and in the
// master meter table. While the plan is 录入示数 the delete is refused, naming the plan; once the plan
// is 完成 the same delete succeeds with no text.
TEST_P(MeterInOpenPlan, IsDeletedOnlyOnceThePlanIsSubmitted) {
    const struct {
        const char* name;
        bool stock;
        QString table;
    } cases[] = {{"register, customer row", false, reading::customerTable(plan)},
                 {"stock, customer row", true, reading::customerTable(plan)},
                 {"register, master meter row", false, reading::masterTable(plan)},
                 {"stock, master meter row", true, reading::masterTable(plan)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plan goes back to 录入示数 because the previous case left it 完成.
        sql(QStringLiteral("update J_抄表计划 set 计划状态 = '录入示数'"));
        // M002 is inserted again because the previous case deleted it. This fixture starts with no
        // meters.
        sql(QStringLiteral("insert into E_水表信息(水表编号,水表状态) values('M002','正品')"));
        sql(QStringLiteral("insert into %1 (水表编号) values ('M002')").arg(c.table));
        EXPECT_EQ(deleteM002(c.stock), QStringLiteral("水表[M002]还在抄表计划[2010N1_2010N2]中,请在该计划提交以后再删除!"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'M002'")).toInt(), 1);
        sql(QStringLiteral("update J_抄表计划 set 计划状态 = '完成'"));
        EXPECT_EQ(deleteM002(c.stock), QString());
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'M002'")).toInt(), 0);
        // The plan row naming M002 is removed so that each case sees only its own row.
        sql(QStringLiteral("delete from %1").arg(c.table));
    }
}

QUORVEL_DB_TEST(MeterInOpenPlan);

}  // namespace
}  // namespace quorvel::test
