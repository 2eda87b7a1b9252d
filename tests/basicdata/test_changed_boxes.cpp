// The modify dialogs write only the boxes the clerk changed: a value another desk stored meanwhile under a
// box left alone stays, and a save with nothing changed writes nothing.
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

#include "datb_fixture.h"

namespace quorvel::test {
namespace {

// Fixture for the modify-dialog cases below; seed() puts back the rows every dialog loads before
// each run, and stored() takes a snapshot of a row so the run where nothing changed can be
// compared with it.
class DatbChangedBoxes : public DatbTest {
protected:
    // The rows the dialogs load, as they were before any desk changed them.
    void seed() {
        // Only employee 003 is removed, so any other employee rows the base fixture holds stay.
        // seed() runs once per case and run, so without this 003 would be added again on top of
        // the last run's row.
        sql(QStringLiteral("delete from A_职工信息 where 职工工号 = '003'"));
        // These six tables are emptied whole, so each run starts from the same rows whatever the
        // previous save or other-desk update wrote into them.
        for (const char* table : {"B_用水性质", "E_水表型号", "E_水表信息", "D_总表信息", "H_用户信息", "G_抄表信息"})
            sql(QStringLiteral("delete from ") + QString::fromUtf8(table));
        addEmployee(QStringLiteral("003"), QStringLiteral("李四"), QStringLiteral("100000000"));
        // The address starts as 东街, so the clerk's change to 西街 in the employee case is a real
        // change that can be counted.
        sql(QStringLiteral("update A_职工信息 set 联系电话 = '111', 家庭住址 = '东街' where 职工工号 = '003'"));
        // The 工业 row starts with 排污水费 1. The clerk changes it to 1.5 while the other desk raises
        // 水费单价 from 3 to 4.5, so each box has its own visible change.
        sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('工业',3,1,0.2),('居民',2,1,0.1)"));
        sql(QStringLiteral("insert into E_水表型号(水表型号) values('C20')"));
        // M300 starts as 正品, so the other desk's switch to 在用 is a real change. W9 and W1 are the
        // meters the master-meter row points to, first W9 and then W1 after the other desk moves
        // it.
        sql(QStringLiteral("insert into E_水表信息(水表编号,规格型号,初始示数,示数位数,检修人员,初始日期,最近校验,校验周期,"
                           "水表状态,生产厂家,最大示数) values('M300','C20',0,5,'赵六','2024-01-05','2024-01-05',6,'正品',"
                           "'杭州',99999),('W9','C20',0,5,'赵六','2024-01-05','2024-01-05',6,'在用','杭州',99999),"
                           "('W1','C20',0,5,'赵六','2024-01-05','2024-01-05',6,'在用','杭州',99999)"));
        // Every quota starts at 1.5, so the other desk's 水损定额 of 2.5 and its move from W9 to W1
        // both differ from what the dialog loaded.
        sql(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,管理人员,总表位置,户头定额,容量定额,水损定额,水损奖,"
                           "水损罚,收费分配率,水厂提留率,总表性质,集体用户损耗率,水工集体用户,水价结算) values('W9','北区','BQ',"
                           "'张三','北街',1.5,1.5,1.5,1.5,1.5,1.5,1.5,'一级总表',5,0,1)"));
        sql(QStringLiteral("insert into H_用户信息(用户编号,户主姓名,联系电话) values('200001','F','111')"));
        // Meter S1 belongs to customer 200001 under 北区 with 居民 and 最小需量 5. The kept check wants
        // 最小需量 still 5 beside the other desk's 工业, so the save must not write either register box
        // back.
        sql(QStringLiteral("insert into G_抄表信息(用户编号,水表编号,用水性质,用户性质,最小需量,总表名称,所属账本,本组序号) "
                           "values('200001','S1','居民','个人用户',5,'北区','1',1)"));
    }
    // Every value the select returns, row by row.
    QString stored(const QString& select) {
        // Each row becomes its column values joined by '|', and the rows are joined by newlines.
        // Two snapshots of the same select therefore compare as one string, column by column.
        QSqlQuery q = sql(select);
        QStringList rows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
};

// Each case runs twice: once saving with no box touched, where the stored row must not change at
// all, and once with one box changed, where only that change may land next to the other desk's
// value.
TEST_P(DatbChangedBoxes, AnotherDesksValueUnderAnUntouchedBoxStays) {
    using Step = std::function<void(TFRM_DATB&)>;
    const struct {
        const char* name;
        Step load;           // opens the panel, chooses the row and fills the modify dialog from it
        // A pointer to member, so one loop can check whether any case's dialog group box is shown,
        // whatever its name.
        QGroupBox* TFRM_DATB::*dialog;
        QString otherDesk;   // written after the dialog was filled, under a box the clerk leaves alone
        Step change;         // the box the clerk changes; none when the dialog has one box only
        Step save;
        // Only the customer save ends on a message (数据成功修改). For the other cases the message list
        // must stay empty and compares as an empty QString.
        QString report;      // the last message of a save, empty when none
        QString row;         // the loaded row as stored
        QString kept;        // counts 1 while the other desk's value holds
        QString landed;      // counts 1 once the clerk's change is stored
    } cases[] = {
        {"employees (another desk grants a right)",
         [this](TFRM_DATB& w) {
             w.bsSkinButton7->click();
             // An ASSERT inside a lambda returns only from the lambda. A missing row therefore
             // shows up as the dialog check after load failing, and that check stops the run.
             ASSERT_TRUE(selectRow(w.sDBGridE, QStringLiteral("职工工号"), QStringLiteral("003")));
             w.sButE2->click();
         },
         &TFRM_DATB::sPanFrmEA, QStringLiteral("update A_职工信息 set 财务查询 = 1 where 职工工号 = '003'"),
         [](TFRM_DATB& w) { w.sEditEA5->setText(QStringLiteral("西街")); },
         [](TFRM_DATB& w) { w.sButEA2->click(); }, QString(),
         QStringLiteral("select * from A_职工信息 where 职工工号 = '003'"),
         QStringLiteral("select count(*) from A_职工信息 where 职工工号 = '003' and 财务查询 = 1 and 勘察人员 = 1"),
         QStringLiteral("select count(*) from A_职工信息 where 职工工号 = '003' and 家庭住址 = '西街'")},
        {"use types (another desk raises the price)",
         [this](TFRM_DATB& w) {
             w.bsSkinButton10->click();
             ASSERT_TRUE(selectRow(w.sDBGridG, QStringLiteral("用水性质"), QStringLiteral("工业")));
             w.sButG2->click();
         },
         &TFRM_DATB::sPanFrmGB, QStringLiteral("update B_用水性质 set 水费单价 = 4.5 where 用水性质 = '工业'"),
         [](TFRM_DATB& w) { w.sEditGB3->setText(QStringLiteral("1.5")); },
         [](TFRM_DATB& w) { w.sButGB2->click(); }, QString(),
         QStringLiteral("select * from B_用水性质 where 用水性质 = '工业'"),
         QStringLiteral("select count(*) from B_用水性质 where 用水性质 = '工业' and 水费单价 = 4.5"),
         QStringLiteral("select count(*) from B_用水性质 where 用水性质 = '工业' and 排污水费 = 1.5")},
        {"customers (another desk changes the use type)",
         [this](TFRM_DATB& w) {
             w.bsSkinButton3->click();
             w.sButC1->click();
             w.sCmbBoxCA1->setCurrentIndex(w.sCmbBoxCA1->findText(QStringLiteral("北区")));
             // The customer grid stays empty until a search on a master meter has run, so 北区 is
             // chosen and searched before meter S1's row can be selected.
             w.sButCA2->click();
             ASSERT_TRUE(selectRow(w.sDBGridC, QStringLiteral("水表编号"), QStringLiteral("S1")));
             w.sButC2->click();
         },
         &TFRM_DATB::sPanFrmCB, QStringLiteral("update G_抄表信息 set 用水性质 = '工业' where 用户编号 = '200001'"),
         [](TFRM_DATB& w) { w.sEditCB4->setText(QStringLiteral("999")); },
         [](TFRM_DATB& w) { w.sButCB2->click(); }, QStringLiteral("数据成功修改"),
         QStringLiteral("select * from H_用户信息 h, G_抄表信息 g where h.用户编号 = '200001' and g.用户编号 = h.用户编号"),
         QStringLiteral("select count(*) from G_抄表信息 where 用户编号 = '200001' and 用水性质 = '工业' and 最小需量 = 5"),
         QStringLiteral("select count(*) from H_用户信息 where 用户编号 = '200001' and 联系电话 = '999'")},
        {"meters (another desk puts the meter in use)",
         [this](TFRM_DATB& w) {
             w.bsSkinButton11->click();
             ASSERT_TRUE(selectRow(w.sDBGridH, QStringLiteral("水表编号"), QStringLiteral("M300")));
             w.sButH2->click();
         },
         &TFRM_DATB::sPanFrmHA, QStringLiteral("update E_水表信息 set 水表状态 = '在用' where 水表编号 = 'M300'"),
         [](TFRM_DATB& w) { w.sEditHA7->setText(QStringLiteral("宁波")); },
         [](TFRM_DATB& w) { w.sButHA2->click(); }, QString(),
         QStringLiteral("select * from E_水表信息 where 水表编号 = 'M300'"),
         QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'M300' and 水表状态 = '在用'"),
         QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'M300' and 生产厂家 = '宁波'")},
        {"meters (another desk changes the digits)",
         [this](TFRM_DATB& w) {
             w.bsSkinButton11->click();
             ASSERT_TRUE(selectRow(w.sDBGridH, QStringLiteral("水表编号"), QStringLiteral("M300")));
             w.sButH2->click();
         },
         &TFRM_DATB::sPanFrmHA,
         QStringLiteral("update E_水表信息 set 示数位数 = 6, 最大示数 = 999999 where 水表编号 = 'M300'"),
         [](TFRM_DATB& w) { w.sEditHA6->setText(QStringLiteral("12")); },
         [](TFRM_DATB& w) { w.sButHA2->click(); }, QString(),
         QStringLiteral("select * from E_水表信息 where 水表编号 = 'M300'"),
         QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'M300' and 示数位数 = 6 and 最大示数 = 999999"),
         QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'M300' and 校验周期 = 12")},
        {"master meters (another desk changes the meter)",
         [this](TFRM_DATB& w) {
             w.bsSkinButton12->click();
             ASSERT_TRUE(selectRow(w.sDBGridI, QStringLiteral("总表别名"), QStringLiteral("BQ")));
             w.sButI2->click();
         },
         &TFRM_DATB::sPanFrmIA, QStringLiteral("update D_总表信息 set 水表编号 = 'W1', 水损定额 = 2.5 where 总表别名 = 'BQ'"),
         [](TFRM_DATB& w) { w.sEditIA4->setText(QStringLiteral("南街")); },
         [](TFRM_DATB& w) { w.sButIA2->click(); }, QString(),
         QStringLiteral("select * from D_总表信息 where 总表别名 = 'BQ'"),
         QStringLiteral("select count(*) from D_总表信息 where 总表别名 = 'BQ' and 水表编号 = 'W1' and 水损定额 = 2.5"),
         QStringLiteral("select count(*) from D_总表信息 where 总表别名 = 'BQ' and 总表位置 = '南街'")},
        {"meter models (another desk renames the model)",
         [this](TFRM_DATB& w) {
             w.bsSkinButton17->click();
             ASSERT_TRUE(selectRow(w.sDBGridJ, QStringLiteral("水表型号"), QStringLiteral("C20")));
             w.sButJ2->click();
         },
         &TFRM_DATB::sPanFrm_JA, QStringLiteral("update E_水表型号 set 水表型号 = 'C25' where 水表型号 = 'C20'"), Step(),
         [](TFRM_DATB& w) { w.sBut_JA1->click(); }, QString(),
         QStringLiteral("select * from E_水表型号 order by 水表型号"),
         QStringLiteral("select count(*) from E_水表型号 where 水表型号 = 'C25'"), QString()},
    };
    for (const auto& c : cases) {
        for (const bool changing : {false, true}) {
            // A case without a change step gets only the run with nothing changed.
            if (changing && !c.change) continue;
            SCOPED_TRACE(std::string(c.name) + (changing ? ", a box changed" : ", nothing changed"));
            // Seeding again before every run undoes what the previous run's save and other-desk
            // update wrote.
            seed();
            auto w = openWindow();
            c.load(*w);
            // The dialog must already be filled before the other desk writes; otherwise the dialog
            // would simply load the new value and the test would prove nothing.
            ASSERT_TRUE((w.get()->*c.dialog)->isVisibleTo(w.get()));
            sql(c.otherDesk);
            // The snapshot is taken after the other desk's write. A save that wrote back every
            // loaded value would restore the old value and make this snapshot differ from the one
            // after the save.
            const QString before = stored(c.row);
            if (changing) c.change(*w);
            // Clearing here means only the save's own messages are compared with the case's
            // report.
            messages().clear();
            c.save(*w);
            // With no message the empty string is compared, which matches the cases whose report
            // is empty. On failure every message text is shown, joined by '|'.
            EXPECT_EQ(messages().empty() ? QString() : messages().last().text, c.report)
                << messages().texts().join(QLatin1Char('|')).toStdString();
            // In both runs the dialog closes once the save has gone through.
            EXPECT_FALSE((w.get()->*c.dialog)->isVisibleTo(w.get()));
            EXPECT_EQ(count(c.kept), 1);
            if (changing)
                EXPECT_EQ(count(c.landed), 1);
            else
                EXPECT_EQ(stored(c.row), before);  // nothing written
        }
    }
}

}  // namespace

QUORVEL_DB_TEST(DatbChangedBoxes);

}  // namespace quorvel::test
