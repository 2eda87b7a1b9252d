// Meter models and the meter register.
#include <QLabel>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTableView>

#include "form_kit.h"
#include "datb_window.h"
#include "list_model.h"
#include "meter_models.h"
#include "meters.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::datb;

// ---- Meter models ---------------------------------------------------------------------------------------

void TFRM_DATB::buildMeterModels()
{
    sDBGridJ = listPanel(&sPanFrmJ, "sPanFrmJ", "水表型号管理", "sDBGridJ", false,
                         {DATB_BUTTON(sButJ1, "添加型号"), DATB_BUTTON(sButJ2, "修改型号"),
                          DATB_BUTTON(sButJ3, "删除型号")});

    form::Form form = dialogForm(&sPanFrm_JA, sPanFrmJ, "sPanFrm_JA", {DATB_BOX(sEdit_JA, "水表型号")});
    dialogButtons(form, sPanFrm_JA, DATB_BUTTON(sBut_JA1, "添加"), &sBut_JA2, "sBut_JA2");
}

void TFRM_DATB::bsSkinButton17Click()
{
    openMainPanel({sPanFrmJ, QStringLiteral("水表型号管理"), QStringLiteral("工作模块:水表型号管理"), QString(), sDBGridJ,
                   meterModelList(), 10, {}});
}

void TFRM_DATB::sButJ1Click()
{
    openDialog(sPanFrm_JA, QStringLiteral("水表型号"), sBut_JA1, kAdd, {sEdit_JA});
}

void TFRM_DATB::sButJ2Click()
{
    openDialog(sPanFrm_JA, QStringLiteral("修改水表型号"), sBut_JA1, kModify);
    const QString old = current(sDBGridJ, QStringLiteral("水表型号"));
    sEdit_JA->setText(old);
    // Read before the box is filled, because sBut_JA1Click passes the tooltip as the old name to
    // renameMeterModel while the box text becomes the new name.
    sEdit_JA->setToolTip(old);  // the hint keeps the name being renamed
}

void TFRM_DATB::sBut_JA1Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(sEdit_JA->text());
    // openDialog puts kAdd or kModify on this button, and the text it shows now picks the branch:
    // kAdd adds a model and any other text renames one.
    if (sBut_JA1->text() == kAdd) {
        // The box is cleared only when showAdded reports success, so a refused name stays in place
        // to be corrected and the dialog stays open for the next model.
        if (showAdded(addMeterModel(*SharedConnection, name), sDBGridJ, meterModelList())) sEdit_JA->clear();
        return;
    }
    // The row is taken before the change so that closeOnChange can put the selection back on it
    // after meterModelList() is reloaded.
    const int row = currentRow(sDBGridJ);
    closeOnChange(renameMeterModel(*SharedConnection, sEdit_JA->toolTip(), name), sDBGridJ, meterModelList(), row);
}

void TFRM_DATB::sButJ3Click()
{
    if (!connected()) return;
    // The name is read once, before the question; the lambda captures it by reference, which holds
    // only because removeOnYes runs it before this function returns.
    const QString name = trimBlanks(current(sDBGridJ, QStringLiteral("水表型号")));
    removeOnYes(QStringLiteral("删除提示"), QStringLiteral("数据删除不可回复,你确实要删除水表型号的信息吗?"),
                [&] { return deleteMeterModel(*SharedConnection, name); }, sDBGridJ, meterModelList());
}

// ---- Meter register -------------------------------------------------------------------------------------

void TFRM_DATB::buildMeters()
{
    sDBGridH = listPanel(&sPanFrmH, "sPanFrmH", "表务管理", "sDBGridH", true,
                         {DATB_BUTTON(sButH1, "添加水表"), DATB_BUTTON(sButH2, "修改水表"),
                          DATB_BUTTON(sButH3, "删除水表"), DATB_BUTTON(sButH4, "查找水表")});

    form::Form form = dialogForm(&sPanFrmHA, sPanFrmH, "sPanFrmHA",
                                 {DATB_BOX(sEditHA1, "水表编号"), DATB_BOX(sCmbBoxHA1, "规格型号"),
                                  DATB_BOX(sEditHA2, "初始示数"), DATB_BOX(sEditHA3, "示数位数"),
                                  DATB_BOX(sCmbBoxHA2, "检修人员"), DATB_BOX(sEditHA4, "初始日期"),
                                  DATB_BOX(sEditHA5, "最近校验"), DATB_BOX(sEditHA6, "校验周期"),
                                  DATB_BOX(sEditHA7, "生产厂家")});
    auto* states = new QHBoxLayout;
    auto* group = new QButtonGroup(sPanFrmHA);
    const QStringList stateNames = meterDialogStates();
    // The loop reads five entries, so meterDialogStates() must return at least five names. Each
    // button's own text is what meterBoxes later stores as the state.
    for (int i = 0; i < 5; ++i) {
        sCheckBoxHA[i] = new QRadioButton(stateNames[i], sPanFrmHA);
        sCheckBoxHA[i]->setObjectName(QStringLiteral("sCheckBoxHA%1").arg(i + 1));
        group->addButton(sCheckBoxHA[i]);
        states->addWidget(sCheckBoxHA[i]);
    }
    sCheckBoxHA[1]->setChecked(true);  // 正品
    form.wide(states);
    dialogButtons(form, sPanFrmHA, DATB_BUTTON(sButHA2, "添加"), &sButHA1, "sButHA1");

    form::Form search = dialogForm(&sPanFrmHB, sPanFrmH, "sPanFrmHB");
    searchRows(search, sPanFrmHB, {&sCmbBoxHB1, &sEditHB1, &sCheckBoxHB1, &sCheckBoxHB2},
               {"sCmbBoxHB1", "sEditHB1", "sCheckBoxHB1", "sCheckBoxHB2"});
    dialogButtons(search, sPanFrmHB, DATB_BUTTON(sButHB2, "查找"), &sButHB1, "sButHB1");

    // One date picker serves both date boxes. sMCalendarHA keeps a pointer to its calendar widget.
    datePicker_ = new form::DatePicker(sPanFrmH, QStringLiteral("sMCalendarHA"));
    datePicker_->add(sEditHA4);
    datePicker_->add(sEditHA5);
    sMCalendarHA = datePicker_->calendar();
}

void TFRM_DATB::bsSkinButton11Click()
{
    openMainPanel({sPanFrmH, QStringLiteral("表务管理"), QStringLiteral("工作模块:表务管理"),
                   QStringLiteral("进入基础数据水表管理模块"), sDBGridH, meterList(), 10, [this] {
                       form::fillCombo(sCmbBoxHA2, staffWithRight(*SharedConnection, QStringLiteral("检修人员")));
                       form::fillCombo(sCmbBoxHA1,
                                     columnValues(*SharedConnection,
                                                  QStringLiteral("select 水表型号 from E_水表型号 order by 水表型号"),
                                                  QStringLiteral("水表型号")));
                   }});
}

void TFRM_DATB::sButH1Click()
{
    openDialog(sPanFrmHA, QStringLiteral("添加水表"), sButHA2, kAdd,
               {sEditHA1, sEditHA2, sEditHA3, sEditHA4, sEditHA5, sEditHA6, sEditHA7});
    sCmbBoxHA1->setEditText(QString());
    sEditHA1->setEnabled(true);  // the repair employee and the state keep what they held
    // Every button shares one group, so asking button 0 for its group's checked button covers all
    // five. If none is checked, as after sButH2Click cleared them for an unknown state, 正品 is
    // selected again.
    if (!sCheckBoxHA[0]->group()->checkedButton()) sCheckBoxHA[1]->setChecked(true);  // 正品
    sEditHA1->setFocus(Qt::OtherFocusReason);
}

void TFRM_DATB::sButH2Click()
{
    openDialog(sPanFrmHA, QStringLiteral("修改水表"), sButHA2, kModify);
    sEditHA1->setText(current(sDBGridH, QStringLiteral("水表编号")));
    sCmbBoxHA1->setEditText(current(sDBGridH, QStringLiteral("规格型号")));
    sEditHA2->setText(current(sDBGridH, QStringLiteral("初始示数")));
    sEditHA3->setText(current(sDBGridH, QStringLiteral("示数位数")));
    sCmbBoxHA2->setEditText(current(sDBGridH, QStringLiteral("检修人员")));
    sEditHA4->setText(current(sDBGridH, QStringLiteral("初始日期")));
    sEditHA5->setText(current(sDBGridH, QStringLiteral("最近校验")));
    sEditHA6->setText(current(sDBGridH, QStringLiteral("校验周期")));
    sEditHA7->setText(current(sDBGridH, QStringLiteral("生产厂家")));
    // The id and the snapshot taken at the end are both handed to modifyMeter, so they must come
    // from the same selected row.
    loadedId_ = currentId(sDBGridH);
    // indexOf gives -1 when the trimmed stored state matches none of the five dialog names.
    const int state = meterDialogStates().indexOf(trimBlanks(current(sDBGridH, QStringLiteral("水表状态"))));
    if (state >= 0) {
        sCheckBoxHA[state]->setChecked(true);
    } else {
        // Another state shows no button, and stays unless the clerk chooses one.
        QButtonGroup* group = sCheckBoxHA[0]->group();
        // An exclusive group will not let its checked button become unchecked, so exclusivity is
        // turned off while all five are cleared and then turned back on.
        group->setExclusive(false);
        for (QRadioButton* b : sCheckBoxHA) b->setChecked(false);
        group->setExclusive(true);
    }
    sEditHA1->setEnabled(false);
    // The snapshot is taken after every box is filled, so it matches the row as loaded.
    // modifyMeter receives it next to whatever the clerk later edits.
    loadedMeterBoxes_ = meterBoxes();
}

MeterInput TFRM_DATB::meterBoxes() const
{
    MeterInput in{trimBlanks(sEditHA1->text()),      trimBlanks(sCmbBoxHA1->currentText()),
                  trimBlanks(sEditHA2->text()),      trimBlanks(sEditHA3->text()),
                  trimBlanks(sCmbBoxHA2->currentText()), trimBlanks(sEditHA4->text()),
                  trimBlanks(sEditHA5->text()),      trimBlanks(sEditHA6->text()),
                  trimBlanks(sEditHA7->text()),      QString()};
    // state stays empty when no button is checked. That happens after an unknown state was loaded
    // and left unchanged.
    for (QRadioButton* b : sCheckBoxHA)
        if (b->isChecked()) {
            in.state = b->text();
            break;
        }
    return in;
}

void TFRM_DATB::sButHA2Click()
{
    if (!connected()) return;
    const MeterInput in = meterBoxes();
    if (sButHA2->text() == kAdd) {
        // On failure the boxes keep what was typed. On success the text boxes and model text are
        // cleared, while the repair person and the state button keep their values for the next
        // meter.
        if (!showAdded(addMeter(*SharedConnection, in), sDBGridH, meterList())) return;
        for (QLineEdit* e : {sEditHA1, sEditHA2, sEditHA3, sEditHA4, sEditHA5, sEditHA6, sEditHA7}) e->clear();
        sCmbBoxHA1->setEditText(QString());
        return;
    }
    const int row = currentRow(sDBGridH);
    // modifyMeter gets the id loaded in sButH2Click, the boxes as they were loaded, and the boxes
    // as they are now.
    closeOnChange(modifyMeter(*SharedConnection, loadedId_, loadedMeterBoxes_, in), sDBGridH, meterList(), row);
}

void TFRM_DATB::sButH3Click()
{
    if (!connected()) return;
    // The state of the selected row decides whether the meter may be deleted. A non-empty notice
    // blocks the deletion and is shown instead.
    const Notice refusal = meterDeletionRefusal(trimBlanks(current(sDBGridH, QStringLiteral("水表状态"))));
    // void() turns the comma expression into a void value, so the notice is shown and the function
    // returns in one statement.
    if (!refusal.empty()) return Messages::show(refusal.caption, refusal.text, refusal.icon), void();
    const QString number = trimBlanks(current(sDBGridH, QStringLiteral("水表编号")));
    // The id is read before the question, so the deletion targets the row that was selected when
    // the button was pressed.
    const QVariant id = currentId(sDBGridH);
    removeOnYes(QStringLiteral("删除提示"), QStringLiteral("数据删除不可回复,你确实要删除水表:[") + number + QStringLiteral("]的信息吗?"),
                [&] { return deleteMeter(*SharedConnection, id); }, sDBGridH, meterList());
}

void TFRM_DATB::sButH4Click()
{
    openDialog(sPanFrmHB, QStringLiteral("查找水表"));
    sEditHB1->clear();
    QStringList labels;
    // Column names are offered only while the grid shows DataSource1, and hidden columns are
    // skipped. With another model the field combo stays empty.
    if (sDBGridH->model() == DataSource1)
        for (int c = 0; c < DataSource1->columnCount(); ++c)
            if (!sDBGridH->isColumnHidden(c)) labels << DataSource1->headerData(c, Qt::Horizontal).toString();
    form::fillCombo(sCmbBoxHB1, labels);
}

void TFRM_DATB::sButHB2Click()
{
    if (!connected()) return;
    MeterSearch search{trimBlanks(sCmbBoxHB1->currentText()), trimBlanks(sEditHB1->text()), sCheckBoxHB2->isChecked()};
    ListQuery list;
    Notice refusal;
    // meterSearchList builds the query for the connection's SQL dialect. When it returns false, it
    // has filled refusal instead, and focus goes back to the field combo.
    if (!meterSearchList(SharedConnection->dialect(), search, &list, &refusal)) {
        Messages::show(refusal.caption, refusal.text, refusal.icon);
        sCmbBoxHB1->setFocus();
        return;
    }
    // If the list cannot be shown, the search panel stays open.
    if (!showList(sDBGridH, list)) return;
    closeSubPanel();
}
