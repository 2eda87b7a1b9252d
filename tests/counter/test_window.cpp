#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPrinter>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSet>
#include <QTableView>
#include <QTableWidget>

#include "counter_fixture.h"
#include "customer_grid.h"
#include "halvex_window.h"
#include "invm_window.h"
#include "invoice_layout.h"
#include "jpeg.h"
#include "payment.h"
#include "quorvel/passwords.h"
#include "quorvel/settings.h"
#include "settlement.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

// The desk's window; the invoice window is ::TFrm_INVM.
using quorvel::counter::TFrm_INVM;

const QString kPlant = QStringLiteral("一水厂");

class CounterWindow : public CounterTest {
protected:
    void SetUp() override
    {
        CounterTest::SetUp();
        if (HasFatalFailure())
            return;
        Connection central;
        QString error;
        ASSERT_TRUE(central.open(paramsFor(centralDb()), &error)) << error.toStdString();
        central.exec(QStringLiteral("insert into sysfilename (sjk_Caption, sjk_Name) values (?, ?)"), {kPlant, plantDb()});
        central.close();
        addCashier("007", "王五", "pw  ", 1, 0);
        addCashier("008", "赵六", "pw", 0, 0);
        // Every page goes to a PDF file in the prints folder.
        previousChooser_ = invoice::setPrintTargetChooser(
            [](const QString& job) { return invoice::PrintTarget{QString(), invoice::newPdfPath(job)}; });
        window_ = std::make_unique<TFrm_INVM>();
        window_->today = [] { return kToday; };
        window_->previewInvoice = [this](const QImage& page) {
            ++previews_;
            EXPECT_FALSE(page.isNull());
            return printFromPreview_;
        };
    }
    void TearDown() override
    {
        window_.reset();
        invoice::setPrintTargetChooser(previousChooser_);
        CounterTest::TearDown();
    }

    TFrm_INVM& w() { return *window_; }

    void login(const QString& number, const QString& password)
    {
        w().bsSkinButton1Click();
        w().sCmbBoxA1->setCurrentText(kPlant);
        w().sEditA1->setText(number);
        w().sEditA1Exit();
        w().sEditA3->setText(password);
        w().sButA1Click();
    }

    void openChargingOn(const QString& plan)
    {
        w().bsSkinButton6Click();
        w().sCmbBox_EA->setCurrentIndex(w().sCmbBox_EA->findText(plan));
    }

    QString label(const char* code) { return w().previewLabels.value(QString::fromLatin1(code))->text(); }
    QStringList prints() { return QDir(invoice::printsFolder()).entryList({"*.pdf"}, QDir::Files); }

    std::unique_ptr<TFrm_INVM> window_;
    invoice::PrintTargetChooser previousChooser_;
    int previews_ = 0;
    bool printFromPreview_ = true;
};

TEST_P(CounterWindow, StartsDisconnectedWithASettingsFile)
{
    EXPECT_EQ(w().windowTitle(), "Quorvel---大厅开票管理");
    EXPECT_EQ(w().statusText(0), "连接信息：与服务器断开");
    EXPECT_EQ(w().statusText(1), "当前用户:与服务器断开");
    EXPECT_EQ(w().statusText(2), "工作模块:与服务器断开");
    EXPECT_EQ(w().statusText(3), "工作区域:与服务器断开");
    EXPECT_FALSE(w().MyAdoConnect.isOpen());
    EXPECT_TRUE(QFileInfo::exists(settingsFilePath()));

    w().bsSkinButton2Click();
    EXPECT_EQ(messages().last().text, "你还没有登陆，请登录！");
    EXPECT_EQ(messages().last().caption, "提示");
    w().bsSkinButton6Click();
    EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
}

TEST_P(CounterWindow, LoginRoadWithTheCounterTrimRule)
{
    w().bsSkinButton1Click();
    ASSERT_TRUE(w().MyAdoConnect.isOpen());
    EXPECT_EQ(w().sCmbBoxA1->count(), 1);
    EXPECT_EQ(w().sCmbBoxA1->itemText(0), kPlant);
    EXPECT_EQ(w().statusText(2), "工作模块:系统登录");
    EXPECT_TRUE(w().loginPanel->isVisibleTo(&w()));

    // A partly typed name connects nowhere.
    w().sCmbBoxA1->setCurrentText("一");
    EXPECT_EQ(w().MyAdoConnect.catalogue(), centralDb());
    w().sCmbBoxA1->setCurrentText(kPlant);
    EXPECT_EQ(w().MyAdoConnect.catalogue(), plantDb());

    w().sEditA1->setText("999");
    w().sEditA1Exit();
    EXPECT_EQ(messages().last().text, "你输入的该用户不存在！重新输入职工工号！");
    EXPECT_EQ(messages().last().caption, "用户登录提示");
    // Nobody is logged in with an empty password when the number is unknown.
    for (const char* number : {"999", ""}) {
        w().sEditA1->setText(number);
        messages().clear();
        w().sButA1Click();
        ASSERT_EQ(messages().messages.size(), 1u) << number;
        EXPECT_EQ(messages().last().text, "你输入的该用户不存在！重新输入职工工号！");
        EXPECT_TRUE(w().OperatorName.isEmpty());
    }

    w().sEditA1->setText("007");
    w().sEditA1Exit();
    EXPECT_EQ(w().sEditA2->text(), "王五");
    // The typed text is not trimmed; the stored one is.
    w().sEditA3->setText("pw ");
    w().sButA1Click();
    EXPECT_EQ(messages().last().text, "你输入的密码不正确，请输入正确的用户密码！");
    EXPECT_TRUE(w().sEditA3->text().isEmpty());
    w().sEditA3->setText("pw");
    messages().clear();
    w().sButA1Click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(w().OperatorName, "王五");
    EXPECT_EQ(w().RightFlags[static_cast<int>(Right::Invoicer)], 1);
    EXPECT_EQ(w().statusText(0), "连接信息：成功连接到服务器");
    EXPECT_EQ(w().statusText(1), "用户信息：当前用户[王五]");
    EXPECT_EQ(w().statusText(2), "工作模块:无任何操作");
    EXPECT_EQ(w().statusText(3), "工作区域:一水厂");
    EXPECT_FALSE(w().loginPanel->isVisibleTo(&w()));
    // The plain-text password has become its hash, and still logs in.
    const QString stored = scalar("select 操作密码 from A_职工信息 where 职工工号 = '007'").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_EQ(checkPassword("pw", stored), PasswordCheck::Match);

    w().bsSkinButton3Click();
    EXPECT_FALSE(w().MyAdoConnect.isOpen());
    EXPECT_EQ(w().statusText(0), "连接信息：NULL");
    EXPECT_EQ(w().statusText(3), "工作区域:NULL");
    EXPECT_TRUE(w().OperatorName.isEmpty());
}

// An older catalogue that holds one caption twice: each entry of the desk's plant list opens its own plant; the
// caption typed names neither until an entry is chosen.
TEST_P(CounterWindow, EachEntryOfACaptionHeldTwiceOpensItsOwnPlant)
{
    const QString other = createExtraPlant();
    {
        Connection plant;
        ASSERT_TRUE(plant.open(paramsFor(other)));
        plant.exec(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员) values ('007', '李四', 'qq', 1)"));
        Connection central;
        ASSERT_TRUE(central.open(paramsFor(centralDb())));
        central.exec(QStringLiteral("insert into sysfilename (sjk_Caption, sjk_Name) values (?, ?)"), {kPlant, other});
    }
    w().bsSkinButton1Click();
    ASSERT_EQ(w().sCmbBoxA1->count(), 2);
    w().sCmbBoxA1->setCurrentText(kPlant);
    EXPECT_EQ(w().MyAdoConnect.catalogue(), centralDb());

    QStringList reached;
    for (const int entry : {0, 1, 0}) {
        SCOPED_TRACE(entry);
        w().sCmbBoxA1->setCurrentIndex(entry);
        EXPECT_EQ(w().sCmbBoxA1->currentText(), kPlant);
        const QString database = w().MyAdoConnect.catalogue();
        reached << database;
        w().sEditA1->setText("007");
        w().sEditA1Exit();
        EXPECT_EQ(w().sEditA2->text(), database == other ? "李四" : "王五");
    }
    EXPECT_NE(reached[0], reached[1]);
    EXPECT_EQ(reached[2], reached[0]);
    EXPECT_EQ(QSet<QString>(reached.begin(), reached.end()), (QSet<QString>{plantDb(), other}));

    w().sCmbBoxA1->setCurrentIndex(reached.indexOf(other));
    w().sEditA1->setText("007");
    w().sEditA1Exit();
    w().sEditA3->setText("qq");
    messages().clear();
    w().sButA1Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
    EXPECT_EQ(w().MyAdoConnect.catalogue(), other);
    EXPECT_EQ(w().statusText(3), "工作区域:" + kPlant);
    EXPECT_FALSE(w().OperatorName.isEmpty());
}

// The desk replaces a plain-text password it matched by its hash; when the hash cannot be made the cashier is
// logged in all the same, the plain text stays and he is told.
TEST_P(CounterWindow, APlainPasswordIsReplacedOnlyByItsHash)
{
    const struct {
        const char* what;
        bool hashFails;
        const char* said;  // empty: nothing
        bool hashed;
    } cases[] = {
        {"hash cannot be made", true, "密码无法加密，原密码没有改变，下次登录时再加密!", false},
        {"replaced", false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sql("update A_职工信息 set 操作密码 = 'pw' where 职工工号 = '008'");
        w().bsSkinButton1Click();
        w().sCmbBoxA1->setCurrentText(kPlant);
        w().sEditA1->setText("008");
        w().sEditA1Exit();
        w().sEditA3->setText("pw");
        messages().clear();
        {
            std::optional<PasswordHashesFail> failing;
            if (c.hashFails)
                failing.emplace();
            w().sButA1Click();
        }
        EXPECT_FALSE(w().OperatorName.isEmpty());
        EXPECT_EQ(messages().texts().join('|'), QString::fromUtf8(c.said));
        const QString stored = scalar("select 操作密码 from A_职工信息 where 职工工号 = '008'").toString();
        EXPECT_EQ(isPasswordHash(stored), c.hashed) << stored.toStdString();
        EXPECT_NE(checkPassword("pw", stored), PasswordCheck::Mismatch);
    }
}

// A plant that an older program left (at each earlier version, and one without any record) and one that a newer
// program made: the cashier's login is refused in words naming the database and what to do, and charging stays
// shut. Once the administrator has upgraded the older plant, the same login succeeds.
TEST_P(CounterWindow, LoginRefusesAPlantOfAnotherSchemaVersion)
{
    for (const int version : otherPlantVersions()) {
        SCOPED_TRACE(version);
        const bool newer = version > schema::currentVersion();
        const QString database = createExtraPlant(version);
        Connection plant;
        ASSERT_TRUE(plant.open(paramsFor(database)));
        plant.exec(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员) values ('007', '王五', 'pw', 1)"));
        const QString caption = QStringLiteral("旧水厂%1").arg(version);
        Connection central;
        ASSERT_TRUE(central.open(paramsFor(centralDb())));
        central.exec(QStringLiteral("insert into sysfilename (sjk_Caption, sjk_Name) values (?, ?)"), {caption, database});
        const auto logIn = [&] {
            messages().clear();
            w().bsSkinButton1Click();
            w().sCmbBoxA1->setCurrentText(caption);
            w().sEditA1->setText("007");
            w().sEditA1Exit();
            w().sEditA3->setText("pw");
            w().sButA1Click();
            return !w().OperatorName.isEmpty();
        };

        EXPECT_FALSE(logIn());
        ASSERT_EQ(messages().messages.size(), 1u) << messages().texts().join('|').toStdString();
        EXPECT_EQ(messages().last().caption, "用户登录提示");
        expectVersionRefusal(messages().last().text, database, newer);
        EXPECT_TRUE(w().sEditA3->text().isEmpty());
        EXPECT_TRUE(w().loginPanel->isVisibleTo(&w()));
        w().bsSkinButton6Click();
        EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
        if (newer)
            continue;
        QString error;
        ASSERT_TRUE(schema::upgrade(plant, &error)) << error.toStdString();
        EXPECT_TRUE(logIn());
        EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
        EXPECT_EQ(w().statusText(3), "工作区域:" + caption);
    }
}

// A catalogue of another version offers no plant: "系统登录" refuses it in words, shows no login panel and
// leaves the connection closed; once upgraded, the plants are offered.
TEST_P(CounterWindow, SystemLoginRefusesACatalogueOfAnotherSchemaVersion)
{
    Connection central;
    ASSERT_TRUE(central.open(paramsFor(centralDb())));
    for (const auto& c : otherSchemaVersions()) {
        SCOPED_TRACE(c.change.toStdString());
        central.exec(c.change);
        messages().clear();
        w().bsSkinButton1Click();
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().caption, "用户登录提示");
        EXPECT_TRUE(messages().last().text.contains(QString::fromUtf8(c.says))) << messages().last().text.toStdString();
        EXPECT_FALSE(w().MyAdoConnect.isOpen());
        EXPECT_FALSE(w().loginPanel->isVisibleTo(&w()));
        central.exec(QStringLiteral("drop table if exists schema_version"));
        QString error;
        ASSERT_TRUE(schema::upgrade(central, &error)) << error.toStdString();
        messages().clear();
        w().bsSkinButton1Click();
        EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
        EXPECT_EQ(w().sCmbBoxA1->count(), 1);
        w().loginPanel->hide();
    }
}

TEST_P(CounterWindow, LoginPanelLabelsAndButtonsAsTheDeskShowsThem)
{
    w().show();
    w().bsSkinButton1Click();
    auto* grid = qobject_cast<QGridLayout*>(w().loginPanel->layout());
    ASSERT_NE(grid, nullptr);
    grid->activate();
    const auto labelOf = [&](QWidget* box) {
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        return label ? label->text() : QString();
    };
    EXPECT_EQ(labelOf(w().sCmbBoxA1), "登录水厂");
    EXPECT_EQ(labelOf(w().sEditA1), "工      号");
    EXPECT_EQ(labelOf(w().sEditA2), "用户名");
    EXPECT_EQ(labelOf(w().sEditA3), "密     码");

    auto* login = w().loginPanel->findChild<QPushButton*>("sButA1");
    auto* cancel = w().loginPanel->findChild<QPushButton*>("sBuA2");
    ASSERT_TRUE(login && cancel);
    EXPECT_TRUE(login->isVisibleTo(&w()) && cancel->isVisibleTo(&w()));
    EXPECT_FALSE(login->geometry().adjusted(-1, -1, 1, 1).intersects(cancel->geometry()))
        << login->geometry().right() << " " << cancel->geometry().left();
}

TEST_P(CounterWindow, ChargingNeedsANewLoginAfterEveryConnect)
{
    const auto chargingOpens = [&] {
        w().bsSkinButton6Click();
        return w().sPanFrmE->isVisibleTo(&w());
    };
    const std::function<void()> reconnects[] = {
        [&] { w().bsSkinButton3Click(); },                   // 断开连接
        [&] { w().bsSkinButton1Click(); },                   // 系统登录
        [&] {                                                // 系统登录 and the plant chosen again
            w().bsSkinButton1Click();
            w().sCmbBoxA1->setCurrentText(kPlant);
        },
    };
    for (const auto& reconnect : reconnects) {
        login("007", "pw");
        ASSERT_TRUE(chargingOpens());
        reconnect();
        messages().clear();
        EXPECT_FALSE(chargingOpens());
        EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
        EXPECT_EQ(messages().last().caption, "提示");
        EXPECT_TRUE(w().OperatorName.isEmpty());
        EXPECT_EQ(w().RightFlags[static_cast<int>(Right::Invoicer)], 0);
    }
    login("007", "pw");
    EXPECT_TRUE(chargingOpens());
}

TEST_P(CounterWindow, SettingsAreWrittenToTheSettingsFile)
{
    const DatabaseSettings before = DatabaseSettings::load();
    w().bsSkinButton7Click();
    w().sEdit_BA->setText("dbuser");
    w().sBut_BAClick();  // no password: nothing written, boxes kept
    EXPECT_EQ(w().sEdit_BA->text(), "dbuser");
    EXPECT_EQ(DatabaseSettings::load().user, before.user);
    w().sEdit_BB->setText("secret");
    w().sBut_BAClick();
    EXPECT_EQ(DatabaseSettings::load().user, "dbuser");
    EXPECT_EQ(DatabaseSettings::load().password, "secret");
    EXPECT_TRUE(w().sEdit_BA->text().isEmpty());
    w().sEdit_AA->setText("/nowhere");
    w().sBut_AAClick();
    EXPECT_EQ(DatabaseSettings::load().server, "/nowhere");

    // Reopening the panel shows the tab on top again: its boxes are emptied.
    for (const int tab : {1, 0}) {
        w().sPageControl->setCurrentIndex(tab);
        for (QLineEdit* box : {w().sEdit_AA, w().sEdit_BA, w().sEdit_BB})
            box->setText("typed");
        w().bsSkinButton7Click();
        EXPECT_EQ(w().sEdit_AA->text().isEmpty(), tab == 0) << tab;
        EXPECT_EQ(w().sEdit_BA->text().isEmpty(), tab == 1) << tab;
        EXPECT_EQ(w().sEdit_BB->text().isEmpty(), tab == 1) << tab;
    }
}

TEST_P(CounterWindow, ChargingNeedsTheInvoiceOrAdminRight)
{
    login("008", "pw");
    ASSERT_EQ(w().OperatorName, "赵六");
    w().bsSkinButton6Click();
    EXPECT_EQ(messages().last().text, "你没有该功能的操作权限!");
    EXPECT_FALSE(w().sPanFrmE->isVisibleTo(&w()));
}

TEST_P(CounterWindow, ChargePrintToPdfAndBook)
{
    addRow(kTable, "100001", 1, metered("87.50"));
    addRow(kTable, "100002", 2, metered("10"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', 3)"));
    login("007", "pw");
    messages().clear();
    w().bsSkinButton6Click();
    ASSERT_TRUE(w().sPanFrmE->isVisibleTo(&w()));
    EXPECT_EQ(w().sPanFrmE->title(), "票据打印");
    EXPECT_EQ(w().LateFeeFactor, *Decimal::parse("0.057"));
    EXPECT_EQ(w().sCmbBox_EA->count(), 1);
    EXPECT_EQ(w().sGrid_EB->model()->columnCount(), 6);

    w().sButEA2Click();
    EXPECT_EQ(messages().last().text, "请选择你要收费的计划！");
    w().sCmbBox_EA->setCurrentIndex(0);
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:\n今日收费户数:0");
    EXPECT_EQ(w().sCmbBox_EC1->count(), 2);

    w().sCmbBox_EC->setCurrentText("用户编号");
    w().sEdit_ED->setText("10000");
    w().sButEA2Click();
    ASSERT_EQ(w().sGrid_EB->model()->rowCount(), 2);
    EXPECT_EQ(w().sGrid_EB->model()->index(0, 1).data().toString(), "100001");

    // 87.50 × 0.057 = 4.9875 → 4.99; 92.49 invoiced as 92.
    w().sGrid_EBClick(0);
    EXPECT_EQ(w().CurrentCustomerNo, "100001");
    EXPECT_EQ(w().CurrentBillState, "未打印");
    EXPECT_EQ(label("je"), "92.00");
    EXPECT_EQ(label("g"), "贰");
    EXPECT_EQ(label("s"), "玖");
    EXPECT_EQ(label("b"), "￥");
    EXPECT_EQ(label("zpr"), "王五");
    EXPECT_EQ(label("sfr"), "张管");
    EXPECT_EQ(label("zprq"), "2010-05-20");
    EXPECT_EQ(w().sGrid_E->rowCount(), 1);

    w().sButEB2Click();
    EXPECT_EQ(messages().last().text, "你还没有输入票据编号，请你输入票据编号！");
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("91.99");
    w().sButEB2Click();
    EXPECT_EQ(messages().last().text, "你输入的实收金额小于应收金额，请检查是否输入错误？");
    EXPECT_EQ(previews_, 0);

    // Closing the preview without printing books nothing.
    w().sEdit_EF->setText("100");
    printFromPreview_ = false;
    w().sButEB2Click();
    EXPECT_EQ(previews_, 1);
    EXPECT_TRUE(prints().isEmpty());
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());

    printFromPreview_ = true;
    messages().clear();
    w().sButEB2Click();
    ASSERT_EQ(prints().size(), 1);
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, "提示");
    EXPECT_TRUE(messages().last().text.contains(prints().first())) << messages().last().text.toStdString();
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "5001");
    EXPECT_EQ(cell(kTable, "100001", "收费人员").toString(), "王五");
    EXPECT_EQ(balance("100001"), "11.00");  // 3 + (100 − 92)
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:92\n今日收费户数:1");
    EXPECT_TRUE(w().sEdit_EE->text().isEmpty());
    EXPECT_TRUE(w().sEdit_EF->text().isEmpty());
    EXPECT_TRUE(w().sEdit_ED->text().isEmpty());

    // The paid bill is not printed a second time, now or at the next click.
    w().sEdit_EE->setText("5002");
    w().sEdit_EF->setText("100");
    w().sButEB2Click();
    EXPECT_EQ(messages().last().text, "该用户已经打印！");
    w().sGrid_EBClick(0);
    EXPECT_EQ(messages().last().text, "该用户发票已经打印！");
    EXPECT_EQ(prints().size(), 1);
}

TEST_P(CounterWindow, EarlierBillIsBookedOnItsOwnRow)
{
    makePlan(kOldPlan, QStringLiteral("完成"));
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    addRow(kTable, "100001", 1, metered("10"));
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间) values ('100001', ?, '2010-04-01')"), {kOldPlan});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    ASSERT_EQ(w().sGrid_E->item(0, 2)->text(), kOldPlan);

    // 49 days × 0.003 = 0.147; 40 × 0.147 = 5.88: 45.88 invoiced as 46.
    w().sGrid_EClick(0);
    EXPECT_EQ(label("je"), "46.00");
    w().sEdit_EE->setText("6001");
    w().sEdit_EF->setText("60");
    w().sButEB2Click();
    EXPECT_EQ(cell(kOldTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kOldTable, "100001", "票据编号", 0), "6001");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());
    EXPECT_EQ(balance("100001"), "14.00");
    // The day totals are those of the plan chosen in the panel.
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:\n今日收费户数:0");
}

TEST_P(CounterWindow, EarlierBillsOfTwoMetersAreLoadedApart)
{
    // Customer 100001 left both meters' bills of the old plan unpaid: one listed with its meter, one listed
    // before the list named meters.
    makePlan(kOldPlan, QStringLiteral("完成"));
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    addRow(kOldTable, "100001", 2, metered("20"), QStringLiteral("未分配"));
    sql(QStringLiteral("update %1 set 水表编号 = 'S2' where 本组序号 = 2").arg(kOldTable));
    addRow(kTable, "100001", 1, metered("10"));
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间, 水表编号) values ('100001', ?, '2010-04-01', 'S2'), "
                       "('100001', ?, '2010-04-01', NULL)"),
        {kOldPlan, kOldPlan});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    ASSERT_EQ(w().sGrid_E->rowCount(), 2);
    EXPECT_EQ(w().sGrid_E->horizontalHeaderItem(4)->text(), "水表编号");
    // 49 days × 0.003 = 0.147: S2's 20 becomes 22.94, invoiced as 23; the row without a meter is the
    // customer's first unpaid bill by meter number, S100001's 40 with 5.88.
    for (int row = 0; row < 2; ++row) {
        const bool named = w().sGrid_E->item(row, 4) && w().sGrid_E->item(row, 4)->text() == "S2";
        w().sGrid_EClick(row);
        EXPECT_EQ(label("sbh"), named ? "S2" : "S100001");
        EXPECT_EQ(label("je"), named ? "23.00" : "46.00");
    }
    EXPECT_EQ(money(kOldTable, "100001", "滞纳金"), "5.88");
    EXPECT_EQ(scalar(QStringLiteral("select 开票金额 from %1 where 水表编号 = 'S2'").arg(kOldTable)).toString(), "23");
}

TEST_P(CounterWindow, ABillSettledAgainAfterTheClickShowsAgain)
{
    // Customer 100001 has two meters; the grid's second row is the second meter's bill.
    addRow(kTable, "100001", 1, metered("10"));
    addRow(kTable, "100001", 2, metered("40"));
    sql(QStringLiteral("update %1 set 水表编号 = 'S2' where 本组序号 = 2").arg(kTable));
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    ASSERT_EQ(w().sGrid_EB->model()->rowCount(), 2);
    ASSERT_EQ(w().sGrid_EB->model()->index(1, 3).data().toString(), "S2");
    // 40 × 0.057 = 2.28: 42.28 invoiced as 42.
    w().sGrid_EBClick(1);
    EXPECT_EQ(label("je"), "42.00");
    EXPECT_EQ(label("sbh"), "S2");

    // Settled again meanwhile (a corrected reading): nothing is booked and the bill shows what it now holds.
    sql(QStringLiteral("update %1 set 抄表水费 = 60, 滞纳金 = 3.42, 本期金额 = 63.42, 开票金额 = 63, 累积欠费 = 0.42 "
                       "where 水表编号 = 'S2'")
            .arg(kTable));
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("50");
    messages().clear();
    w().sButEB2Click();
    ASSERT_FALSE(messages().messages.empty());
    EXPECT_EQ(messages().messages.back().caption, "提示");
    EXPECT_EQ(messages().messages.back().text, "该用户的水费已经变动，请重新查询！");
    EXPECT_EQ(previews_, 0);
    EXPECT_TRUE(prints().isEmpty());
    EXPECT_EQ(label("je"), "63.00");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());
    EXPECT_EQ(balance("100001"), "NULL");

    // The bill as shown now is booked, on its own row.
    w().sEdit_EF->setText("70");
    w().sButEB2Click();
    EXPECT_EQ(scalar(QStringLiteral("select 票据状态 from %1 where 水表编号 = 'S2'").arg(kTable)).toString(), "已打印");
    EXPECT_TRUE(scalar(QStringLiteral("select 票据状态 from %1 where 水表编号 = 'S100001'").arg(kTable)).isNull());
    EXPECT_EQ(balance("100001"), "7.00");
}

TEST_P(CounterWindow, ABillChangedOrPaidAtAnotherDeskDuringThePreviewPrintsNothing)
{
    setLateFee(false, QStringLiteral("0"), QStringLiteral("2010-05-01"));
    addRow(kTable, "100001", 1, metered("12"));
    addRow(kTable, "100002", 2, metered("20"));
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    ASSERT_EQ(label("je"), "12.00");
    // The desk's printer: each job the cashier confirms goes to a file of its own; a paper is a file written.
    invoice::setPrintTargetChooser([](const QString&) { return invoice::PrintTarget{"柜台打印机", QString()}; });
    int jobs = 0;
    w().printDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(home()).filePath(QStringLiteral("paper-%1.pdf").arg(++jobs)));
        return true;
    };
    const auto papers = [&] {
        int n = 0;
        for (const QFileInfo& f : QDir(home()).entryInfoList({"paper-*.pdf"}, QDir::Files))
            n += f.size() > 0 ? 1 : 0;
        return n;
    };
    // While the cashier looks at the preview, another desk (the fixture's own connection) acts on the bill.
    std::function<void()> otherDesk;
    w().previewInvoice = [&](const QImage&) {
        ++previews_;
        if (otherDesk)
            std::exchange(otherDesk, nullptr)();
        return true;
    };

    // Settled again at 15: no ticket at 12, nothing booked, and the bill shows what it now holds.
    otherDesk = [&] {
        sql(QStringLiteral("update %1 set 抄表水费 = 15, 本期金额 = 15, 开票金额 = 15 where 用户编号 = '100001'").arg(kTable));
    };
    w().sEdit_EE->setText("5000004");
    w().sEdit_EF->setText("20");
    messages().clear();
    w().sButEB2Click();
    EXPECT_EQ(previews_, 1);
    EXPECT_EQ(papers(), 0);
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, "提示");
    EXPECT_EQ(messages().last().text, "该用户的水费已经变动，请重新查询！");
    EXPECT_EQ(label("je"), "15.00");
    EXPECT_TRUE(cell(kTable, "100001", "票据状态").isNull());
    EXPECT_TRUE(cell(kTable, "100001", "票据编号").isNull());
    EXPECT_EQ(balance("100001"), "NULL");
    EXPECT_EQ(scalar("select count(*) from E_预存日志").toInt(), 0);

    // The number typed is still unused: the new amount goes out under it, once.
    EXPECT_EQ(w().sEdit_EE->text(), "5000004");
    w().sButEB2Click();
    EXPECT_EQ(papers(), 1);
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(money(kTable, "100001", "票据编号", 0), "5000004");
    EXPECT_EQ(money(kTable, "100001", "开票金额", 0), "15");
    EXPECT_EQ(balance("100001"), "5.00");
    w().sEdit_EE->setText("5000004");
    w().sEdit_EF->setText("20");
    w().sButEB2Click();
    EXPECT_EQ(messages().last().text, "该用户已经打印！");
    EXPECT_EQ(papers(), 1);

    // Paid at the other desk meanwhile: no second ticket for it.
    w().sGrid_EBClick(1);
    ASSERT_EQ(label("je"), "20.00");
    sql(QStringLiteral("update A_职工信息 set 开票人员 = 1 where 职工工号 = '008'"));
    otherDesk = [&] {
        const Bill shown = loadCurrentBill(conn(), kPlan, "100002", Decimal(), kToday);
        ASSERT_TRUE(bookPayment(conn(), {shown, "8000001", Decimal(20), Decimal(20), "赵六", "008", kToday}).done());
    };
    w().sEdit_EE->setText("5000005");
    w().sEdit_EF->setText("20");
    messages().clear();
    w().sButEB2Click();
    EXPECT_EQ(previews_, 3);
    EXPECT_EQ(papers(), 1);
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().text, "该票据已经收费，不能重复收费！");
    EXPECT_EQ(money(kTable, "100002", "票据编号", 0), "8000001");
    EXPECT_EQ(cell(kTable, "100002", "收费人员").toString(), "赵六");
    EXPECT_EQ(scalar("select count(*) from E_预存日志 where 用户编号 = '100002'").toInt(), 1);
}

TEST_P(CounterWindow, ABillWithoutAnAmountIsRefusedByName)
{
    // An empty charge item leaves the bill without an amount: the label shows ".00".
    addRow(kTable, "100001", 1, {"10", "", "0", "0", "0", "0", "0"});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    ASSERT_EQ(label("je"), ".00");
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("10");
    messages().clear();
    w().sButEB2Click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, "提示");
    EXPECT_EQ(messages().last().text, "应收金额必须是数字！");
    EXPECT_EQ(previews_, 0);
    EXPECT_TRUE(prints().isEmpty());
    EXPECT_TRUE(cell(kTable, "100001", "票据状态").isNull());
}

TEST_P(CounterWindow, AppliedLayoutPlacesThePreviewAndPrintsTheBackground)
{
    invoice::InvoiceLayout layout;
    layout.name = "标准票";
    layout.picture = jpeg(100, 60, Qt::yellow);
    layout.positions[invoice::fieldIndex("je")] = QPoint(40, 30);
    ASSERT_TRUE(invoice::storeLayout(conn(), layout, "80", "120").done());
    addRow(kTable, "100001", 1, metered("10"));

    login("007", "pw");
    openChargingOn(kPlan);
    w().sCmbBox_EB->setCurrentIndex(w().sCmbBox_EB->findText("标准票"));
    EXPECT_EQ(w().Img_Pj->width(), invoice::mmToPixels(120));
    EXPECT_EQ(w().Img_Pj->height(), invoice::mmToPixels(80));
    QLabel* je = w().previewLabels.value("je");
    EXPECT_TRUE(je->isVisibleTo(&w()));
    EXPECT_EQ(je->pos(), QPoint(40, 30) + w().Img_Pj->pos());
    EXPECT_FALSE(w().InvoicePicture.isNull());

    w().sButEA2Click();
    w().sGrid_EBClick(0);
    w().sRadBox_EA->setChecked(true);
    w().sEdit_EE->setText("7001");
    w().sEdit_EF->setText("20");
    w().sButEB2Click();
    ASSERT_EQ(prints().size(), 1);
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
}

TEST_P(CounterWindow, BillFollowsTheRowMovedByTheKeys)
{
    addRow(kTable, "100001", 1, metered("10"));
    addRow(kTable, "100002", 2, metered("20"));
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    ASSERT_EQ(w().sGrid_EB->model()->rowCount(), 2);
    EXPECT_TRUE(w().CurrentCustomerNo.isEmpty());  // filling the grid loads no bill

    const auto key = [&](QWidget* grid, Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
    };
    key(w().sGrid_EB, Qt::Key_Down);
    key(w().sGrid_EB, Qt::Key_Down);
    ASSERT_EQ(w().sGrid_EB->currentIndex().row(), 1);
    EXPECT_EQ(w().CurrentCustomerNo, "100002");
    EXPECT_EQ(label("yhbh"), "100002");
    EXPECT_EQ(label("je"), "21.00");  // 20 + 1.14, raised to the limits of settlement

    // "打印" books the highlighted bill.
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("21");
    w().sButEB2Click();
    EXPECT_EQ(cell(kTable, "100002", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());

    key(w().sGrid_EB, Qt::Key_Up);
    EXPECT_EQ(w().CurrentCustomerNo, "100001");
    EXPECT_EQ(label("je"), "11.00");
    EXPECT_EQ(w().CurrentBillState, "未打印");
}

TEST_P(CounterWindow, HistoryShowsItsColumnsWholeAndLoadsABillOnAClickOnly)
{
    // Customer 100001 left two bills of the old plan: S100001's unpaid, SB1000012345's printed.
    makePlan(kOldPlan, QStringLiteral("完成"));
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    addRow(kOldTable, "100001", 2, metered("20"), QStringLiteral("已打印"));
    sql(QStringLiteral("update %1 set 水表编号 = 'SB1000012345' where 本组序号 = 2").arg(kOldTable));
    addRow(kTable, "100001", 1, metered("10"));
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间, 水表编号) values ('100001', ?, '2010-04-01', "
                       "'S100001'), ('100001', ?, '2010-04-01', 'SB1000012345')"),
        {kOldPlan, kOldPlan});
    login("007", "pw");
    w().show();
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    QTableWidget* history = w().sGrid_E;
    ASSERT_EQ(history->rowCount(), 2);
    QCoreApplication::processEvents();

    // Every caption and cell whole, and all columns at once: no sideways scrolling.
    const QHeaderView* header = history->horizontalHeader();
    int columns = 0;
    for (int c = 0; c < header->count(); ++c) {
        columns += header->sectionSize(c);
        if (c == 0)
            continue;
        SCOPED_TRACE(history->horizontalHeaderItem(c)->text().toStdString());
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
        EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView*>(history)->sizeHintForColumn(c));
    }
    EXPECT_EQ(header->sectionSize(0), 8);
    EXPECT_LE(columns, history->viewport()->width());

    // The keys move through the history and load nothing; the bill on display stays.
    messages().clear();
    const auto key = [&](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(history, &press);
    };
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(history->currentRow(), 1);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(label("sbh"), "S100001");
    EXPECT_EQ(label("je"), "11.00");

    // A click loads the clicked bill, once.
    const auto click = [&](int row) {
        const QPoint at = history->visualItemRect(history->item(row, 1)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), history->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(history->viewport(), &event);
        }
    };
    click(0);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(label("sbh"), "S100001");
    EXPECT_EQ(label("je"), "46.00");  // 40 + 49 days × 0.003 × 40
    click(1);
    EXPECT_EQ(messages().texts(), QStringList{"该用户发票已经打印！"});
    EXPECT_EQ(label("sbh"), "SB1000012345");
}

TEST_P(CounterWindow, ALongSearchShowsItsRowsInPagesAndAnyRowLoadsItsBill)
{
    // Filed out of order. 100007 and 100003 share a position and keep the order they were filed in, across
    // the end of the first page.
    struct Row {
        const char* customer;
        int position;
        const char* amount;
        const char* master;
    };
    const Row rows[] = {{"100005", 2, "50", "M2"}, {"100002", 3, "20", "M1"}, {"100007", 2, "70", "M1"},
                        {"100003", 2, "30", "M1"}, {"100001", 1, "10", "M1"}, {"100004", 1, "40", "M2"},
                        {"100006", 10, "60", "M1"}};
    for (const Row& r : rows)
        addRow(kTable, QString::fromLatin1(r.customer), r.position, metered(r.amount), QVariant(),
               QString::fromLatin1(r.master));
    login("007", "pw");
    openChargingOn(kPlan);
    w().customerRows->list().setPageSize(2);
    w().customerRows->list().setWindowPages(2);
    w().sButEA2Click();

    QAbstractItemModel* grid = w().sGrid_EB->model();
    ASSERT_EQ(grid->rowCount(), 2);  // one page until the view asks for more
    while (grid->canFetchMore({}))
        grid->fetchMore({});
    QStringList customers;
    for (int r = 0; r < grid->rowCount(); ++r) {
        EXPECT_TRUE(grid->index(r, 0).data().toString().isEmpty());
        customers << grid->index(r, 1).data().toString();
    }
    EXPECT_EQ(customers, (QStringList{"100001", "100007", "100003", "100002", "100006", "100004", "100005"}));
    EXPECT_EQ(grid->columnCount(), 6);
    EXPECT_EQ(grid->headerData(5, Qt::Horizontal).toString(), "本组序号");
    EXPECT_EQ(w().sGrid_EB->columnWidth(0), 8);
    EXPECT_EQ(w().sGrid_EB->columnWidth(5), 70);
    EXPECT_TRUE(w().CurrentCustomerNo.isEmpty());

    // The second page has left memory by now; a click on its row reads it again. 30 × 1.057 = 31.71 → 32.
    w().sGrid_EB->setCurrentIndex(grid->index(2, 2));
    EXPECT_EQ(w().CurrentCustomerNo, "100003");
    EXPECT_EQ(label("sbh"), "S100003");
    EXPECT_EQ(label("je"), "32.00");
    // The last row: 50 × 1.057 = 52.85 → 53.
    w().sGrid_EB->setCurrentIndex(grid->index(6, 1));
    EXPECT_EQ(w().CurrentCustomerNo, "100005");
    EXPECT_EQ(label("je"), "53.00");

    // No match: one blank row.
    w().sEdit_ED->setText("9");
    w().sButEA2Click();
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->index(0, 1).data().toString().isEmpty());
    EXPECT_EQ(grid->columnCount(), 6);
}

TEST_P(CounterWindow, EarlierBillWithFactorZeroHasNoFee)
{
    makePlan(kOldPlan, QStringLiteral("完成"));
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    addRow(kTable, "100001", 1, metered("10"));
    // The late fee of that bill starts only after today.
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间) values ('100001', ?, '2010-06-01')"), {kOldPlan});
    login("007", "pw");
    openChargingOn(kPlan);
    w().sEdit_ED->setText("100001");
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    w().sGrid_EClick(0);
    EXPECT_EQ(money(kOldTable, "100001", "滞纳金"), "0.00");
    EXPECT_EQ(label("je"), "40.00");
}

TEST_P(CounterWindow, UnsettledCustomerIsChargedAsSettlementWould)
{
    const struct {
        const char* mode;
        const char* metered;
        const char* minimum;
    } cases[] = {
        {"用水量*用水单价", "30", "20"},
        {"基数*用水单价", "30", "20"},
        {"基数*用水单价", "10", "20"},
        {"(基数+用水量)*用水单价", "30", "20"},
    };
    login("007", "pw");
    openChargingOn(kPlan);
    int i = 0;
    for (const auto& c : cases) {
        ++i;
        // Twins on two master meters: the desk charges one before settlement, settlement the other.
        const QString desk = QStringLiteral("10000%1").arg(i), settled = QStringLiteral("20000%1").arg(i);
        const QString deskMaster = QStringLiteral("A%1").arg(i), settledMaster = QStringLiteral("B%1").arg(i);
        Items items = metered(c.metered);
        items[4] = QString::fromLatin1(c.minimum);
        addRow(kTable, desk, 1, items, QVariant(), deskMaster);
        addRow(kTable, settled, 1, items, QVariant(), settledMaster);
        sql(QStringLiteral("update %1 set 收费方式 = ? where 用户编号 in (?, ?)").arg(kTable),
            {QString::fromUtf8(c.mode), desk, settled});
        ASSERT_TRUE(finance::settleMasterMeter(conn(), kPlan, settledMaster, kToday).done());

        w().sEdit_ED->setText(desk);
        w().sButEA2Click();
        w().sGrid_EBClick(0);
        for (const char* column : {"抄表水费", "最小需量", "滞纳金", "本期金额", "开票金额", "累积欠费"})
            EXPECT_EQ(money(kTable, desk, column), money(kTable, settled, column)) << c.mode << " " << column;
        EXPECT_EQ(label("je"), money(kTable, settled, "开票金额", 0) + ".00") << c.mode;
    }
}

TEST_P(CounterWindow, PrintOffersThePrintDialog)
{
    addRow(kTable, "100001", 1, metered("10"));
    addRow(kTable, "100002", 2, metered("20"));
    invoice::setPrintTargetChooser([](const QString&) { return invoice::PrintTarget{"柜台打印机", QString()}; });
    const QString file = QDir(home()).filePath("dialog.pdf");
    int dialogs = 0;
    bool print = false;
    w().printDialog = [&](QPrinter& printer) {
        ++dialogs;
        // The cashier's choice: here a file and two copies.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCopyCount(2);
        return print;
    };
    login("007", "pw");
    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("20");

    // Cancelled in the dialog: nothing printed, nothing booked, nothing said.
    messages().clear();
    w().sButEB2Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), QString());

    print = true;
    w().sButEB2Click();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_TRUE(messages().empty());  // a printer: no PDF notice
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_TRUE(prints().isEmpty());
}

TEST_P(CounterWindow, DesignerMakesALayoutTheInvoiceWindowLists)
{
    login("007", "pw");
    w().bsSkinButton4Click();
    invoice::LayoutDesigner* designer = w().sPanFrmC;
    ASSERT_TRUE(designer->isVisibleTo(&w()));
    EXPECT_EQ(designer->title(), "票据样式管理");
    EXPECT_EQ(scalar("select 操作 from V_系统日志 where 姓名 = '王五'").toString(), "进入票据管理->票据样式管理系统");

    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = QDir(home()).filePath("form.jpg");
    ASSERT_TRUE(image.save(path, "JPG"));
    const auto previous = std::exchange(invoice::LayoutDesigner::pictureFileChooser(), [&](QWidget*) { return path; });
    designer->findChild<QPushButton*>("sBut_C1")->click();  // 加载票样 through the picture dialog
    invoice::LayoutDesigner::pictureFileChooser() = previous;
    ASSERT_FALSE(designer->DesignerPictureBytes.isEmpty());
    designer->sEdit_CC->setText("柜台票");
    designer->sEdit_CA->setText("80");
    designer->sEdit_CB->setText("120");
    EXPECT_EQ(designer->Img_CA->size(), QSize(invoice::mmToPixels(120), invoice::mmToPixels(80)));

    // Dragging the preview label of the amount moves the designer's amount label by the same offset.
    QLabel* je = designer->designerLabels[invoice::fieldIndex("je")];
    const QPoint before = je->pos();
    QLabel* preview = w().previewLabels.value("je");
    const QPoint previewAt = preview->pos();
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), preview->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(preview, &event);
    };
    mouse(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {32, 12}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {32, 12}, Qt::NoButton);
    EXPECT_EQ(je->pos(), before + QPoint(30, 10));
    EXPECT_EQ(preview->pos(), previewAt);

    messages().clear();
    designer->findChild<QPushButton*>("sBut_C2")->click();  // 票据入库
    EXPECT_TRUE(messages().empty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(scalar("select je_x from T_票据图片 where 票据名称 = '柜台票'").toInt(), je->x() - designer->Img_CA->x());
    designer->findChild<QPushButton*>("sBut_C3")->click();  // 关闭
    EXPECT_FALSE(designer->isVisibleTo(&w()));

    // The invoice window lists the layout the desk made.
    addCashier("010", "票员", "pw", 1, 0);
    ::TFrm_INVM invoices;
    invoices.attach(&conn(), "010", kPlant);
    invoices.show();  // reads the clerk's rights
    invoices.bsSkinButton4Click();
    ASSERT_EQ(invoices.sListBox_D->count(), 1);
    EXPECT_EQ(invoices.sListBox_D->item(0)->text(), "柜台票");
}

TEST_P(CounterWindow, LayoutManagerShowsTheCurrentEntryAndDeletesThatOne)
{
    const QByteArray bytes = jpeg(40, 20, Qt::green);
    const struct {
        const char* name;
        const char* length;
        const char* width;
    } samples[] = {{"甲票", "100", "200"}, {"乙票", "50", "80"}, {"丙票", "60", "90"}};
    for (const auto& sample : samples) {
        invoice::InvoiceLayout layout;
        layout.name = sample.name;
        layout.picture = bytes;
        ASSERT_TRUE(invoice::storeLayout(conn(), layout, sample.length, sample.width).done());
    }
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < w().sListBox_D->count(); ++i)
            names << w().sListBox_D->item(i)->text();
        return names;
    };
    const auto key = [&](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w().sListBox_D, &press);
    };
    login("007", "pw");
    w().bsSkinButton5Click();
    ASSERT_TRUE(w().sPanFrmD->isVisibleTo(&w()));
    ASSERT_EQ(listed(), (QStringList{"甲票", "乙票", "丙票"}));

    // Nothing shown yet: "删除票样" asks nothing and deletes nothing.
    messages().clear();
    w().sPanFrmD->findChild<QPushButton*>("bsSkinSpeedButton1")->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(invoice::layoutNames(conn()).size(), 3);

    // The keys move the highlight, and the layout shown follows it.
    w().sListBox_D->setFocus();
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    ASSERT_EQ(w().sListBox_D->currentRow(), 1);
    EXPECT_EQ(w().sMemo_D->toPlainText(), "票据名：乙票\n票据宽：80\n票据长：50");
    EXPECT_EQ(w().Img_D->size(), QSize(264, 165));
    // So does a highlight moved by the program.
    w().sListBox_D->setCurrentRow(2);
    EXPECT_EQ(w().sMemo_D->toPlainText(), "票据名：丙票\n票据宽：90\n票据长：60");
    EXPECT_FALSE(w().Img_D->pixmap().isNull());

    // "删除票样" deletes the layout shown, entry and row, and shows no other in its place.
    messages().answerNext(true);
    w().bsSkinSpeedButton1Click();
    EXPECT_EQ(messages().last().text, "删除票据将不可能回复，你确实要删除吗？");
    EXPECT_EQ(invoice::layoutNames(conn()), (QStringList{"甲票", "乙票"}));
    EXPECT_EQ(listed(), (QStringList{"甲票", "乙票"}));
    EXPECT_TRUE(w().Img_D->pixmap().isNull());
    messages().clear();
    w().bsSkinSpeedButton1Click();
    EXPECT_TRUE(messages().empty());

    // Up to 甲票 by key: that is the one that goes next.
    key(Qt::Key_Up);
    EXPECT_TRUE(w().sMemo_D->toPlainText().startsWith("票据名：甲票"));
    messages().answerNext(true);
    w().bsSkinSpeedButton1Click();
    EXPECT_EQ(invoice::layoutNames(conn()), QStringList{"乙票"});
    EXPECT_EQ(listed(), QStringList{"乙票"});
}

TEST_P(CounterWindow, PrintStateResetTakesTheMasterAsTyped)
{
    for (int p = 1; p <= 3; ++p)
        addRow(kTable, QStringLiteral("10000%1").arg(p), p, metered("1"), QStringLiteral("已打印"));
    addCashier("009", "管理员", "pw", 0, 1);
    login("009", "pw");
    openChargingOn(kPlan);
    w().sButEB3Click();
    ASSERT_TRUE(w().sPanFrmEC->isVisibleTo(&w()));

    // A master meter typed with a leading blank is no master meter of the plan.
    w().sCmbBox_EC1->setEditText(" M1");
    w().sEdit_EC1->setText("2");
    w().sEdit_EC2->setText("3");
    w().sBut_EC2Click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 = '未打印'").arg(kTable)).toInt(), 0);

    w().sButEB3Click();
    w().sCmbBox_EC1->setEditText("M1");
    w().sEdit_EC1->setText("2");
    w().sEdit_EC2->setText("3");
    w().sBut_EC2Click();
    EXPECT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100002", "票据状态").toString(), "未打印");
    EXPECT_EQ(cell(kTable, "100003", "票据状态").toString(), "未打印");
    EXPECT_FALSE(w().sPanFrmEC->isVisibleTo(&w()));
}

// The reset reopens paid bills: the cashier logged in when its "确定" is pressed must hold 系统管理, whoever
// opened the sub-panel; "重新登录" closes the sub-panel.
TEST_P(CounterWindow, PrintStateResetNeedsTheAdminRightOfTheCashierLoggedInNow)
{
    addRow(kTable, "100004", 1, metered("99"), QStringLiteral("已打印"));
    sql(QStringLiteral("update %1 set 票据编号 = 777, 收费人员 = '李会计'").arg(kTable));
    addCashier("009", "管理员", "pw", 0, 1);
    const struct {
        const char* next;  // the cashier who logs in after the administrator opened the sub-panel
        bool resets;
    } cases[] = {{"007", false}, {"009", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        sql(QStringLiteral("update %1 set 票据状态 = '已打印'").arg(kTable));
        login("009", "pw");
        openChargingOn(kPlan);
        w().sButEB3Click();
        ASSERT_TRUE(w().sPanFrmEC->isVisibleTo(&w()));
        w().bsSkinButton2Click();
        EXPECT_FALSE(w().sPanFrmEC->isVisibleTo(&w()));
        w().sEditA1->setText(c.next);
        w().sEditA1Exit();
        w().sEditA3->setText("pw");
        w().sButA1Click();
        ASSERT_EQ(w().EmployeeNo, c.next);
        openChargingOn(kPlan);
        // The sub-panel's "确定" as the administrator left it filled in.
        w().sCmbBox_EC1->setEditText("M1");
        w().sEdit_EC1->setText("1");
        w().sEdit_EC2->setText("1");
        messages().clear();
        w().sBut_EC2Click();
        EXPECT_EQ(cell(kTable, "100004", "票据状态").toString(), c.resets ? "未打印" : "已打印");
        if (!c.resets) {
            ASSERT_EQ(messages().messages.size(), 1u);
            EXPECT_EQ(messages().last().text, "你没有该功能的操作权限!");
            EXPECT_EQ(messages().last().caption, "提示");
        }
        EXPECT_EQ(cell(kTable, "100004", "收费人员").toString(), "李会计");
    }
}

// The cashier is the employee whose password was checked: his stored name is shown, booked and totalled,
// whatever the name box held; the box is read-only, after "重新登录" too.
TEST_P(CounterWindow, TheCashierIsTheEmployeeWhosePasswordWasChecked)
{
    addRow(kTable, "100001", 1, metered("88"));
    login("007", "pw");
    EXPECT_TRUE(w().sEditA2->isReadOnly());
    w().bsSkinButton2Click();
    EXPECT_TRUE(w().sEditA2->isReadOnly());
    w().sEditA2->setText("王五X");
    w().sEditA3->setText("pw");
    w().sButA1Click();
    EXPECT_EQ(w().OperatorName, "王五");
    EXPECT_EQ(w().sEditA2->text(), "王五");
    EXPECT_EQ(w().statusText(1), "用户信息：当前用户[王五]");

    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("100");
    w().sButEB2Click();
    ASSERT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100001", "收费人员").toString(), "王五");
    EXPECT_EQ(scalar("select 经办人员 from E_预存日志 where 用户编号 = '100001'").toString(), "王五");
    EXPECT_EQ(scalar("select 经办人员 from E_预存水费 where 用户编号 = '100001'").toString(), "王五");
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:93\n今日收费户数:1");
}

// An empty password logs nobody in, as at the console; an employee without a password is told to have one
// set in basic data.
TEST_P(CounterWindow, AnEmptyPasswordLogsNobodyIn)
{
    addCashier("011", "钱七", "", 1, 1);
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员) values ('012', '孙八', NULL, 1)"));
    const QString empty = QStringLiteral("你还没有输入用户密码！");
    const struct {
        const char* number;
        const char* typed;
        const char* caption;
        QString text;
    } cases[] = {
        {"007", "", "登录提示", empty},
        {"007", "  ", "登录提示", empty},
        {"011", "", "登录提示", empty},
        {"012", "", "登录提示", empty},
        {"011", "x", "用户登录提示", kNoPasswordSet},
        {"012", "pw", "用户登录提示", kNoPasswordSet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " '" + c.typed + "'");
        w().bsSkinButton1Click();
        w().sCmbBoxA1->setCurrentText(kPlant);
        w().sEditA1->setText(c.number);
        w().sEditA1Exit();
        w().sEditA3->setText(c.typed);
        messages().clear();
        w().sButA1Click();
        ASSERT_EQ(messages().messages.size(), 1u) << messages().texts().join('|').toStdString();
        EXPECT_EQ(messages().last().caption, c.caption);
        EXPECT_EQ(messages().last().text, c.text);
        EXPECT_TRUE(w().OperatorName.isEmpty());
        EXPECT_TRUE(w().loginPanel->isVisibleTo(&w()));
        w().bsSkinButton6Click();
        EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
    }
}

QUORVEL_DB_TEST(CounterWindow);

}  // namespace
