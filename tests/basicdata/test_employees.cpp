// Employees and rights: adding, modifying (password kept or replaced), deleting, and the rights taking effect.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "datb_fixture.h"
#include "employees.h"
#include "paged_rows.h"
#include "plan_tables.h"
#include "plans.h"
#include "quorvel/passwords.h"

namespace quorvel::test {
namespace {

// stored() puts the column name into the SQL text with arg() and binds only the employee name. It
// returns the first row's value as text.
class DatbEmployees : public DatbTest {
protected:
    QString stored(const QString& name, const QString& column) {
        return scalar(QStringLiteral("select %1 from A_职工信息 where 职工姓名 = ?").arg(column), {name}).toString();
    }
};

TEST_P(DatbEmployees, AddedEmployeeGetsTickedRightsAndHashedPasswordAndIsThenRefusedEverywhere) {
    auto w = openWindow();
    w->bsSkinButton7->click();
    EXPECT_EQ(logRows(QStringLiteral("进入基础数据员工信息模块")), 1);
    w->sButE1->click();
    EXPECT_EQ(w->sPanFrmEA->title(), QStringLiteral("添加员工信息"));
    EXPECT_EQ(w->sEditEA4->echoMode(), QLineEdit::Password);
    // The spaces around 002 are trimmed before it is stored, as the check on 职工工号 shows.
    w->sEditEA1->setText(QStringLiteral(" 002 "));
    w->sEditEA2->setText(QStringLiteral("李四"));
    w->sEditEA4->setText(QStringLiteral("secret"));
    w->sCheckBoxEA[4]->setChecked(true);  // 开票人员
    w->sCheckBoxEA[7]->setChecked(true);  // 财务查询
    w->sButEA2->click();
    EXPECT_TRUE(messages().empty());

    // All nine right columns are checked: only the two ticked boxes store 1, and every other right
    // stores 0.
    for (int i = 0; i < 9; ++i) {
        const QString column = QString::fromUtf8(datb::kRightColumns[i]);
        const bool granted = column == QStringLiteral("开票人员") || column == QStringLiteral("财务查询");
        EXPECT_EQ(stored(QStringLiteral("李四"), column), granted ? QStringLiteral("1") : QStringLiteral("0"))
            << column.toStdString();
    }
    EXPECT_EQ(stored(QStringLiteral("李四"), QStringLiteral("职工工号")), QStringLiteral("002"));
    const QString hash = stored(QStringLiteral("李四"), QStringLiteral("操作密码"));
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_EQ(checkPassword(QStringLiteral("secret"), hash), PasswordCheck::Match);
    // The list shows neither the password nor the surrogate key.
    EXPECT_LT(w->DataSource1->columnOf(QStringLiteral("操作密码")), 0);
    EXPECT_TRUE(w->sDBGridE->isColumnHidden(w->DataSource1->idColumn()));
    EXPECT_EQ(w->sDBGridE->property("displayWidth").toInt(), 10);
    // The two rows are 李四 and the employee the fixture already holds.
    EXPECT_EQ(w->DataSource1->rowCount(), 2);

    // Logged in as 李四, the window refuses every function and logs nothing more.
    const int logs = count(QStringLiteral("select count(*) from V_系统日志"));
    // A second window logged in as 002 gets only the two ticked rights.
    auto li = openWindow(QStringLiteral("002"));
    EXPECT_EQ(li->RightFlags[static_cast<int>(Right::Invoicer)], 1);
    EXPECT_EQ(li->RightFlags[static_cast<int>(Right::FinanceQuery)], 1);
    // Each of these panels refuses 李四 with exactly one message, and the log count afterwards shows
    // no entry was written for any of them.
    for (QPushButton* b : {li->bsSkinButton9, li->bsSkinButton7, li->bsSkinButton10, li->bsSkinButton17}) {
        messages().clear();
        b->click();
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().text, QStringLiteral("你不是系统管理员,没有操作权限！"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from V_系统日志")), logs);
}

TEST_P(DatbEmployees, AddingAnExistingNameIsRefusedAndTheDialogKeepsItsValues) {
    auto w = openWindow();
    w->bsSkinButton7->click();
    w->sButE1->click();
    w->sEditEA1->setText(QStringLiteral("009"));
    w->sEditEA2->setText(QStringLiteral("张三"));
    w->sButEA2->click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("职员的信息你已经设置,请重新设置员工的信息!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("客户申请提示提示"));
    // The refused add writes nothing; the one row is the 张三 the fixture holds.
    EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息")), 1);
    EXPECT_EQ(w->sEditEA1->text(), QStringLiteral("009"));
    EXPECT_TRUE(w->sPanFrmEA->isVisibleTo(w.get()));

    // A repeated employee number with another name is accepted.
    w->sEditEA2->setText(QStringLiteral("王五"));
    w->sEditEA1->setText(QStringLiteral("001"));
    messages().clear();
    w->sButEA2->click();
    EXPECT_TRUE(messages().empty());
    // Two rows with 001 show that 张三 already held that number and the duplicate number was still
    // accepted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息 where 职工工号 = '001'")), 2);
}

TEST_P(DatbEmployees, ModifyingKeepsOrReplacesThePassword) {
    addEmployee(QStringLiteral("003"), QStringLiteral("王五"));
    const QString before = stored(QStringLiteral("王五"), QStringLiteral("操作密码"));
    auto w = openWindow();
    w->bsSkinButton7->click();
    ASSERT_TRUE(selectRow(w->sDBGridE, QStringLiteral("职工工号"), QStringLiteral("003")));
    w->sButE2->click();
    EXPECT_EQ(w->sPanFrmEA->title(), QStringLiteral("修改员工信息"));
    EXPECT_EQ(w->sButEA2->text(), QStringLiteral("修改"));
    EXPECT_EQ(w->sEditEA2->text(), QStringLiteral("王五"));
    // The password box is empty when the modify dialog opens, and leaving it empty keeps the
    // stored hash, as the check after the save shows.
    EXPECT_TRUE(w->sEditEA4->text().isEmpty());
    w->sEditEA3->setText(QStringLiteral("5550001"));
    w->sCheckBoxEA[3]->setChecked(true);  // 抄表人员
    w->sButEA2->click();
    EXPECT_FALSE(w->sPanFrmEA->isVisibleTo(w.get()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息 where 联系电话 = '5550001' and 抄表人员 = 1 "
                                   "and 职工工号 = '003'")),
              1);
    EXPECT_EQ(stored(QStringLiteral("王五"), QStringLiteral("操作密码")), before);

    // The fields are number, name, telephone, password and two more left empty, so only the
    // password is given here.
    datb::EmployeeInput in{QStringLiteral("003"), QStringLiteral("王五"), QString(), QStringLiteral("new"), QString(), {}};
    // Called directly with an empty loaded input and one row id, it changes exactly one row, and
    // the new password is stored as a hash that matches.
    const datb::Result r =
        datb::modifyEmployee(conn(), rowId(conn(), QStringLiteral("A_职工信息"), QStringLiteral("职工姓名 = '王五'")), {}, in);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(checkPassword(QStringLiteral("new"), stored(QStringLiteral("王五"), QStringLiteral("操作密码"))),
              PasswordCheck::Match);
}

// The dialog stores a password only as its hash: when it cannot be made, adding and a modification that
// types a password are refused in words and write nothing; a modification without one needs no hash.
TEST_P(DatbEmployees, APasswordThatCannotBeHashedIsRefusedAndNothingWritten) {
    addEmployee(QStringLiteral("003"), QStringLiteral("王五"));
    const QString before = stored(QStringLiteral("王五"), QStringLiteral("操作密码"));
    auto w = openWindow();
    w->bsSkinButton7->click();
    const struct {
        const char* what;
        bool adding;
        const char* password;
        const char* refusal;  // empty: written
    } cases[] = {
        {"adding", true, "secret", "密码无法加密，职员信息没有添加，请稍后再试!"},
        {"modifying with a password", false, "new", "密码无法加密，职员信息没有修改，请稍后再试!"},
        {"modifying without one", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.adding) {
            w->sButE1->click();
            w->sEditEA2->setText(QStringLiteral("李四"));
        } else {
            ASSERT_TRUE(selectRow(w->sDBGridE, QStringLiteral("职工工号"), QStringLiteral("003")));
            w->sButE2->click();
        }
        w->sEditEA3->setText(QStringLiteral("5550002"));
        w->sEditEA4->setText(QString::fromUtf8(c.password));
        messages().clear();
        {
            // Hashing fails only while this object lives, so the save runs inside the block and
            // the reads afterwards do not.
            PasswordHashesFail failing;
            w->sButEA2->click();
        }
        // An empty refusal string marks the case where the save must go through.
        const bool written = !*c.refusal;
        if (written) {
            EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_EQ(messages().messages.size(), 1u);
            EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
            EXPECT_EQ(messages().last().text, QString::fromUtf8(c.refusal));
            EXPECT_TRUE(w->sPanFrmEA->isVisibleTo(w.get()));
            EXPECT_EQ(w->sEditEA3->text(), QStringLiteral("5550002"));
            w->sButEA1->click();
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息 where 联系电话 = '5550002'")), written ? 1 : 0);
        // The only add case is refused, so 李四 never appears.
        EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息 where 职工姓名 = '李四'")), 0);
        // 王五's hash is the same in every case, including the modify without a password that did
        // write.
        EXPECT_EQ(stored(QStringLiteral("王五"), QStringLiteral("操作密码")), before);
    }
}

// The modify dialog writes the employee it was filled from, whatever name is typed: a name another employee
// holds is refused as adding refuses it, and a row deleted since is refused, each leaving every row as it was.
TEST_P(DatbEmployees, ModifyingWritesTheEmployeeLoadedOrIsRefusedInWords) {
    addEmployee(QStringLiteral("003"), QStringLiteral("李四"), QStringLiteral("100000000"));
    addEmployee(QStringLiteral("004"), QStringLiteral("王五"), QStringLiteral("000000011"));
    const struct {
        const char* name;
        QString typedName;
        QString otherDesk;
        QString message;  // empty: saved
    } cases[] = {
        {"a new name", QStringLiteral("李四新"), QString(), QString()},
        {"another employee's name", QStringLiteral("王五"), QString(),
         QStringLiteral("职员的信息你已经设置,请重新设置员工的信息!")},
        {"the row deleted since", QStringLiteral("李四"), QStringLiteral("delete from A_职工信息 where 职工工号 = '003'"),
         QStringLiteral("该记录已被其他操作员删除!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = openWindow();
        w->bsSkinButton7->click();
        ASSERT_TRUE(selectRow(w->sDBGridE, QStringLiteral("职工工号"), QStringLiteral("003")));
        w->sButE2->click();
        w->sEditEA2->setText(c.typedName);
        w->sEditEA3->setText(QStringLiteral("5550001"));
        // Right box 8 is unticked in every case; the 王五 check below shows this never reaches his
        // row.
        w->sCheckBoxEA[8]->setChecked(false);
        // The deletion happens after the dialog was filled, so the save meets a row that is gone.
        if (!c.otherDesk.isEmpty()) sql(c.otherDesk);
        messages().clear();
        w->sButEA2->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages().empty());
            EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息 where 职工姓名 = ? and 职工工号 = '003' "
                                           "and 联系电话 = '5550001'"),
                            {c.typedName}),
                      1);
        } else {
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().last().text, c.message);
            EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息 where 联系电话 = '5550001'")), 0);
        }
        // 王五 keeps his number, telephone and rights.
        EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息 where 职工姓名 = '王五' and 职工工号 = '004' "
                                       "and 联系电话 is null and 财务查询 = 1 and 系统管理 = 1 and 勘察人员 = 0")),
                  1);
        // 003 is rebuilt as it was, because the first case renamed it and the last case deleted
        // it.
        sql(QStringLiteral("delete from A_职工信息 where 职工工号 = '003'"));
        addEmployee(QStringLiteral("003"), QStringLiteral("李四"), QStringLiteral("100000000"));
    }
}

// A renamed employee stays the manager of what he looks after: his master meters, an installation surveyed
// with him as keeper, and the rows of the plan still open take the new name in the same step, and the next
// plan finds him with his telephone. Rows that record what he did, and a finished plan's, keep the old name.
TEST_P(DatbEmployees, ARenameCarriesIntoWhatTheEmployeeManagesAndNotIntoRecords) {
    addEmployee(QStringLiteral("004"), QStringLiteral("王五"));
    sql(QStringLiteral("update A_职工信息 set 联系电话 = '5550004' where 职工姓名 = '王五'"));
    // Two reading plans: one still being entered (录入示数) and one marked 完成.
    const QString open = QStringLiteral("2010N3_2010N4"), finished = QStringLiteral("2010N1_2010N2");
    for (const auto& [plan, state] : {std::pair{open, "录入示数"}, {finished, "完成"}}) {
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 计划状态) values (?, ?)"), {plan, QString::fromUtf8(state)});
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) { reading::createPlanTables(step, conn().dialect(), plan, {QStringLiteral("居民")}); }, &error))
            << error.toStdString();
        // Each plan's customer table gets one row naming 王五 as both 管理人员 and 收费人员. The checks
        // below expect only the open plan's 管理人员 to take the new name.
        sql(QStringLiteral("insert into %1 (用户编号, 所属总表, 管理人员, 收费人员) values ('100001', 'ZB-A', '王五', '王五')")
                .arg(reading::customerTable(plan)));
    }
    for (const auto& [meter, master, manager] : {std::tuple{"M1", "ZB-A", "王五"}, {"M2", "ZB-B", "王五"}, {"M3", "ZB-C", "张三"}})
        sql(QStringLiteral("insert into D_总表信息 (水表编号, 总表名称, 管理人员, 总表性质) values (?, ?, ?, '一级总表')"),
            {QString::fromUtf8(meter), QString::fromUtf8(master), QString::fromUtf8(manager)});
    // The two installations differ only in 传票状态, and only ZA-1's 维护人员 is expected to follow the
    // rename.
    sql(QStringLiteral("insert into Q_总表申请 (传票编号, 传票状态, 维护人员) values ('ZA-1', '3', '王五'), ('ZA-2', '5', '王五')"));
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 勘查人员, 施工人员) values ('KE-100001-2', '王五', '王五')"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额, 经办人员) values ('100001', 5, '王五')"));
    sql(QStringLiteral("insert into S_C水工工资 (员工姓名, 抄表计划) values ('王五', ?)"), {finished});
    sql(QStringLiteral("insert into V_系统日志 (姓名, 操作) values ('王五', '进入基础数据员工信息模块')"));

    // The loaded and renamed inputs differ only in the name, so the rename is the only change
    // written.
    const datb::EmployeeInput loaded{QStringLiteral("004"), QStringLiteral("王五"), QStringLiteral("5550004"), QString(),
                                     QString(), {}};
    datb::EmployeeInput renamed = loaded;
    renamed.name = QStringLiteral("王五一");
    const datb::Result r =
        datb::modifyEmployee(conn(), rowId(conn(), QStringLiteral("A_职工信息"), QStringLiteral("职工姓名 = '王五'")), loaded, renamed);
    ASSERT_TRUE(r.done);

    const struct {
        const char* what;
        QString select;
        const char* name;
    } rows[] = {
        {"his master meters", QStringLiteral("select 管理人员 from D_总表信息 where 水表编号 in ('M1', 'M2')"), "王五一"},
        {"another's master meter", QStringLiteral("select 管理人员 from D_总表信息 where 水表编号 = 'M3'"), "张三"},
        {"an installation surveyed", QStringLiteral("select 维护人员 from Q_总表申请 where 传票编号 = 'ZA-1'"), "王五一"},
        {"an installation archived", QStringLiteral("select 维护人员 from Q_总表申请 where 传票编号 = 'ZA-2'"), "王五"},
        {"the open plan's manager", QStringLiteral("select 管理人员 from %1").arg(reading::customerTable(open)), "王五一"},
        {"the open plan's cashier", QStringLiteral("select 收费人员 from %1").arg(reading::customerTable(open)), "王五"},
        {"the finished plan's manager", QStringLiteral("select 管理人员 from %1").arg(reading::customerTable(finished)), "王五"},
        {"a surveyor", QStringLiteral("select 勘查人员 from O_F故障营业"), "王五"},
        {"a fitter", QStringLiteral("select 施工人员 from O_F故障营业"), "王五"},
        {"an advance's clerk", QStringLiteral("select 经办人员 from E_预存水费"), "王五"},
        {"a wage report", QStringLiteral("select 员工姓名 from S_C水工工资"), "王五"},
        {"the log", QStringLiteral("select 姓名 from V_系统日志"), "王五"},
    };
    // Every row of each select must carry the expected name, and an empty result fails the check
    // rather than passing it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QList<QStringList> names = selectRows(conn(), row.select);
        ASSERT_FALSE(names.isEmpty());
        for (const QStringList& name : names) EXPECT_EQ(name.value(0), QString::fromUtf8(row.name));
    }

    // The next plan of his master meter gives its rows his new name and his telephone.
    sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价) values ('居民', 2.5)"));
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100002', '赵六')"));
    sql(QStringLiteral("insert into E_水表信息 (水表编号, 水表状态, 初始示数) values ('W1', '在用', 0)"));
    // Customer 100002 on meter W1 under ZB-B, one of the master meters he manages, gives the next
    // plan a row to build.
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 总表名称, 所属账本, 本组序号, 用户状态) "
                       "values ('100002', 'W1', '居民', 'ZB-B', '1', 1, '正常')"));
    const QString next = QStringLiteral("2010N5_2010N6");
    ASSERT_TRUE(reading::generatePlan(conn(), {next, QStringLiteral("2010-07-01"), {QStringLiteral("ZB-B")},
                                               QStringLiteral("5"), QStringLiteral("6")})
                    .written);
    // The new plan takes the renamed manager from ZB-B and the telephone 5550004 from his employee
    // row.
    EXPECT_EQ(selectRows(conn(), QStringLiteral("select 用户编号, 管理人员, 报修电话 from %1").arg(reading::customerTable(next))),
              (QList<QStringList>{{"100002", "王五一", "5550004"}}));
}

TEST_P(DatbEmployees, DeletingAsksAndRemovesEveryRowOfTheNameEvenOnesOwn) {
    auto w = openWindow();
    w->bsSkinButton7->click();
    ASSERT_TRUE(selectRow(w->sDBGridE, QStringLiteral("职工姓名"), QStringLiteral("张三")));
    // The first confirmation is declined, so nothing is deleted and the one row stays.
    messages().answerNext(false);
    w->sButE3->click();
    EXPECT_EQ(messages().last().text, QStringLiteral("数据删除不可回复,你确实要删除员工:[张三]的信息吗?"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("员工删除提示"));
    EXPECT_EQ(messages().last().icon, MsgIcon::None);
    EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息")), 1);
    messages().answerNext(true);
    w->sButE3->click();
    // Once accepted, the delete removes the row and the grid empties.
    EXPECT_EQ(count(QStringLiteral("select count(*) from A_职工信息")), 0);
    EXPECT_EQ(w->DataSource1->rowCount(), 0);
}

TEST_P(DatbEmployees, TheGridWritesAnEditedCellToItsRow) {
    addEmployee(QStringLiteral("003"), QStringLiteral("王五"));
    auto w = openWindow();
    w->bsSkinButton7->click();
    ASSERT_TRUE(selectRow(w->sDBGridE, QStringLiteral("职工姓名"), QStringLiteral("王五")));
    const int row = w->sDBGridE->currentIndex().row();
    const QModelIndex cell = w->DataSource1->index(row, w->DataSource1->columnOf(QStringLiteral("家庭住址")));
    EXPECT_TRUE(w->DataSource1->flags(cell) & Qt::ItemIsEditable);
    // setData writes the cell to the database straight away: the stored value is already there
    // before any event runs, and the other employee's address stays empty.
    EXPECT_TRUE(w->DataSource1->setData(cell, QStringLiteral("东街1号")));
    EXPECT_EQ(stored(QStringLiteral("王五"), QStringLiteral("家庭住址")), QStringLiteral("东街1号"));
    EXPECT_EQ(stored(QStringLiteral("张三"), QStringLiteral("家庭住址")), QString());
    // The grid's text is read only after pending events have been processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->DataSource1->text(row, QStringLiteral("家庭住址")), QStringLiteral("东街1号"));
}

QUORVEL_DB_TEST(DatbEmployees);

}  // namespace
}  // namespace quorvel::test
