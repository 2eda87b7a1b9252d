/*
 * Builds the water-meter window from its three function buttons, the stock model, the intake,
 * stock and return panels, and one shared calendar. Only one sub-panel is open at a time: each
 * goes through openSubPanel. The stock grid is refilled from mtrm::stockList, and each step's
 * Outcome passes through report, which shows its message or error and moves the focus. Number
 * boxes registered with useKeyFilter pass key presses through eventFilter, which lets only
 * number-like characters in.
 */
#include "mtrm_window.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "form_kit.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;

namespace {

// Characters the number boxes take: backspace, '.', digits, ':' and ';'.
bool keyFilterAccepts(const QString& text)
{
    // Empty text and text of more than one character are refused, so one event cannot carry
    // several characters past the check.
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    // QChar(8) is the backspace text, so erasing still works in a filtered box.
    return c == QChar(8) || c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           c == QLatin1Char(':') || c == QLatin1Char(';');
}

}  // namespace

TFrm_MTRM::TFrm_MTRM(QWidget* parent)
    : quorvel::ModuleWindow(FrameLayout::of(QStringLiteral("TFrm_MTRM"), QStringLiteral("Quorvel----水表管理")).skinBesideProgram(),
                            parent)
{
    bsSkinButton4 = addFunctionButton(QStringLiteral("bsSkinButton4"), QStringLiteral("新表入库"));
    bsSkinButton5 = addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("水表回库"));
    bsSkinButton6 = addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("水表校验"));
    connect(bsSkinButton4, &QPushButton::clicked, this, [this] { bsSkinButton4Click(); });
    connect(bsSkinButton5, &QPushButton::clicked, this, [this] { bsSkinButton5Click(); });
    connect(bsSkinButton6, &QPushButton::clicked, this, [this] { bsSkinButton6Click(); });

    stockQuery = new mtrm::StockModel(this);
    stockQuery->setObjectName(QStringLiteral("stockQuery"));

    // The calendar is built last because buildCalendar attaches the date boxes (sEdit_CA4 and the
    // others), which stay null until the earlier builders create them.
    buildIntakePanel();
    buildStockDialogs();
    buildReturnPanels();
    buildCalendar();
}

bool TFrm_MTRM::mayOpen(Right right)
{
    // The connection is checked before the right, so a user who is not logged in sees the login
    // message rather than a rights refusal.
    if (!isConnected()) {
        Messages::info(QStringLiteral("提示"), QStringLiteral("你还没有登陆，请先登陆！"));
        return false;
    }
    if (!hasRight(right)) {
        Messages::info(QStringLiteral("提示"), QStringLiteral("你没有该功能的操作权限!"));
        return false;
    }
    return true;
}

void TFrm_MTRM::openSubPanel(QGroupBox* dialog, const QString& caption)
{
    // Hiding the previous panel and the calendar first keeps a single sub-panel on screen.
    closeSubPanel();
    CurrentSubPanel = dialog;
    dialog->setTitle(caption);
    dialog->adjustSize();
    showCentred(dialog, sPanFrmC);
}

void TFrm_MTRM::closeSubPanel()
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
    sMCalendar_CA->hide();
}

void TFrm_MTRM::openStockList()
{
    stockQuery->open(SharedConnection, mtrm::stockList());
    refreshGridWidths();
}

void TFrm_MTRM::refreshGridWidths()
{
    // The grid's first column is the row's hidden id from StockList, so it is hidden each time the
    // model is set.
    sDBGrid_C->setModel(stockQuery);
    sDBGrid_C->setColumnHidden(0, true);
    // Each visible column gets ten widths of the digit '0' plus 8 pixels; with a 7-pixel digit
    // that is 78 pixels.
    const int width = sDBGrid_C->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 8;
    for (int c = 1; c < stockQuery->columnCount(); ++c)
        sDBGrid_C->setColumnWidth(c, width);
}

bool TFrm_MTRM::report(const mtrm::Outcome& outcome, QWidget* focusRoot)
{
    outcome.show();
    // On an error, nothing is written and the focus is left where it is.
    if (!outcome.error.isEmpty())
        return false;
    // A refusal can name a control; it is looked up under focusRoot, and a name that is not found
    // is ignored.
    if (!outcome.focus.isEmpty() && focusRoot) {
        if (auto* target = focusRoot->findChild<QWidget*>(outcome.focus))
            target->setFocus();
    }
    // A refusal still returns false here, even after moving the focus.
    return outcome.done;
}

// Date picker: one calendar for every date box of the window.

void TFrm_MTRM::buildCalendar()
{
    datePicker_ = new form::DatePicker(clientArea(), QStringLiteral("sMCalendar_CA"));
    sMCalendar_CA = datePicker_->calendar();
    for (QLineEdit* box : {sEdit_CA4, sEdit_CA5, sEdit_CC4, sEdit_CC5, sEdit_F1})
        datePicker_->add(box);
}

void TFrm_MTRM::useKeyFilter(QLineEdit* box)
{
    filtered_ << box;
    // Turning input methods off keeps composed text out of the box, where it would not pass
    // through the key check.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);  // no Chinese input
    box->installEventFilter(this);
}

void TFrm_MTRM::showCalendarFor(QLineEdit* box) { datePicker_->showFor(box); }

void TFrm_MTRM::sMCalendar_CADblClick() { datePicker_->pick(); }

bool TFrm_MTRM::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::KeyPress && filtered_.contains(box)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Tab, Backtab, Delete and Escape carry control text but are let through, so focus moves
        // and editing keys still work.
        const bool character = !text.isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
                               key->key() != Qt::Key_Delete && key->key() != Qt::Key_Escape;
        if (character && !keyFilterAccepts(text))
            return true;
    }
    return ModuleWindow::eventFilter(watched, event);
}
