#pragma once
// Enter in an editable list grid moves to the next row.
#include <QObject>
#include <functional>

class QTableView;

namespace quorvel::business {

// Runs the grid's Enter handler `move`. An open editor's value is committed by the grid's delegate only after
// the key has passed, and a refused value shows its box in an event loop of its own: a row moved at the key
// would close the editor under that box. So Enter in an open editor moves once the editor has closed, and only
// when the value was stored; a refused cell stays current for correction.
class EnterMovesDown : public QObject {
public:
    // The grid's model and delegate are already set.
    EnterMovesDown(QTableView* grid, std::function<void()> move);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_;
    std::function<void()> move_;
    bool pending_ = false;  // an Enter waits for the editor to close
    bool stored_ = false;   // the editor's value reached the model meanwhile
};

}  // namespace quorvel::business
