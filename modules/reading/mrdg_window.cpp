/*
 * Builds the meter-reading window and the helpers its panels share. The constructor adds three
 * function buttons, each opening its panel's handler, and then builds the plan, reading and master
 * panels. Panels switch through CurrentPanel, and dialogs are tracked as CurrentSubPanel and
 * centred over it. Plan data comes from J_抄表计划 through SharedConnection. Each DbError is caught,
 * shown with Messages::error and turned into false or an empty list.
 */
#include "mrdg_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include "form_kit.h"
#include "plans.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::reading;
using namespace quorvel::form;

TFrm_MRDG::TFrm_MRDG(QWidget* parent)
    : ModuleWindow(FrameLayout::of(QStringLiteral("TFrm_MRDG"), QStringLiteral("Quorvel---抄表管理")).skinBesideProgram(), parent) {
    chooseSaveFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save file"), QString(),
                                            QStringLiteral("excel 文件 (*.xlsx)"));
    };
    connect(addFunctionButton(QStringLiteral("bsSkinButton4"), QStringLiteral("抄表计划管理")), &QPushButton::clicked,
            this, &TFrm_MRDG::bsSkinButton4Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("客户水量录入")), &QPushButton::clicked,
            this, &TFrm_MRDG::bsSkinButton5Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("总表水量录入")), &QPushButton::clicked,
            this, &TFrm_MRDG::bsSkinButton6Click);
    buildPlanPanel();
    buildReadingPanel();
    buildMasterPanel();
}

// The grid layout set here is what planBoxes and dialogButtons static_cast the dialog's layout to,
// so every dialog they fill must come from this helper.
QGroupBox* TFrm_MRDG::subPanel(QWidget* parent, const char* name, const QString& title, int width, int height) {
    QGroupBox* box = dialogPanel(parent, QString::fromLatin1(name), width, height);
    box->setTitle(title);
    new QGridLayout(box);
    return box;
}

// Locks are read only when there is a tool-tip widget. A plan without a row empties both the list
// and the tool tip. On a database error the box is left as it was.
bool TFrm_MRDG::fillPlanMasters(QComboBox* plan, QComboBox* masters, QWidget* lockTip) {
    QStringList range;
    QString locks;
    if (!planRange(trimBlanks(plan->currentText()), &range, lockTip ? &locks : nullptr)) return false;
    if (lockTip) lockTip->setToolTip(locks);
    fillBox(masters, range);
    return true;
}

QPushButton* TFrm_MRDG::clickButton(QWidget* parent, const char* name, const QString& caption,
                                    void (TFrm_MRDG::*click)()) {
    QPushButton* b = button(parent, QString::fromLatin1(name), caption);
    connect(b, &QPushButton::clicked, this, click);
    return b;
}

// Boxes are named from 1 with the code, so "CA" gives sCmbBoxCA1, sCmbBoxCA2 and so on. Only the
// third box can be typed in. The labels go in order plan, master meter, book, starting at grid row
// 0.
void TFrm_MRDG::planBoxes(QGroupBox* dialog, const char* code, std::initializer_list<QComboBox**> boxes,
                          bool bookTyped) {
    const QString labels[] = {QStringLiteral("抄表计划"), QStringLiteral("所属总表"), QStringLiteral("所属账本")};
    int n = 0;
    for (QComboBox** box : boxes) {
        *box = named(new QComboBox(dialog), QStringLiteral("sCmbBox%1%2").arg(QLatin1String(code)).arg(++n));
        (*box)->setEditable(bookTyped && n == 3);
    }
    auto* grid = static_cast<QGridLayout*>(dialog->layout());
    n = 0;
    for (QComboBox** box : boxes) {
        labelledRow(grid, n, labels[n], *box);
        ++n;
    }
}

void TFrm_MRDG::dialogButtons(QGroupBox* dialog, int row, const char* actionName, const QString& caption,
                              void (TFrm_MRDG::*action)(), const char* closeName, void (TFrm_MRDG::*close)()) {
    auto* grid = static_cast<QGridLayout*>(dialog->layout());
    grid->addWidget(clickButton(dialog, actionName, caption, action), row, 0);
    grid->addWidget(clickButton(dialog, closeName, QStringLiteral("关闭"), close), row, 1);
}

// Width is the digit "0" times `chars` plus 8 pixels, so a 7-pixel digit at 10 characters gives
// 78. It sizes the columns of the model set at the time, so call it after setModel.
void TFrm_MRDG::setDisplayWidths(QTableView* view, int chars) {
    const int w = view->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 8;
    for (int c = 0; c < view->model()->columnCount(); ++c) view->setColumnWidth(c, w);
}

// On a failed query the grid keeps its earlier model and widths.
bool TFrm_MRDG::refillPlanList(const QString& sql) {
    try {
        SharedConnection->setModelQuery(listQuery(), sql);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
    sDBGridC->setModel(listQuery());
    setDisplayWidths(sDBGridC, 10);
    return true;
}

// Centred in the host's own size. With an 800×600 host and a 300×200 panel, the panel moves to
// (250, 200).
void TFrm_MRDG::centreSubPanel(QWidget* panel) {
    QWidget* host = CurrentPanel ? CurrentPanel : clientArea();
    panel->move(host->width() / 2 - panel->width() / 2, host->height() / 2 - panel->height() / 2);
}

// The old panel is hidden before the switch, so only one panel shows at a time.
void TFrm_MRDG::showPanel(QGroupBox* panel, const QString& title) {
    if (CurrentPanel) CurrentPanel->hide();
    switchPanel(panel);
    fillClientArea(panel);
    panel->setTitle(title);
    panel->show();
    panel->raise();
}

void TFrm_MRDG::showSubPanel(QGroupBox* panel, const QString& title) {
    CurrentSubPanel = panel;
    panel->setTitle(title);
    centreSubPanel(panel);
    panel->show();
    panel->raise();
}

bool TFrm_MRDG::mayEnterReadings() {
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        return false;
    }
    if (!hasRight(Right::MasterMeterKeeper)) {
        Messages::info(kHint, kNoFunctionRight);
        return false;
    }
    return true;
}

// The blocker keeps the box's change handlers from running while it is refilled. Index −1 leaves
// nothing chosen, and an editable box also has its text emptied.
void TFrm_MRDG::fillBox(QComboBox* box, const QStringList& items) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    if (box->isEditable()) box->setEditText(QString());
}

// Names come back trimmed. On an error, the names read before it are returned after the message.
QStringList TFrm_MRDG::openPlans() {
    QStringList plans;
    try {
        QSqlQuery q = SharedConnection->exec(openPlansSql());
        while (q.next()) plans << trimBlanks(q.value(0).toString());
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    return plans;
}

// `masters` is cleared only after the query has run, so a failed query leaves it as it was. Pieces
// are added as split, blank ones dropped: "A;;B; " gives "A", "B", while "A; B" gives "A" and "
// B".
bool TFrm_MRDG::planRange(const QString& plan, QStringList* masters, QString* locks) {
    try {
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select 抄表范围,加锁总表 from J_抄表计划 where 计划名称 = ?"), {plan});
        masters->clear();
        if (!q.next()) {
            if (locks) locks->clear();
            return true;
        }
        for (const QString& piece : trimBlanks(q.value(0).toString()).split(QLatin1Char(';')))
            if (!trimBlanks(piece).isEmpty()) *masters << piece;
        if (locks) *locks = trimBlanks(q.value(1).toString());
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}
