// Master meters, the charge-mode batch and the fee settings.
#include <QLabel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTableView>

#include "charge_modes.h"
#include "form_kit.h"
#include "datb_window.h"
#include "fee_settings.h"
#include "list_model.h"
#include "master_meters.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::datb;

namespace {

// A stored figure as the dialog shows it: the number without the column's trailing zeros.
QString figureText(const QString& stored)
{
    // Text that does not parse as a Decimal is shown exactly as stored.
    const std::optional<Decimal> value = Decimal::parse(stored);
    return value ? value->toString() : stored;
}

// A percentage box counts as used unless its stored figure is 0.
bool notZero(const QString& stored)
{
    const std::optional<Decimal> value = Decimal::parse(trimBlanks(stored));
    // A figure that is empty or does not parse counts as used, because !value is true. Only a
    // figure that parses to zero turns the check box off.
    return !value || !value->isZero();
}
}  // namespace

// ---- Master meters --------------------------------------------------------------------------------------

void TFRM_DATB::buildMasterMeters()
{
    // Every handler below reads the selected row from this grid and reloads it after a change.
    sDBGridI = listPanel(&sPanFrmI, "sPanFrmI", "总表管理", "sDBGridI", true,
                         {DATB_BUTTON(sButI1, "添加总表"), DATB_BUTTON(sButI2, "修改总表"),
                          DATB_BUTTON(sButI3, "删除总表")});

    form::Form form = dialogForm(&sPanFrmIA, sPanFrmI, "sPanFrmIA");
    sCmbBoxIA1 = dialogCombo(sPanFrmIA, "sCmbBoxIA1", true);
    sCmbBoxIA2 = dialogCombo(sPanFrmIA, "sCmbBoxIA2", true);
    auto edit = [this](const char* name) { return form::edit(sPanFrmIA, QString::fromUtf8(name)); };
    sEditIA1 = edit("sEditIA1");
    sEditIA2 = edit("sEditIA2");
    sEditIA4 = edit("sEditIA4");
    sEditIA5 = edit("sEditIA5");
    sEditIA6 = edit("sEditIA6");
    sEditIA7 = edit("sEditIA7");
    sEditIA8 = edit("sEditIA8");
    sEditIA9 = edit("sEditIA9");
    sEditIA10 = edit("sEditIA10");
    sEditIA11 = edit("sEditIA11");
    sEditIA12 = edit("sEditIA12");
    sEditIA13 = edit("sEditIA13");
    sEditIA14 = edit("sEditIA14");
    sEditIA15 = edit("sEditIA15");
    form.row(QStringLiteral("水表编号"), sCmbBoxIA1);
    form.row(QStringLiteral("总表名称"), sEditIA1);
    form.row(QStringLiteral("总表别名"), sEditIA2);
    form.row(QStringLiteral("管理人员"), sCmbBoxIA2);
    form.row(QStringLiteral("总表位置"), sEditIA4);
    // The order of the form.row calls is the order the rows appear in the dialog. The unit text is
    // the third argument.
    form.row(QStringLiteral("户头定额"), sEditIA5, QStringLiteral("元/户"));
    form.row(QStringLiteral("容量定额"), sEditIA6, QStringLiteral("%"));
    form.row(QStringLiteral("排污定额"), sEditIA7, QStringLiteral("%"));
    form.row(QStringLiteral("水损定额"), sEditIA8, QStringLiteral("%"));
    form.row(QStringLiteral("水损奖"), sEditIA9, QStringLiteral("元/点"));
    form.row(QStringLiteral("水损罚"), sEditIA10, QStringLiteral("元/点"));
    form.row(QStringLiteral("收费分配率"), sEditIA11, QStringLiteral("%"));
    form.row(QStringLiteral("水厂提留率"), sEditIA12, QStringLiteral("%"));
    form.row(QStringLiteral("水资源费分配"), sEditIA15, QStringLiteral("%"));
    sCheckBoxIA3 = form::named(new QCheckBox(QStringLiteral("核减集体用户，添加集体用户损耗率"), sPanFrmIA),
                               QStringLiteral("sCheckBoxIA3"));
    sCheckBoxIA4 =
        form::named(new QCheckBox(QStringLiteral("集体用户分配给水工的百分比"), sPanFrmIA), QStringLiteral("sCheckBoxIA4"));
    sCheckBoxIA5 =
        form::named(new QCheckBox(QStringLiteral("按照平均水价结算给水工"), sPanFrmIA), QStringLiteral("sCheckBoxIA5"));
    // Each option check box is followed by the percentage box it controls.
    form.row(QString(), sCheckBoxIA3);
    form.row(QString(), sEditIA13, QStringLiteral("%"));
    form.row(QString(), sCheckBoxIA4);
    form.row(QString(), sEditIA14, QStringLiteral("%"));
    form.row(QString(), sCheckBoxIA5);
    // Both percentage boxes start disabled. The connections at the end of this function enable
    // them when their check boxes are ticked.
    sEditIA13->setEnabled(false);
    sEditIA14->setEnabled(false);
    auto* kinds = new QHBoxLayout;
    auto* group = new QButtonGroup(sPanFrmIA);
    sCheckBoxIA1 = form::named(new QRadioButton(QStringLiteral("一级总表"), sPanFrmIA), QStringLiteral("sCheckBoxIA1"));
    sCheckBoxIA2 = form::named(new QRadioButton(QStringLiteral("水井总表"), sPanFrmIA), QStringLiteral("sCheckBoxIA2"));
    for (QRadioButton* kind : {sCheckBoxIA1, sCheckBoxIA2}) {
        group->addButton(kind);
        kinds->addWidget(kind);
    }
    // One button of the exclusive pair is always checked, which is why masterMeterBoxes can take
    // "not IA1" to mean 水井总表.
    sCheckBoxIA1->setChecked(true);
    form.wide(kinds);
    dialogButtons(form, sPanFrmIA, DATB_BUTTON(sButIA2, "添加"), &sButIA1, "sButIA1");

    connect(sCheckBoxIA3, &QCheckBox::toggled, sEditIA13, &QLineEdit::setEnabled);
    connect(sCheckBoxIA4, &QCheckBox::toggled, sEditIA14, &QLineEdit::setEnabled);
}

void TFRM_DATB::bsSkinButton12Click()
{
    openMainPanel({sPanFrmI, QStringLiteral("总表管理"), QStringLiteral("工作模块:总表管理"),
                   QStringLiteral("进入基础数据总表管理模块"), sDBGridI, masterMeterList(), 10, [this] {
                       // Managers are staff holding the 总表维护 right. Only meters whose state is 正品
                       // are offered, in id order and trimmed.
                       form::fillCombo(sCmbBoxIA2, staffWithRight(*SharedConnection, QStringLiteral("总表维护")));
                       QStringList stock;
                       for (const QString& m : columnValues(*SharedConnection,
                                                            QStringLiteral("select 水表编号 from E_水表信息 "
                                                                           "where 水表状态 = '正品' order by id"),
                                                            QStringLiteral("水表编号")))
                           stock << trimBlanks(m);
                       form::fillCombo(sCmbBoxIA1, stock);
                   }});
}

void TFRM_DATB::sButI1Click()
{
    openDialog(sPanFrmIA, QStringLiteral("添加总表表"), sButIA2, kAdd,
               {sEditIA1, sEditIA2, sEditIA4, sEditIA5, sEditIA6, sEditIA7, sEditIA8, sEditIA9, sEditIA10, sEditIA11,
                sEditIA12, sEditIA13, sEditIA14, sEditIA15});
    sCmbBoxIA1->setEditText(QString());
    sCmbBoxIA2->setEditText(QString());
    // The alias is disabled by sButI2Click, so it is enabled again here for a new master meter.
    sEditIA2->setEnabled(true);  // kind and check boxes keep their state
}

void TFRM_DATB::sButI2Click()
{
    openDialog(sPanFrmIA, QStringLiteral("修改总表"));
    // This text is not kAdd, so sButIA2Click takes the modify branch.
    sButIA2->setText(QStringLiteral("总表"));
    // loadedId_ is the same member the meter dialog fills, so it holds the id of whichever dialog
    // loaded a row last.
    loadedId_ = currentId(sDBGridI);
    auto text = [this](const char* column) { return current(sDBGridI, QString::fromUtf8(column)); };
    sCmbBoxIA1->setEditText(text("水表编号"));
    sEditIA1->setText(text("总表名称"));
    sEditIA2->setText(text("总表别名"));
    sCmbBoxIA2->setEditText(text("管理人员"));
    sEditIA4->setText(text("总表位置"));
    const std::pair<QLineEdit*, const char*> figures[] = {
        {sEditIA5, "户头定额"},   {sEditIA6, "容量定额"},   {sEditIA7, "排污定额"},      {sEditIA8, "水损定额"},
        {sEditIA9, "水损奖"},     {sEditIA10, "水损罚"},    {sEditIA11, "收费分配率"},   {sEditIA12, "水厂提留率"},
        {sEditIA13, "集体用户损耗率"}, {sEditIA14, "水工集体用户"}, {sEditIA15, "水资源费分配"}};
    // Every stored figure goes through figureText before it is shown.
    for (const auto& [box, column] : figures) box->setText(figureText(text(column)));
    (trimBlanks(text("总表性质")) == QStringLiteral("一级总表") ? sCheckBoxIA1 : sCheckBoxIA2)->setChecked(true);
    sEditIA2->setEnabled(false);  // the alias is the row's key
    // A zero loss rate unticks its check box, while an empty or non-numeric one ticks it (see
    // notZero).
    sCheckBoxIA3->setChecked(notZero(text("集体用户损耗率")));
    sCheckBoxIA4->setChecked(notZero(text("水工集体用户")));
    // Only a trimmed "0" unticks average-price settlement. An empty value ticks it.
    sCheckBoxIA5->setChecked(trimBlanks(text("水价结算")) != QStringLiteral("0"));
    // The enabled state is set directly as well, because setChecked emits toggled only when the
    // check state actually changes.
    sEditIA13->setEnabled(sCheckBoxIA3->isChecked());
    sEditIA14->setEnabled(sCheckBoxIA4->isChecked());
    // The snapshot is taken after every box and check box is set, so it reflects the row as
    // loaded.
    loadedMasterMeter_ = masterMeterBoxes();
}

MasterMeterInput TFRM_DATB::masterMeterBoxes() const
{
    auto t = [](QLineEdit* e) { return trimBlanks(e->text()); };
    MasterMeterInput in;
    in.meter = trimBlanks(sCmbBoxIA1->currentText());
    in.name = t(sEditIA1);
    in.alias = t(sEditIA2);
    in.manager = trimBlanks(sCmbBoxIA2->currentText());
    in.location = t(sEditIA4);
    in.perCustomer = t(sEditIA5);
    in.capacity = t(sEditIA6);
    in.sewage = t(sEditIA7);
    in.loss = t(sEditIA8);
    in.lossReward = t(sEditIA9);
    in.lossPenalty = t(sEditIA10);
    in.chargeShare = t(sEditIA11);
    in.plantShare = t(sEditIA12);
    in.resourceShare = t(sEditIA15);
    in.kind = sCheckBoxIA1->isChecked() ? QStringLiteral("一级总表") : QStringLiteral("水井总表");
    // An unticked option stores "0" whatever its box holds. For example, with IA3 unticked and "5"
    // left in IA13, the loss rate is saved as "0".
    in.collectiveLoss = sCheckBoxIA3->isChecked() ? t(sEditIA13) : QStringLiteral("0");
    in.collectiveReader = sCheckBoxIA4->isChecked() ? t(sEditIA14) : QStringLiteral("0");
    in.averagePrice = sCheckBoxIA5->isChecked();
    return in;
}

void TFRM_DATB::sButIA2Click()
{
    if (!connected()) return;
    const MasterMeterInput in = masterMeterBoxes();
    // The meter leaves the stock list only when it was picked from it.
    const int picked = sCmbBoxIA1->currentIndex();
    const bool fromList = picked >= 0 && sCmbBoxIA1->itemText(picked) == in.meter;

    if (sButIA2->text() == kAdd) {
        // After an add, the grid shows only rows with the new alias. On failure the dialog stays
        // open with its input.
        if (!showAdded(addMasterMeter(*SharedConnection, in), sDBGridI, masterMeterAliasList(in.alias))) return;
    } else {
        const int row = currentRow(sDBGridI);
        const Result r = modifyMasterMeter(*SharedConnection, loadedId_, loadedMasterMeter_, in);
        // A failed modify is reported and the dialog stays open.
        if (!r.done) return report(r);
        showList(sDBGridI, masterMeterList());
        restoreRow(sDBGridI, row);
    }
    closeSubPanel();
    if (fromList) sCmbBoxIA1->removeItem(picked);
}

void TFRM_DATB::sButI3Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(current(sDBGridI, QStringLiteral("总表名称")));
    if (!Messages::ask(QStringLiteral("提示"),
                       QStringLiteral("数据删除不可回复,你确实要删除总表 [") + name + QStringLiteral("] 的信息吗?")))
        return;
    const int row = currentRow(sDBGridI);
    const Result r = deleteMasterMeter(*SharedConnection, currentId(sDBGridI));
    // Only a non-empty error stops here. Otherwise the list is reloaded, the row restored, and r
    // is still reported so its outcome is shown.
    if (!r.error.isEmpty()) return report(r);
    showList(sDBGridI, masterMeterList());
    restoreRow(sDBGridI, row);
    report(r);
}

// ---- Charge modes ---------------------------------------------------------------------------------------

void TFRM_DATB::buildChargeModes()
{
    sDBGridK = listPanel(&sPanFrmK, "sPanFrmK", "修改收费方式", "sDBGridK", false,
                         {DATB_BUTTON(sBut_K1, "修改用户确定"), DATB_BUTTON(sBut_K2, "修改收费方式")});

    form::Form select = dialogForm(&sPanFrm_KA, sPanFrmK, "sPanFrm_KA");
    searchRows(select, sPanFrm_KA, {&sCmbBox_KA1, &sEdit_KA1, &sRad_KA1, &sRad_KA2},
               {"sCmbBox_KA1", "sEdit_KA1", "sRad_KA1", "sRad_KA2"});
    // Both combos are filled once when the panel is built, not each time the panel opens.
    form::fillCombo(sCmbBox_KA1, chargeModeKeys());
    dialogButtons(select, sPanFrm_KA, DATB_BUTTON(sBut_KA1, "用户确认"), &sBut_KA2, "sBut_KA2");

    form::Form mode = dialogForm(&sPanFrm_KB, sPanFrmK, "sPanFrm_KB", {DATB_BOX(sCmbBox_KB1, "收费方式")});
    form::fillCombo(sCmbBox_KB1, chargeModes());
    dialogButtons(mode, sPanFrm_KB, DATB_BUTTON(sBut_KB1, "修改"), &sBut_KB2, "sBut_KB2");
}

void TFRM_DATB::bsSkinButton13Click()
{
    openMainPanel({sPanFrmK, QStringLiteral("修改收费方式"), QStringLiteral("工作模块:批量修改收费方式"), QString(),
                   sDBGridK, emptyChargeModeList(), 15, {}});
    // Until sBut_KA1Click succeeds, writeChargeMode receives this empty selection.
    listedChargeModes_ = {};  // the window opens on an empty list
}

void TFRM_DATB::sBut_K1Click()
{
    // Only holders of the Applicant right may choose which customers to change.
    if (!hasRight(Right::Applicant)) {
        Messages::info(QStringLiteral("提示"), QStringLiteral("你没有权限进行此操作!"));
        return;
    }
    openDialog(sPanFrm_KA, QStringLiteral("用户确认"));
    sEdit_KA1->clear();
    // Index -1 leaves the field combo with no selection.
    sCmbBox_KA1->setCurrentIndex(-1);
}

void TFRM_DATB::sBut_KA1Click()
{
    if (!connected()) return;
    const ChargeModeSelection selection{trimBlanks(sCmbBox_KA1->currentText()), trimBlanks(sEdit_KA1->text()),
                                        sRad_KA2->isChecked()};
    const Result r = selectChargeModeCustomers(*SharedConnection, selection);
    if (!r.done) return report(r);
    // The selection is kept only after a successful select, so writeChargeMode acts on the same
    // selection that filled the list.
    listedChargeModes_ = selection;
    showList(sDBGridK, chargeModeWorkList(), 15);
    closeSubPanel();
}

void TFRM_DATB::sBut_K2Click()
{
    openDialog(sPanFrm_KB, QStringLiteral("修改收费方式"));  // the mode box keeps its last text
}

void TFRM_DATB::sBut_KB1Click()
{
    if (!connected()) return;
    // The mode is written for the stored selection. On success the list is reloaded, but the mode
    // dialog is not closed.
    const Result r = writeChargeMode(*SharedConnection, trimBlanks(sCmbBox_KB1->currentText()), listedChargeModes_);
    if (!r.done) return report(r);
    showList(sDBGridK, chargeModeWorkList(), 15);
}

// ---- Fee settings ---------------------------------------------------------------------------------------

void TFRM_DATB::buildFeeSettings()
{
    // The settings box stays hidden until openSettings shows it with one of its three sub-panels.
    sPanFrmL = new QGroupBox(QStringLiteral("滞纳金设置"), clientArea());
    sPanFrmL->setObjectName(QStringLiteral("sPanFrmL"));
    sPanFrmL->hide();

    form::Form late = dialogForm(&sPan_L, sPanFrmL, "sPan_L");
    sEdit_LA = form::edit(sPan_L, QStringLiteral("sEdit_LA"));
    // The suffix label carries the start-time caption, and the date editor sits on the row below
    // it.
    late.row(QStringLiteral("滞纳金标准"), sEdit_LA, QStringLiteral("%。   开始收取时间"));
    sDateEdit_LA = new QDateEdit(sPan_L);
    sDateEdit_LA->setObjectName(QStringLiteral("sDateEdit_LA"));
    sDateEdit_LA->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    sDateEdit_LA->setCalendarPopup(true);
    late.row(QString(), sDateEdit_LA);
    sRadCheck_LA = new QCheckBox(QStringLiteral("启用滞纳金收取"), sPan_L);
    sRadCheck_LA->setObjectName(QStringLiteral("sRadCheck_LA"));
    late.row(QString(), sRadCheck_LA);
    // The cancel button of both this panel and the minimum-quantity panel is wired to
    // sBut_LA2Click, which hides the whole settings box.
    dialogButtons(late, sPan_L, DATB_BUTTON(sBut_LA1, "保存设置"), &sBut_LA2, "sBut_LA2",
                  &TFRM_DATB::sBut_LA2Click);

    form::Form opening = dialogForm(&sPan_LB, sPanFrmL, "sPan_LB");
    sEdit_LB = form::edit(sPan_LB, QStringLiteral("sEdit_LB"));
    opening.row(QStringLiteral("开户费用"), sEdit_LB, QStringLiteral("元"));
    sBut_BA = form::button(sPan_LB, QStringLiteral("sBut_BA"), QStringLiteral("保存"));
    auto* saveLine = new QHBoxLayout;
    saveLine->addStretch(1);
    saveLine->addWidget(sBut_BA);
    opening.wide(saveLine);
    // The panel is made at least 360 by 120, so the centring in openSettings works with a sensible
    // size.
    sPan_LB->resize(sPan_LB->sizeHint().expandedTo(QSize(360, 120)));

    form::Form minimum = dialogForm(&sPan_LC, sPanFrmL, "sPan_LC",
                                    {DATB_BOX(sEdit_LC1, "原起收数", "吨"), DATB_BOX(sEdit_LC2, "", "吨")});
    dialogButtons(minimum, sPan_LC, DATB_BUTTON(sButM2, "保存设置"), &sButM1, "sButM1",
                  &TFRM_DATB::sBut_LA2Click);

    for (QLineEdit* e : {sEdit_LA, sEdit_LB, sEdit_LC1, sEdit_LC2}) installNumericFilter(e);
    // This save button is not made by dialogButtons, so its click is connected here.
    connect(sBut_BA, &QPushButton::clicked, this, &TFRM_DATB::sBut_BAClick);
}

void TFRM_DATB::openSettings(QGroupBox* shown, const QString& status, const QString& caption)
{
    // CurrentPanel is the outer box, so hiding CurrentPanel closes whichever sub-panel is showing.
    CurrentPanel = sPanFrmL;
    setStatusText(2, status);
    fillClientArea(sPanFrmL);
    for (QGroupBox* p : {sPan_L, sPan_LB, sPan_LC}) p->setVisible(p == shown);
    // The sub-panel is centred in the outer box. For example, 360x120 inside 800x600 moves to
    // (400-180, 300-60) = (220, 240).
    shown->move(sPanFrmL->width() / 2 - shown->width() / 2, sPanFrmL->height() / 2 - shown->height() / 2);
    sPanFrmL->setTitle(caption);
    sPanFrmL->show();
    sPanFrmL->raise();
}

void TFRM_DATB::bsSkinButton14Click()
{
    if (!mayRunFunction()) return;
    if (CurrentPanel) CurrentPanel->hide();
    LateFeeSetting setting;
    // If the read fails, the function stops before the settings are shown. The previous panel is
    // already hidden by then.
    if (!form::readOrShow([&] { setting = readLateFee(*SharedConnection); })) return;
    sEdit_LA->setText(setting.rate);
    const QDate start = parseDateText(setting.startDate);
    // An invalid stored date leaves the date editor with its previous value.
    if (start.isValid()) sDateEdit_LA->setDate(start);
    sRadCheck_LA->setChecked(setting.charged);
    openSettings(sPan_L, QStringLiteral("工作模块:滞纳金设置"), QStringLiteral("滞纳金设置"));
}

void TFRM_DATB::sBut_LA1Click()
{
    if (!connected()) return;
    const Result r = saveLateFee(*SharedConnection,
                                 {sEdit_LA->text(), dateText(sDateEdit_LA->date()), sRadCheck_LA->isChecked()});
    if (!r.done) return report(r);  // the panel stays open
    sBut_LA2Click();
}

void TFRM_DATB::sBut_LA2Click()
{
    if (CurrentPanel) CurrentPanel->hide();
}

void TFRM_DATB::bsSkinButton15Click()
{
    if (!mayRunFunction()) return;
    if (CurrentPanel) CurrentPanel->hide();
    // The opening fee is read straight into its box. On failure the panel does not open.
    if (!form::readOrShow([this] { sEdit_LB->setText(readOpeningFee(*SharedConnection)); })) return;
    openSettings(sPan_LB, QStringLiteral("工作模块:开户费设置"), QStringLiteral("开户费设置"));
}

void TFRM_DATB::sBut_BAClick()
{
    if (!connected()) return;
    const Result r = saveOpeningFee(*SharedConnection, sEdit_LB->text());
    if (!r.done) return report(r);
    sBut_LA2Click();
}

void TFRM_DATB::bsSkinButton16Click()
{
    if (!mayRunFunction()) return;
    if (CurrentPanel) CurrentPanel->hide();
    // Both quantity boxes start empty, and nothing is read from the database for them.
    sEdit_LC1->clear();
    sEdit_LC2->clear();
    openSettings(sPan_LC, QStringLiteral("工作模块:开户费设置"), QStringLiteral("开户费设置"));
}

void TFRM_DATB::sButM2Click()
{
    if (!connected()) return;
    // The raw box texts are passed without trimming.
    const Result r = changeMinimumQuantity(*SharedConnection, sEdit_LC1->text(), sEdit_LC2->text());
    if (!r.done) return report(r);
    sBut_LA2Click();
}
