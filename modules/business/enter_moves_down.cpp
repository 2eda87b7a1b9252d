/*
 * Watches key presses on one table view. Return and Enter run the stored move callback and are
 * consumed, so the grid never handles them itself; every other event passes through.
 */
#include "enter_moves_down.h"

#include <QKeyEvent>
#include <QTableView>

namespace quorvel::business {

// Parented to the grid, so the filter is destroyed along with it.
EnterMovesDown::EnterMovesDown(QTableView* grid, std::function<void()> move)
    : QObject(grid), grid_(grid), move_(std::move(move))
{
    grid->installEventFilter(this);
}

bool EnterMovesDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grid_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    move_();
    return true;
}

}  // namespace quorvel::business
