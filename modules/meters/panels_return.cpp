// Return and calibration: the two-list pickers and the calibration panel.
#include <QLabel>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "form_kit.h"
#include "mtrm_window.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::mtrm;

namespace {

// Wraps a named list in a captioned group box and appends the group to the row; the list is owned
// by the group.
QListWidget* listIn(QGroupBox* parent, QHBoxLayout* row, const QString& name, const QString& caption)
{
    auto* group = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(group);
    auto* list = new QListWidget(group);
    list->setObjectName(name);
    layout->addWidget(list);
    row->addWidget(group);
    return list;
}

// Copies the item texts from top to bottom; an empty list gives an empty QStringList.
QStringList entries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

}  // namespace

// Builds the two two-list pickers, D for return and E for calibration, from one table, and then
// builds the calibration panel F. Each picker's buttons are named from its prefix plus a digit: 1
// moves an item right, 2 moves it left, 3 and 4 are the two actions, and 5 closes.
void TFrm_MTRM::buildReturnPanels()
{
    // Each field holds the address of a member pointer, so the loop can store the created widgets
    // straight into sPanFrmD, sListBox_D1 and the rest.
    struct Picker {
        QGroupBox** panel;
        QString name, left, leftCaption, right, rightCaption;
        QListWidget **leftList, **rightList;
        QPushButton **toRight, **toLeft, **act1, **act2, **close;
        QString prefix, act1Caption, act2Caption;
    };
    const Picker pickers[] = {
        {&sPanFrmD, QStringLiteral("sPanFrmD"), QStringLiteral("sListBox_D1"), QStringLiteral("待回库水表"),
         QStringLiteral("sListBox_D2"), QStringLiteral("回库水表"), &sListBox_D1, &sListBox_D2, &sBut_D1, &sBut_D2,
         &sBut_D3, &sBut_D4, &sBut_D5, QStringLiteral("sBut_D"), QStringLiteral("回库作废"), QStringLiteral("回库待校")},
        {&sPanFrmE, QStringLiteral("sPanFrmE"), QStringLiteral("sListBox_E1"), QStringLiteral("待校水表"),
         QStringLiteral("sListBox_E2"), QStringLiteral("待处理水表"), &sListBox_E1, &sListBox_E2, &sBut_E1, &sBut_E2,
         &sBut_E3, &sBut_E4, &sBut_E5, QStringLiteral("sBut_E"), QStringLiteral("校验作废"), QStringLiteral("校为正品")},
    };
    // The members are only set once this loop has run, which is why every connect comes after it.
    for (const Picker& p : pickers) {
        QGroupBox* box = form::dialogPanel(clientArea(), p.name);
        *p.panel = box;
        auto* row = new QHBoxLayout(box);
        *p.leftList = listIn(box, row, p.left, p.leftCaption);
        auto* moves = new QVBoxLayout;
        *p.toRight = form::button(box, p.prefix + QLatin1Char('1'), QStringLiteral("＝＞"), true);
        *p.toLeft = form::button(box, p.prefix + QLatin1Char('2'), QStringLiteral("＜＝"), true);
        moves->addStretch();
        moves->addWidget(*p.toRight);
        moves->addWidget(*p.toLeft);
        moves->addStretch();
        row->addLayout(moves);
        *p.rightList = listIn(box, row, p.right, p.rightCaption);
        auto* actions = new QVBoxLayout;
        *p.act1 = form::button(box, p.prefix + QLatin1Char('3'), p.act1Caption, true);
        *p.act2 = form::button(box, p.prefix + QLatin1Char('4'), p.act2Caption, true);
        *p.close = form::button(box, p.prefix + QLatin1Char('5'), QStringLiteral("关闭"), true);
        actions->addWidget(*p.act1);
        actions->addWidget(*p.act2);
        actions->addStretch();
        actions->addWidget(*p.close);
        row->addLayout(actions);
        box->resize(560, 320);
    }
    connect(sBut_D1, &QPushButton::clicked, this, [this] { sBut_D1Click(); });
    connect(sBut_D2, &QPushButton::clicked, this, [this] { sBut_D2Click(); });
    connect(sBut_E1, &QPushButton::clicked, this, [this] { sBut_E1Click(); });
    connect(sBut_E2, &QPushButton::clicked, this, [this] { sBut_E2Click(); });
    // Double-clicking an item moves it exactly as the matching arrow button does.
    connect(sListBox_D1, &QListWidget::itemDoubleClicked, this, [this] { sBut_D1Click(); });
    connect(sListBox_D2, &QListWidget::itemDoubleClicked, this, [this] { sBut_D2Click(); });
    connect(sListBox_E1, &QListWidget::itemDoubleClicked, this, [this] { sBut_E1Click(); });
    connect(sListBox_E2, &QListWidget::itemDoubleClicked, this, [this] { sBut_E2Click(); });
    connect(sBut_D3, &QPushButton::clicked, this, [this] { sBut_D3Click(); });
    connect(sBut_D4, &QPushButton::clicked, this, [this] { sBut_D4Click(); });
    connect(sBut_E3, &QPushButton::clicked, this, [this] { sBut_E3Click(); });
    connect(sBut_E4, &QPushButton::clicked, this, [this] { sBut_E4Click(); });
    connect(sBut_D5, &QPushButton::clicked, this, [this] { sBut_D5Click(); });
    // Close on picker E and on panel F (connected below) both run sBut_D5Click, which hides the
    // calendar and whatever panel is current.
    connect(sBut_E5, &QPushButton::clicked, this, [this] { sBut_D5Click(); });

    // Panel F lists the meters to be passed as good, with a read-only date box and a free-text
    // note.
    sPanFrmF = form::dialogPanel(clientArea(), QStringLiteral("sPanFrmF"));
    auto* column = new QVBoxLayout(sPanFrmF);
    auto* top = new QHBoxLayout;
    sListBox_F1 = listIn(sPanFrmF, top, QStringLiteral("sListBox_F1"), QStringLiteral("待校水表"));
    column->addLayout(top);
    auto* form = new QGridLayout;
    column->addLayout(form);
    sEdit_F1 = new QLineEdit(sPanFrmF);
    sEdit_F1->setObjectName(QStringLiteral("sEdit_F1"));
    sEdit_F1->setReadOnly(true);
    form::labelledRow(form, 0, QStringLiteral("最近校验日期"), sEdit_F1);
    sMemo_F1 = new QPlainTextEdit(sPanFrmF);
    sMemo_F1->setObjectName(QStringLiteral("sMemo_F1"));
    form::labelledRow(form, 1, QStringLiteral("校验备注"), sMemo_F1);
    auto* buttons = new QHBoxLayout;
    sBut_F2 = form::button(sPanFrmF, QStringLiteral("sBut_F2"), QStringLiteral("校为正品"), true);
    sBut_F1 = form::button(sPanFrmF, QStringLiteral("sBut_F1"), QStringLiteral("关闭"), true);
    buttons->addWidget(sBut_F2);
    buttons->addWidget(sBut_F1);
    column->addLayout(buttons);
    sPanFrmF->resize(420, 420);
    connect(sBut_F2, &QPushButton::clicked, this, [this] { sBut_F2Click(); });
    connect(sBut_F1, &QPushButton::clicked, this, [this] { sBut_D5Click(); });
}

// Logs the operation first and then reads the meters in `state`; either failure returns before any
// list is touched. The left list is replaced with the candidates, and the right list is cleared
// only when one is passed.
void TFrm_MTRM::openReturnPanel(QGroupBox* box, QListWidget* left, QListWidget* right, const QString& state,
                                const QString& operation, const QString& status)
{
    QStringList candidates;
    if (!report(logOperation(*SharedConnection, OperatorName, operation), nullptr))
        return;
    if (!form::readOrShow([&] { candidates = metersInState(*SharedConnection, state); }))
        return;
    left->clear();
    left->addItems(candidates);
    if (right)
        right->clear();
    // The panel is switched in before the calendar is hidden, the status text is set and the panel
    // is positioned. It is raised last so it sits above any sibling panel.
    switchPanel(box);
    sMCalendar_CA->hide();
    setStatusText(2, status);
    placeOnImage(box);
    box->show();
    box->raise();
}

void TFrm_MTRM::bsSkinButton5Click()
{
    if (!mayOpen(Right::MasterMeterKeeper))
        return;
    sPanFrmD->setTitle(QStringLiteral("水表回库"));
    // The chosen meters stay in the right list between visits.
    openReturnPanel(sPanFrmD, sListBox_D1, nullptr, QStringLiteral("待回"), QStringLiteral("进入水表管理->水表回库系统"),
                    QStringLiteral("工作模块:水表回库"));
}

void TFrm_MTRM::bsSkinButton6Click()
{
    if (!mayOpen(Right::MasterMeterKeeper))
        return;
    // Unlike the return picker, the calibration picker passes its right list, so the meters chosen
    // on an earlier visit are dropped.
    sPanFrmE->setTitle(QStringLiteral("水表校验"));
    openReturnPanel(sPanFrmE, sListBox_E1, sListBox_E2, QStringLiteral("待校"),
                    QStringLiteral("进入水表管理->水表校验系统"), QStringLiteral("工作模块:水表校验"));
}

// Moves the current item to the end of the other list, but only if it is also selected; otherwise
// a hint is shown. takeItem gives up ownership, so the item is deleted here. For example, with D1
// holding A, B, C and B current, D2 gets B appended and D1 keeps A, C.
void TFrm_MTRM::moveEntry(QListWidget* from, QListWidget* to)
{
    QListWidgetItem* item = from->currentItem();
    if (!item || !item->isSelected()) {
        Messages::info(QStringLiteral("提示"), QStringLiteral("请选择你需要处理的水表编号!"));
        return;
    }
    to->addItem(item->text());
    delete from->takeItem(from->row(item));
}

void TFrm_MTRM::sBut_D1Click() { moveEntry(sListBox_D1, sListBox_D2); }
void TFrm_MTRM::sBut_D2Click() { moveEntry(sListBox_D2, sListBox_D1); }
void TFrm_MTRM::sBut_E1Click() { moveEntry(sListBox_E1, sListBox_E2); }
void TFrm_MTRM::sBut_E2Click() { moveEntry(sListBox_E2, sListBox_E1); }

// Sends every meter in the chosen list to settleMeters with the action and today's date. An empty
// list does nothing. On failure, the list is kept so the same batch can be retried; on success,
// the grid is reloaded and the list emptied.
void TFrm_MTRM::settle(QListWidget* list, Settle action)
{
    if (list->count() == 0)
        return;
    if (!report(settleMeters(*SharedConnection, entries(list), action, today()), nullptr))
        return;
    openStockList();
    list->clear();
}

void TFrm_MTRM::sBut_D3Click() { settle(sListBox_D2, Settle::ReturnScrapped); }
void TFrm_MTRM::sBut_D4Click() { settle(sListBox_D2, Settle::ReturnToCalibration); }
void TFrm_MTRM::sBut_E3Click() { settle(sListBox_E2, Settle::CalibrationScrapped); }

// Writes nothing itself: it copies the chosen meters into panel F, clears F's date and note, and
// switches to F. sListBox_E2 keeps its entries.
void TFrm_MTRM::sBut_E4Click()
{
    if (sListBox_E2->count() == 0)
        return;
    sListBox_F1->clear();
    sListBox_F1->addItems(entries(sListBox_E2));
    switchPanel(sPanFrmF);
    sPanFrmF->setTitle(QStringLiteral("校为正品"));
    sEdit_F1->clear();
    sMemo_F1->clear();
    placeOnImage(sPanFrmF);
    sPanFrmF->show();
    sPanFrmF->raise();
}

// Passes F's meters as good with the trimmed date and note. On success, only F's list is cleared
// and the grid is reloaded.
void TFrm_MTRM::sBut_F2Click()
{
    if (sListBox_F1->count() == 0)
        return;
    const QString date = trimBlanks(sEdit_F1->text());
    const QString note = trimBlanks(sMemo_F1->toPlainText());
    if (!report(passAsGood(*SharedConnection, entries(sListBox_F1), date, note), nullptr))
        return;
    openStockList();
    sListBox_F1->clear();
}

// Hides the calendar and the current panel; CurrentPanel itself is not reset.
void TFrm_MTRM::sBut_D5Click()
{
    sMCalendar_CA->hide();
    if (CurrentPanel)
        CurrentPanel->hide();
}
