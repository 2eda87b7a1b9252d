// 用水特征查询: the panel, its check-box rules, the query and the export.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "grid_export.h"
#include "form_kit.h"
#include "qrym_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "usage_query.h"

using namespace quorvel;
using namespace quorvel::query;

namespace {

template <class W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

void TFrm_QRYM::buildUsagePanel()
{
    sPanFrmC = named(new QGroupBox(clientArea()), "sPanFrmC");
    sPanFrmC->hide();
    auto* outer = new QVBoxLayout(sPanFrmC);

    auto* filters = new QGridLayout;
    auto box = [&](QCheckBox*& member, const char* name, const QString& caption) {
        member = named(new QCheckBox(caption, sPanFrmC), name);
        return member;
    };
    // The usage and jump ranges: each comparison's box (sRadBox_C<row><n>) with its value box (sEdit_C<row><n>).
    const QString comparisons[] = {QStringLiteral("大于等于"), QStringLiteral("小于等于"), QStringLiteral("等于")};
    const struct {
        QString label;
        QString unit;
        QCheckBox** boxes[3];
        QLineEdit** values[3];
    } ranges[] = {{QStringLiteral("用水量范围"), QString(), {&sRadBox_C11, &sRadBox_C12, &sRadBox_C13},
                   {&sEdit_C11, &sEdit_C12, &sEdit_C13}},
                  {QStringLiteral("跃变量范围"), QStringLiteral("                %"), {&sRadBox_C21, &sRadBox_C22, &sRadBox_C23},
                   {&sEdit_C21, &sEdit_C22, &sEdit_C23}}};
    for (int r = 0; r < 2; ++r) {
        filters->addWidget(new QLabel(ranges[r].label, sPanFrmC), r, 0);
        for (int n = 0; n < 3; ++n) {
            const QString suffix = QStringLiteral("_C%1%2").arg(r + 1).arg(n + 1);
            QCheckBox*& check = *ranges[r].boxes[n];
            check = form::named(new QCheckBox(comparisons[n] + ranges[r].unit, sPanFrmC), QStringLiteral("sRadBox") + suffix);
            filters->addWidget(check, r, 2 * n + 1);
            QLineEdit*& value = *ranges[r].values[n];
            value = form::named(new QLineEdit(sPanFrmC), QStringLiteral("sEdit") + suffix);
            value->setEnabled(false);
            filters->addWidget(value, r, 2 * n + 2);
        }
    }
    filters->addWidget(new QLabel(QStringLiteral("查询总表"), sPanFrmC), 2, 0);
    sCmbBox_C2 = named(new QComboBox(sPanFrmC), "sCmbBox_C2");
    sCmbBox_C2->setEditable(true);
    filters->addWidget(sCmbBox_C2, 2, 1, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("排序方式"), sPanFrmC), 2, 3);
    filters->addWidget(box(sRadBox_C5, "sRadBox_C5", QStringLiteral("升序排列")), 2, 4);
    filters->addWidget(box(sRadBox_C6, "sRadBox_C6", QStringLiteral("降序排列")), 2, 5);
    sRadBox_C5->setChecked(true);
    sBut_C1 = named(new QPushButton(QStringLiteral("查 询"), sPanFrmC), "sBut_C1");
    sBut_C2 = named(new QPushButton(QStringLiteral("导出为Excel"), sPanFrmC), "sBut_C2");
    filters->addWidget(sBut_C1, 3, 1);
    filters->addWidget(sBut_C2, 3, 2);
    outer->addLayout(filters);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("查询计划"), sPanFrmC));
    sCheckListBox_C1 = named(new QListWidget(sPanFrmC), "sCheckListBox_C1");
    left->addWidget(sCheckListBox_C1);
    body->addLayout(left, 1);
    sDBGridC = named(new QTableView(sPanFrmC), "sDBGridC");
    sDBGridC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    body->addWidget(sDBGridC, 4);
    outer->addLayout(body, 1);
    usageResult = new QStandardItemModel(this);

    connect(sBut_C1, &QPushButton::clicked, this, &TFrm_QRYM::sBut_C1Click);
    connect(sBut_C2, &QPushButton::clicked, this, &TFrm_QRYM::sBut_C2Click);
    // clicked fires on the user's click only, so a box that a rule clears does not run its own rule.
    const std::pair<QCheckBox*, void (TFrm_QRYM::*)()> rules[] = {
        {sRadBox_C11, &TFrm_QRYM::sRadBox_C11Click}, {sRadBox_C12, &TFrm_QRYM::sRadBox_C12Click},
        {sRadBox_C13, &TFrm_QRYM::sRadBox_C13Click}, {sRadBox_C21, &TFrm_QRYM::sRadBox_C21Click},
        {sRadBox_C22, &TFrm_QRYM::sRadBox_C22Click}, {sRadBox_C23, &TFrm_QRYM::sRadBox_C23Click},
        {sRadBox_C5, &TFrm_QRYM::sRadBox_C5Click},   {sRadBox_C6, &TFrm_QRYM::sRadBox_C6Click}};
    for (const auto& [checkBox, handler] : rules)
        connect(checkBox, &QCheckBox::clicked, this, handler);
}

void TFrm_QRYM::bsSkinButton4Click()
{
    QStringList plans, masters;
    if (!openWithLists(sPanFrmC, &plans, &masters))
        return;
    // Refilled at every opening; the plans ticked before stay ticked.
    QStringList ticked;
    for (int i = 0; i < sCheckListBox_C1->count(); ++i)
        if (sCheckListBox_C1->item(i)->checkState() == Qt::Checked)
            ticked << sCheckListBox_C1->item(i)->text();
    sCheckListBox_C1->clear();
    for (const QString& plan : plans) {
        if (plan.isEmpty())
            continue;
        auto* item = new QListWidgetItem(plan, sCheckListBox_C1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(plan) ? Qt::Checked : Qt::Unchecked);
    }
    const QString typed = sCmbBox_C2->currentText();
    {
        const QSignalBlocker block(sCmbBox_C2);
        sCmbBox_C2->clear();
        for (const QString& master : masters)
            if (!master.isEmpty())
                sCmbBox_C2->addItem(master);
        sCmbBox_C2->setEditText(typed);
    }
    if (!logOperation(QStringLiteral("进入用水特征查询系统")))
        return;
    fillPagedGrid(sDBGridC, PagedSelect::wholeTable(QStringLiteral("L_水费结算")));
    showMainPanel(sPanFrmC, QStringLiteral("水表查询"));
    for (QLineEdit* e : {sEdit_C11, sEdit_C12, sEdit_C13, sEdit_C21, sEdit_C22, sEdit_C23})
        e->clear();
}

// The rule of one box: which boxes it clears, which box it opens, which it closes (keeping or emptying
// their text).
void TFrm_QRYM::applyCheckRule(QCheckBox* clicked)
{
    struct Rule {
        QCheckBox* box;
        std::vector<QCheckBox*> clears;
        QLineEdit* opens;
        std::vector<QLineEdit*> disables;
        std::vector<QLineEdit*> disablesAndEmpties;
    };
    const std::vector<QLineEdit*> volume{sEdit_C11, sEdit_C12, sEdit_C13};
    const std::vector<QLineEdit*> jump{sEdit_C21, sEdit_C22, sEdit_C23};
    const Rule rules[] = {
        {sRadBox_C11, {sRadBox_C13, sRadBox_C21, sRadBox_C22, sRadBox_C23}, sEdit_C11, {sEdit_C13}, jump},
        {sRadBox_C12, {sRadBox_C13, sRadBox_C21, sRadBox_C22, sRadBox_C23}, sEdit_C12, {sEdit_C13}, jump},
        {sRadBox_C13, {sRadBox_C11, sRadBox_C12, sRadBox_C21, sRadBox_C22, sRadBox_C23}, sEdit_C13,
         {sEdit_C11, sEdit_C12}, jump},
        {sRadBox_C21, {sRadBox_C23, sRadBox_C11, sRadBox_C12, sRadBox_C13}, sEdit_C21, {sEdit_C23}, volume},
        {sRadBox_C22, {sRadBox_C23, sRadBox_C11, sRadBox_C12, sRadBox_C13}, sEdit_C22, {sEdit_C23}, volume},
        {sRadBox_C23, {sRadBox_C21, sRadBox_C22, sRadBox_C11, sRadBox_C12, sRadBox_C13}, sEdit_C23,
         {sEdit_C21, sEdit_C22}, volume},
        {sRadBox_C5, {sRadBox_C6}, nullptr, {}, {}},
        {sRadBox_C6, {sRadBox_C5}, nullptr, {}, {}},
    };
    for (const Rule& rule : rules) {
        if (rule.box != clicked)
            continue;
        for (QCheckBox* box : rule.clears)
            box->setChecked(false);
        if (rule.opens) {
            rule.opens->setEnabled(true);
            rule.opens->clear();
        }
        for (QLineEdit* e : rule.disables)
            e->setEnabled(false);
        for (QLineEdit* e : rule.disablesAndEmpties) {
            e->setEnabled(false);
            e->clear();
        }
    }
}

void TFrm_QRYM::sRadBox_C11Click() { applyCheckRule(sRadBox_C11); }
void TFrm_QRYM::sRadBox_C12Click() { applyCheckRule(sRadBox_C12); }
void TFrm_QRYM::sRadBox_C13Click() { applyCheckRule(sRadBox_C13); }
void TFrm_QRYM::sRadBox_C21Click() { applyCheckRule(sRadBox_C21); }
void TFrm_QRYM::sRadBox_C22Click() { applyCheckRule(sRadBox_C22); }
void TFrm_QRYM::sRadBox_C23Click() { applyCheckRule(sRadBox_C23); }
void TFrm_QRYM::sRadBox_C5Click() { applyCheckRule(sRadBox_C5); }
void TFrm_QRYM::sRadBox_C6Click() { applyCheckRule(sRadBox_C6); }

void TFrm_QRYM::sBut_C1Click()
{
    if (!connectedOrTell())
        return;
    UsageQueryInput input;
    for (int i = 0; i < sCheckListBox_C1->count(); ++i)
        if (sCheckListBox_C1->item(i)->checkState() == Qt::Checked)
            input.plans << sCheckListBox_C1->item(i)->text();
    input.atLeast = sRadBox_C21->isChecked();
    input.atMost = sRadBox_C22->isChecked();
    input.exactly = sRadBox_C23->isChecked();
    input.x = sEdit_C21->text();
    input.y = sEdit_C22->text();
    input.z = sEdit_C23->text();
    input.master = sCmbBox_C2->currentText();
    input.descending = sRadBox_C6->isChecked();

    const UsageQueryResult result = runUsageQuery(*SharedConnection, input);
    if (result.outcome.kind == Outcome::Kind::Refused) {
        result.outcome.show();
        return;
    }
    // A failed run leaves the grid empty.
    usageResult->clear();
    if (result.outcome.kind == Outcome::Kind::Failed) {
        sDBGridC->setModel(usageResult);
        result.outcome.show();
        return;
    }
    usageResult->setColumnCount(result.columns.size());
    usageResult->setHorizontalHeaderLabels(result.columns);
    usageResult->setRowCount(static_cast<int>(result.rows.size()));
    for (int r = 0; r < static_cast<int>(result.rows.size()); ++r)
        for (int c = 0; c < result.columns.size(); ++c) {
            auto* item = new QStandardItem;
            item->setData(result.rows[r][c], Qt::DisplayRole);
            usageResult->setItem(r, c, item);
        }
    sDBGridC->setModel(usageResult);
    form::setDisplayWidths(sDBGridC);
}

void TFrm_QRYM::sBut_C2Click()
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
    finance::exportGridWithDialog(this, sDBGridC);
}
