#include "enter_moves_down.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

namespace quorvel::business {

EnterMovesDown::EnterMovesDown(QTableView* grid, std::function<void()> move)
    : QObject(grid), grid_(grid), move_(std::move(move))
{
    grid->installEventFilter(this);
    // Connected after the grid's own: the grid has closed the editor when the move runs.
    connect(grid->model(), &QAbstractItemModel::dataChanged, this, [this] { stored_ = stored_ || pending_; });
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (!pending_)
            return;
        pending_ = false;
        if (stored_)
            move_();
        else
            grid_->setFocus();  // the refused cell takes the correction, also when a click closed the box
    });
}

bool EnterMovesDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grid_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The key came from an open editor, whose delegate has queued the commit.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != grid_ && grid_->isAncestorOf(focus)) {
        pending_ = true;
        stored_ = false;
    } else {
        move_();
    }
    return true;
}

}  // namespace quorvel::business
