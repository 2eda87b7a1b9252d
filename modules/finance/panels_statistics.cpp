// The charge-statistics and account-opening panels of the finance window.
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include "charge_statistics.h"
#include "form_kit.h"
#include "fncm_window.h"
#include "grid_export.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "settlement.h"

using namespace quorvel;
using namespace quorvel::finance;

void TFrm_FNCM::buildChargeStatisticsPanel()
{
    // Holds the statistics results. The window owns it, and it is swapped into sDBGridH in place
    // of the shared listQuery() model.
    statisticsModel_ = new QStandardItemModel(this);
    sPanFrmH = form::mainPanel(clientArea(), QStringLiteral("sPanFrmH"));
    sCmbBoxH = form::combo(sPanFrmH, QStringLiteral("sCmbBoxH"), true, 16);
    const QList<QWidget*> buttons =
        form::clickButtons(sPanFrmH, this,
                           {{"bsSkinSpeedButton14", "收费统计", &TFrm_FNCM::bsSkinSpeedButton14Click},
                            {"bsSkinSpeedButton15", "修改收费状态", &TFrm_FNCM::bsSkinSpeedButton15Click},
                            {"sButH", "导出报表", &TFrm_FNCM::sButHClick}});
    sDBGridH = form::listPanel(sPanFrmH, QList<QWidget*>{new QLabel(QStringLiteral("计划   "), sPanFrmH), sCmbBoxH} + buttons,
                               QStringLiteral("sDBGridH"), listQuery());

    // First sub-panel: the choice of grouping for 收费统计, run by bsSkinButton18Click.
    sPanFrm_HA = form::dialogPanel(sPanFrmH, QStringLiteral("sPanFrm_HA"), 320, 150);
    auto* choice = new QVBoxLayout(sPanFrm_HA);
    sRadBox_HA = form::named(new QRadioButton(QStringLiteral("按总表应收、已收统计"), sPanFrm_HA),
                             QStringLiteral("sRadBox_HA"));
    sRadBox_HB = form::named(new QRadioButton(QStringLiteral("按 收费人员、收费时间统计"), sPanFrm_HA),
                             QStringLiteral("sRadBox_HB"));
    choice->addWidget(sRadBox_HA);
    choice->addWidget(sRadBox_HB);
    const auto [run, closeStatistics] = dialogButtons(sPanFrm_HA, QStringLiteral("bsSkinButton18"),
                                                      QStringLiteral("确定"), &TFrm_FNCM::bsSkinButton18Click,
                                                      QStringLiteral("bsSkinButton17"));
    form::closingRow(choice, run, closeStatistics);

    // Second sub-panel: one customer's row, for putting a charge back to unprinted. sEdit_HB1
    // holds the number; sEdit_HB1Change fills the other fields.
    sPanFrm_HB = form::dialogPanel(sPanFrmH, QStringLiteral("sPanFrm_HB"), 360, 240);
    auto* form = new QGridLayout(sPanFrm_HB);
    sEdit_HB1 = form::edit(sPanFrm_HB, QStringLiteral("sEdit_HB1"), false);
    sEdit_HB2 = form::edit(sPanFrm_HB, QStringLiteral("sEdit_HB2"), true);
    sEdit_HB3 = form::edit(sPanFrm_HB, QStringLiteral("sEdit_HB3"), true);
    sEdit_HB4 = form::edit(sPanFrm_HB, QStringLiteral("sEdit_HB4"), true);
    sCmbBox_HB1 = form::combo(sPanFrm_HB, QStringLiteral("sCmbBox_HB1"), true, 8);
    form::labelledRows(form,
                       {QStringLiteral("用户编号"), QStringLiteral("所属总表"), QStringLiteral("户主姓名"),
                        QStringLiteral("开票金额"), QStringLiteral("收费人员")},
                       {sEdit_HB1, sEdit_HB2, sEdit_HB3, sEdit_HB4, sCmbBox_HB1});
    const auto [save, closeRevert] = dialogButtons(sPanFrm_HB, QStringLiteral("sBut_HB1"),
                                                   QStringLiteral("保存为未收费"), &TFrm_FNCM::sBut_HB1Click,
                                                   QStringLiteral("sBut_HB2"));
    form::closingRow(form, 5, save, closeRevert);

    // A double-click opens the revert dialog only while RevertMode is set. A change of the plan
    // box or the cashier box clears it through sCmbBoxHChange.
    connect(sDBGridH, &QTableView::doubleClicked, this, &TFrm_FNCM::sDBGridHDblClick);
    connect(sEdit_HB1, &QLineEdit::textChanged, this, &TFrm_FNCM::sEdit_HB1Change);
    connect(sCmbBoxH, &QComboBox::currentTextChanged, this, &TFrm_FNCM::sCmbBoxHChange);
    connect(sCmbBox_HB1, &QComboBox::currentTextChanged, this, &TFrm_FNCM::sCmbBoxHChange);
}

void TFrm_FNCM::buildAccountPanel()
{
    sPanFrmI = form::mainPanel(clientArea(), QStringLiteral("sPanFrmI"));
    auto* layout = new QHBoxLayout(sPanFrmI);
    auto* column = new QVBoxLayout;
    // Both date boxes share one setup and show dates as year/month/day.
    const auto dateBox = [this](const QString& name) {
        auto* edit = new QDateEdit(sPanFrmI);
        edit->setObjectName(name);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        return edit;
    };
    sDataTime_IA = dateBox(QStringLiteral("sDataTime_IA"));
    sDataTime_IB = dateBox(QStringLiteral("sDataTime_IB"));
    auto* count =
        form::clickButton(sPanFrmI, QStringLiteral("sBut_IA"), QStringLiteral("统计"), this, &TFrm_FNCM::sBut_IAClick);
    auto* close =
        form::clickButton(sPanFrmI, QStringLiteral("sBut_IB"), QStringLiteral("关闭"), this, &TFrm_FNCM::sBut_IBClick);
    column->addWidget(new QLabel(QStringLiteral("开始日期"), sPanFrmI));
    column->addWidget(sDataTime_IA);
    column->addWidget(new QLabel(QStringLiteral("结束日期"), sPanFrmI));
    column->addWidget(sDataTime_IB);
    column->addWidget(count);
    column->addWidget(close);
    column->addStretch(1);
    layout->addLayout(column);
    sRhEdit_IA = form::named(new QTextEdit(sPanFrmI), QStringLiteral("sRhEdit_IA"));
    // Plain text only; the account lines are appended as text.
    sRhEdit_IA->setAcceptRichText(false);
    layout->addWidget(sRhEdit_IA, 1);
}

// ---- 收费统计 ------------------------------------------------------------------------------------

void TFrm_FNCM::chargeGridOnList()
{
    // sDBGridH alternates between statisticsModel_ and listQuery(). Each list-filling path calls
    // this first, so fillList's rows land in the visible model. setModel runs only when the
    // statistics model is shown.
    if (sDBGridH->model() != listQuery())
        sDBGridH->setModel(listQuery());
}

void TFrm_FNCM::sButton_HClick()
{
    if (!enterPanel(sPanFrmH))
        return;
    chargeGridOnList();
    fillPlanBox(sCmbBoxH);
    try {
        // A failed cashier read is reported, and the panel still opens with the old cashier
        // entries.
        form::refillKeepingText(sCmbBox_HB1, cashiers(*SharedConnection));
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    }
    // The grid is refilled from chargeStatisticsSql only when clearing the statistics succeeded;
    // the outcome shows either way.
    const Outcome cleared = clearChargeStatistics(*SharedConnection);
    if (cleared.done())
        fillList(sDBGridH, chargeStatisticsSql());
    cleared.show();
    form::clearText(sCmbBoxH);
    // This is set after the plan box is cleared, because that box's text change runs
    // sCmbBoxHChange, which resets RevertMode.
    RevertMode = true;
    showMainPanel(sPanFrmH, QStringLiteral("[收费统计]"), QStringLiteral("工作模块:收费统计"));
}

void TFrm_FNCM::bsSkinSpeedButton14Click()
{
    // The grid is about to show grouped totals, which have no row to revert.
    RevertMode = false;
    popUpSubPanel(sPanFrm_HA, QStringLiteral("收费统计"));
}

void TFrm_FNCM::bsSkinButton18Click()
{
    const QString p = trimBlanks(sCmbBoxH->currentText());
    // With no plan the dialog stays open; with neither grouping chosen it just closes.
    if (p.isEmpty())
        return;
    if (sRadBox_HA->isChecked() || sRadBox_HB->isChecked()) {
        const ChargeStatistics result = runChargeStatistics(
            *SharedConnection, p, sRadBox_HA->isChecked() ? ChargeGrouping::ByMasterMeter : ChargeGrouping::ByCashier);
        // A failed run leaves the dialog and the grid as they were.
        if (!result.outcome.done()) {
            result.outcome.show();
            return;
        }
        // clear() also drops the old headers, so titles from a previous grouping never linger.
        // Each row of text becomes one row of items.
        statisticsModel_->clear();
        statisticsModel_->setHorizontalHeaderLabels(result.list.titles);
        for (const QStringList& values : result.list.rows) {
            QList<QStandardItem*> items;
            for (const QString& value : values)
                items << new QStandardItem(value);
            statisticsModel_->appendRow(items);
        }
        sDBGridH->setModel(statisticsModel_);
        form::setDisplayWidths(sDBGridH);
    }
    sPanFrm_HA->hide();
}

void TFrm_FNCM::bsSkinSpeedButton15Click()
{
    const QString p = trimBlanks(sCmbBoxH->currentText());
    if (p.isEmpty())
        return;
    // The name must pass reading::isValidPlanName before printedRows sees it.
    if (!reading::isValidPlanName(p)) {
        Messages::error(QStringLiteral("计划名称[%1]不能用作表名").arg(p));
        return;
    }
    chargeGridOnList();
    fillList(sDBGridH, printedRows(p).paged);
    // The printed rows are the list that a double-click reverts from.
    RevertMode = true;
}

void TFrm_FNCM::sDBGridHDblClick()
{
    if (!RevertMode)
        return;
    // A list without customers (the empty statistics list) has no row to revert.
    const int column = form::columnTitled(sDBGridH, QStringLiteral("用户编号"));
    const int row = form::currentRow(sDBGridH);
    if (column < 0 || row < 0)
        return;
    const QString customer = sDBGridH->model()->data(sDBGridH->model()->index(row, column)).toString();
    // The row clicked, of the customer's meters.
    const int meterColumn = form::columnTitled(sDBGridH, QStringLiteral("水表编号"));
    // Without a 水表编号 column, RevertedMeter is left empty.
    RevertedMeter =
        meterColumn < 0 ? QString() : sDBGridH->model()->data(sDBGridH->model()->index(row, meterColumn)).toString();
    {
        // setText emits nothing when the text is unchanged, so the signal is blocked and the
        // lookup is called directly below. It then runs exactly once for every double-click.
        const QSignalBlocker blocker(sEdit_HB1);
        sEdit_HB1->setText(customer);
    }
    sEdit_HB1Change();
    popUpSubPanel(sPanFrm_HB, QStringLiteral("修改收费状态"));
}

void TFrm_FNCM::sEdit_HB1Change()
{
    const QString p = trimBlanks(sCmbBoxH->currentText());
    const QString customer = trimBlanks(sEdit_HB1->text());
    // Numbers of five characters or fewer are not looked up: "12345" leaves the fields as they
    // are, while "123456" runs the query.
    if (p.isEmpty() || customer.size() <= 5)
        return;
    std::optional<ChargedCustomer> found;
    try {
        found = lookUpChargedCustomer(*SharedConnection, p, customer, RevertedMeter);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    // No match clears the meter and all three fields, so a stale customer never stays on show.
    RevertedMeter = found ? found->meter : QString();
    sEdit_HB2->setText(found ? found->master : QString());
    sEdit_HB3->setText(found ? found->name : QString());
    sEdit_HB4->setText(found ? found->amount : QString());
}

void TFrm_FNCM::sBut_HB1Click()
{
    const QString p = trimBlanks(sCmbBoxH->currentText());
    const QString customer = trimBlanks(sEdit_HB1->text());
    // The row shown: a number typed since the dialog showed it (too short to be looked up) is looked up now.
    if (reading::isValidPlanName(p)) {
        try {
            const std::optional<ChargedCustomer> found = lookUpChargedCustomer(*SharedConnection, p, customer, RevertedMeter);
            RevertedMeter = found ? found->meter : QString();
        } catch (const std::exception& e) {
            Messages::error(QString::fromUtf8(e.what()));
            return;
        }
    }
    const Outcome outcome = revertToUnprinted(*SharedConnection, p, customer, RevertedMeter,
                                              trimBlanks(sCmbBox_HB1->currentText()), today());
    // On failure the dialog stays open with its entries.
    if (!outcome.done()) {
        outcome.show();
        return;
    }
    chargeGridOnList();
    // After a revert, the list switches to the plan's unprinted rows.
    fillList(sDBGridH, notPrintedRows(p).paged);
    sPanFrm_HB->hide();
}

void TFrm_FNCM::sCmbBoxHChange()
{
    RevertMode = false;
}

void TFrm_FNCM::sButHClick()
{
    exportGridWithDialog(this, sDBGridH);
}

// ---- 开户统计 ------------------------------------------------------------------------------------

void TFrm_FNCM::bsSkinButton16Click()
{
    if (!enterPanel(sPanFrmI))
        return;
    sRhEdit_IA->clear();
    try {
        // The overall totals replace the text. An error leaves the lines appended so far, and the
        // panel still opens.
        for (const QString& line : overallAccountLines(accountTotals(*SharedConnection)))
            sRhEdit_IA->append(line);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    }
    // Both range boxes start at today, so a first count covers one day.
    sDataTime_IA->setDate(today());
    sDataTime_IB->setDate(today());
    showMainPanel(sPanFrmI, QStringLiteral("[开户统计]"), QStringLiteral("工作模块:开户统计"));
}

void TFrm_FNCM::sBut_IAClick()
{
    const QString from = dateText(sDataTime_IA->date());
    const QString to = dateText(sDataTime_IB->date());
    try {
        // Each count appends below what is shown, so successive ranges pile up under the overall
        // totals until the panel is entered again.
        for (const QString& line : rangeAccountLines(from, to, accountTotals(*SharedConnection, std::pair(from, to))))
            sRhEdit_IA->append(line);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    }
}

void TFrm_FNCM::sBut_IBClick()
{
    // Hides whichever main panel is current; with none, the click does nothing.
    if (CurrentPanel)
        CurrentPanel->hide();
}
