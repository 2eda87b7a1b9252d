// Meter models and the meter register.
#include <QLabel>
#include <QButtonGroup>
#include <QCalendarWidget>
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

namespace {
const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");

void restoreRow(QTableView* grid, int row)
{
    auto* model = grid->model();
    if (!model || model->rowCount() == 0) return;
    row = std::min(row, model->rowCount() - 1);
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) return grid->setCurrentIndex(model->index(row, c));
}
}  // namespace

// ---- Meter models ---------------------------------------------------------------------------------------

void TFRM_DATB::buildMeterModels()
{
    sPanFrmJ = mainPanel(QStringLiteral("sPanFrmJ"), QStringLiteral("水表型号管理"));
    sButJ1 = form::tool(sPanFrmJ, QStringLiteral("sButJ1"), QStringLiteral("添加型号"));
    sButJ2 = form::tool(sPanFrmJ, QStringLiteral("sButJ2"), QStringLiteral("修改型号"));
    sButJ3 = form::tool(sPanFrmJ, QStringLiteral("sButJ3"), QStringLiteral("删除型号"));
    sDBGridJ = listGrid(sPanFrmJ, QStringLiteral("sDBGridJ"), false);

    sPanFrm_JA = dialogPanel(sPanFrmJ, QStringLiteral("sPanFrm_JA"));
    form::Form form(sPanFrm_JA);
    sEdit_JA = form::edit(sPanFrm_JA, QStringLiteral("sEdit_JA"));
    form.row(QStringLiteral("水表型号"), sEdit_JA);
    sBut_JA1 = form::button(sPanFrm_JA, QStringLiteral("sBut_JA1"), kAdd);
    sBut_JA2 = form::button(sPanFrm_JA, QStringLiteral("sBut_JA2"), QStringLiteral("关闭"));
    form.buttons(sBut_JA1, sBut_JA2);

    connect(sButJ1, &QPushButton::clicked, this, &TFRM_DATB::sButJ1Click);
    connect(sButJ2, &QPushButton::clicked, this, &TFRM_DATB::sButJ2Click);
    connect(sButJ3, &QPushButton::clicked, this, &TFRM_DATB::sButJ3Click);
    connect(sBut_JA1, &QPushButton::clicked, this, &TFRM_DATB::sBut_JA1Click);
    connect(sBut_JA2, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
}

void TFRM_DATB::bsSkinButton17Click()
{
    openMainPanel({sPanFrmJ, QStringLiteral("水表型号管理"), QStringLiteral("工作模块:水表型号管理"), QString(), sDBGridJ,
                   meterModelList(), 10, {}});
}

void TFRM_DATB::sButJ1Click()
{
    openDialog(sPanFrm_JA, QStringLiteral("水表型号"));
    sBut_JA1->setText(kAdd);
    sEdit_JA->clear();
}

void TFRM_DATB::sButJ2Click()
{
    openDialog(sPanFrm_JA, QStringLiteral("修改水表型号"));
    sBut_JA1->setText(kModify);
    const QString old = current(sDBGridJ, QStringLiteral("水表型号"));
    sEdit_JA->setText(old);
    sEdit_JA->setToolTip(old);  // the hint keeps the name being renamed
}

void TFRM_DATB::sBut_JA1Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(sEdit_JA->text());
    if (sBut_JA1->text() == kAdd) {
        const Result r = addMeterModel(*SharedConnection, name);
        if (r.duplicate) {
            showList(sDBGridJ, meterModelList());
            return report(r);
        }
        if (!r.done) return report(r);
        showList(sDBGridJ, meterModelList());
        sEdit_JA->clear();
        return;
    }
    const int row = currentRow(sDBGridJ);
    const Result r = renameMeterModel(*SharedConnection, sEdit_JA->toolTip(), name);
    if (!r.done) return report(r);
    showList(sDBGridJ, meterModelList());
    restoreRow(sDBGridJ, row);
    closeSubPanel();
}

void TFRM_DATB::sButJ3Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(current(sDBGridJ, QStringLiteral("水表型号")));
    if (!Messages::ask(QStringLiteral("删除提示"), QStringLiteral("数据删除不可回复,你确实要删除水表型号的信息吗?"))) return;
    const Result r = deleteMeterModel(*SharedConnection, name);
    if (!r.done) return report(r);
    showList(sDBGridJ, meterModelList());
}

// ---- Meter register -------------------------------------------------------------------------------------

void TFRM_DATB::buildMeters()
{
    sPanFrmH = mainPanel(QStringLiteral("sPanFrmH"), QStringLiteral("表务管理"));
    sButH1 = form::tool(sPanFrmH, QStringLiteral("sButH1"), QStringLiteral("添加水表"));
    sButH2 = form::tool(sPanFrmH, QStringLiteral("sButH2"), QStringLiteral("修改水表"));
    sButH3 = form::tool(sPanFrmH, QStringLiteral("sButH3"), QStringLiteral("删除水表"));
    sButH4 = form::tool(sPanFrmH, QStringLiteral("sButH4"), QStringLiteral("查找水表"));
    sDBGridH = listGrid(sPanFrmH, QStringLiteral("sDBGridH"), true);

    sPanFrmHA = dialogPanel(sPanFrmH, QStringLiteral("sPanFrmHA"));
    form::Form form(sPanFrmHA);
    sEditHA1 = form::edit(sPanFrmHA, QStringLiteral("sEditHA1"));
    sCmbBoxHA1 = form::combo(sPanFrmHA, QStringLiteral("sCmbBoxHA1"), true, 0);
    sCmbBoxHA1->setMinimumWidth(160);
    sEditHA2 = form::edit(sPanFrmHA, QStringLiteral("sEditHA2"));
    sEditHA3 = form::edit(sPanFrmHA, QStringLiteral("sEditHA3"));
    sCmbBoxHA2 = form::combo(sPanFrmHA, QStringLiteral("sCmbBoxHA2"), true, 0);
    sCmbBoxHA2->setMinimumWidth(160);
    sEditHA4 = form::edit(sPanFrmHA, QStringLiteral("sEditHA4"));
    sEditHA5 = form::edit(sPanFrmHA, QStringLiteral("sEditHA5"));
    sEditHA6 = form::edit(sPanFrmHA, QStringLiteral("sEditHA6"));
    sEditHA7 = form::edit(sPanFrmHA, QStringLiteral("sEditHA7"));
    form.row(QStringLiteral("水表编号"), sEditHA1);
    form.row(QStringLiteral("规格型号"), sCmbBoxHA1);
    form.row(QStringLiteral("初始示数"), sEditHA2);
    form.row(QStringLiteral("示数位数"), sEditHA3);
    form.row(QStringLiteral("检修人员"), sCmbBoxHA2);
    form.row(QStringLiteral("初始日期"), sEditHA4);
    form.row(QStringLiteral("最近校验"), sEditHA5);
    form.row(QStringLiteral("校验周期"), sEditHA6);
    form.row(QStringLiteral("生产厂家"), sEditHA7);
    auto* states = new QHBoxLayout;
    auto* group = new QButtonGroup(sPanFrmHA);
    const QStringList stateNames = meterDialogStates();
    for (int i = 0; i < 5; ++i) {
        sCheckBoxHA[i] = new QRadioButton(stateNames[i], sPanFrmHA);
        sCheckBoxHA[i]->setObjectName(QStringLiteral("sCheckBoxHA%1").arg(i + 1));
        group->addButton(sCheckBoxHA[i]);
        states->addWidget(sCheckBoxHA[i]);
    }
    sCheckBoxHA[1]->setChecked(true);  // 正品
    form.wide(states);
    sButHA2 = form::button(sPanFrmHA, QStringLiteral("sButHA2"), kAdd);
    sButHA1 = form::button(sPanFrmHA, QStringLiteral("sButHA1"), QStringLiteral("关闭"));
    form.buttons(sButHA2, sButHA1);

    sPanFrmHB = dialogPanel(sPanFrmH, QStringLiteral("sPanFrmHB"));
    form::Form search(sPanFrmHB);
    sCmbBoxHB1 = form::combo(sPanFrmHB, QStringLiteral("sCmbBoxHB1"), false, 0);
    sCmbBoxHB1->setMinimumWidth(160);
    sEditHB1 = form::edit(sPanFrmHB, QStringLiteral("sEditHB1"));
    search.row(QStringLiteral("查找范围"), sCmbBoxHB1);
    search.row(QStringLiteral("查找内容"), sEditHB1);
    auto* modes = new QHBoxLayout;
    std::tie(sCheckBoxHB1, sCheckBoxHB2) = form::searchModes(sPanFrmHB, QStringLiteral("sCheckBoxHB1"), QStringLiteral("sCheckBoxHB2"));
    modes->addWidget(sCheckBoxHB1);
    modes->addWidget(sCheckBoxHB2);
    search.wide(modes);
    sButHB2 = form::button(sPanFrmHB, QStringLiteral("sButHB2"), QStringLiteral("查找"));
    sButHB1 = form::button(sPanFrmHB, QStringLiteral("sButHB1"), QStringLiteral("关闭"));
    search.buttons(sButHB2, sButHB1);

    sMCalendarHA = new QCalendarWidget(sPanFrmH);
    sMCalendarHA->setObjectName(QStringLiteral("sMCalendarHA"));
    sMCalendarHA->resize(sMCalendarHA->sizeHint());
    sMCalendarHA->hide();
    sEditHA4->installEventFilter(this);
    sEditHA5->installEventFilter(this);

    connect(sButH1, &QPushButton::clicked, this, &TFRM_DATB::sButH1Click);
    connect(sButH2, &QPushButton::clicked, this, &TFRM_DATB::sButH2Click);
    connect(sButH3, &QPushButton::clicked, this, &TFRM_DATB::sButH3Click);
    connect(sButH4, &QPushButton::clicked, this, &TFRM_DATB::sButH4Click);
    connect(sButHA2, &QPushButton::clicked, this, &TFRM_DATB::sButHA2Click);
    connect(sButHB2, &QPushButton::clicked, this, &TFRM_DATB::sButHB2Click);
    connect(sButHA1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
    connect(sButHB1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
    connect(sMCalendarHA, &QCalendarWidget::activated, this, &TFRM_DATB::sMCalendarHADblClick);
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
    openDialog(sPanFrmHA, QStringLiteral("添加水表"));
    sButHA2->setText(kAdd);
    for (QLineEdit* e : {sEditHA1, sEditHA2, sEditHA3, sEditHA4, sEditHA5, sEditHA6, sEditHA7}) e->clear();
    sCmbBoxHA1->setEditText(QString());
    sEditHA1->setEnabled(true);  // the repair employee and the state keep what they held
}

void TFRM_DATB::sButH2Click()
{
    openDialog(sPanFrmHA, QStringLiteral("修改水表"));
    sButHA2->setText(kModify);
    sEditHA1->setText(current(sDBGridH, QStringLiteral("水表编号")));
    sCmbBoxHA1->setEditText(current(sDBGridH, QStringLiteral("规格型号")));
    sEditHA2->setText(current(sDBGridH, QStringLiteral("初始示数")));
    sEditHA3->setText(current(sDBGridH, QStringLiteral("示数位数")));
    sCmbBoxHA2->setEditText(current(sDBGridH, QStringLiteral("检修人员")));
    sEditHA4->setText(current(sDBGridH, QStringLiteral("初始日期")));
    sEditHA5->setText(current(sDBGridH, QStringLiteral("最近校验")));
    sEditHA6->setText(current(sDBGridH, QStringLiteral("校验周期")));
    sEditHA7->setText(current(sDBGridH, QStringLiteral("生产厂家")));
    const int state = meterDialogStates().indexOf(trimBlanks(current(sDBGridH, QStringLiteral("水表状态"))));
    if (state >= 0) sCheckBoxHA[state]->setChecked(true);  // another state leaves the buttons as they were
    sEditHA1->setEnabled(false);
}

void TFRM_DATB::sButHA2Click()
{
    if (!connected()) return;
    MeterInput in{trimBlanks(sEditHA1->text()),      trimBlanks(sCmbBoxHA1->currentText()),
                  trimBlanks(sEditHA2->text()),      trimBlanks(sEditHA3->text()),
                  trimBlanks(sCmbBoxHA2->currentText()), trimBlanks(sEditHA4->text()),
                  trimBlanks(sEditHA5->text()),      trimBlanks(sEditHA6->text()),
                  trimBlanks(sEditHA7->text()),      QString()};
    for (QRadioButton* b : sCheckBoxHA)
        if (b->isChecked()) {
            in.state = b->text();
            break;
        }
    if (sButHA2->text() == kAdd) {
        const Result r = addMeter(*SharedConnection, in);
        if (r.duplicate) {
            showList(sDBGridH, meterList());
            return report(r);
        }
        if (!r.done) return report(r);
        showList(sDBGridH, meterList());
        for (QLineEdit* e : {sEditHA1, sEditHA2, sEditHA3, sEditHA4, sEditHA5, sEditHA6, sEditHA7}) e->clear();
        sCmbBoxHA1->setEditText(QString());
        return;
    }
    const int row = currentRow(sDBGridH);
    const Result r = modifyMeter(*SharedConnection, in);
    if (!r.done) return report(r);
    showList(sDBGridH, meterList());
    restoreRow(sDBGridH, row);
    closeSubPanel();
}

void TFRM_DATB::sButH3Click()
{
    if (!connected()) return;
    const Notice refusal = meterDeletionRefusal(trimBlanks(current(sDBGridH, QStringLiteral("水表状态"))));
    if (!refusal.empty()) return Messages::show(refusal.caption, refusal.text, refusal.icon), void();
    const QString number = trimBlanks(current(sDBGridH, QStringLiteral("水表编号")));
    if (!Messages::ask(QStringLiteral("删除提示"),
                       QStringLiteral("数据删除不可回复,你确实要删除水表:[") + number + QStringLiteral("]的信息吗?")))
        return;
    const Result r = deleteMeter(*SharedConnection, number);
    if (!r.done) return report(r);
    showList(sDBGridH, meterList());
}

void TFRM_DATB::sButH4Click()
{
    openDialog(sPanFrmHB, QStringLiteral("查找水表"));
    sEditHB1->clear();
    QStringList labels;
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
    if (!meterSearchList(SharedConnection->dialect(), search, &list, &refusal)) {
        Messages::show(refusal.caption, refusal.text, refusal.icon);
        sCmbBoxHB1->setFocus();
        return;
    }
    if (!showList(sDBGridH, list)) return;
    closeSubPanel();
}

void TFRM_DATB::sMCalendarHADblClick(const QDate& date)
{
    if (dateTarget_) dateTarget_->setText(dateText(date));
    sMCalendarHA->hide();
}
