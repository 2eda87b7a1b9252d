#pragma once
// Enter in an editable list grid moves to the next row.
#include <QObject>
#include <functional>

class QTableView;

namespace quorvel::business {

// Runs the grid's Enter handler `move`. Enter in an open editor reaches the grid only once the grid's
// delegate (GridDelegate) has stored the value: a refused cell stays current for correction.
class EnterMovesDown : public QObject {
public:
    EnterMovesDown(QTableView* grid, std::function<void()> move);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_;
    std::function<void()> move_;
};

}  // namespace quorvel::business
