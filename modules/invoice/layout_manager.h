#pragma once
// The invoice-layout manager panel (票样管理): the stored layouts by name, the one shown with its size and
// reduced picture, and "删除票样" for it. One manager, embedded by the invoice window and by the counter
// program's window.
#include <QGroupBox>
#include <QVariant>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {
class Connection;
}

namespace quorvel::invoice {

class LayoutManager : public QGroupBox {
    Q_OBJECT
public:
    // `connection` gives the window's connection; `panelName` and `deleteName` are the names the window
    // gives the panel and its "删除票样" button.
    LayoutManager(std::function<Connection*()> connection, const QString& panelName, const QString& deleteName,
                  QWidget* parent);

    // Lists every stored layout and shows none. False, after the error box, when the list cannot be read.
    bool listLayouts();
    // Shows the layout of the current entry. The shown layout follows the current entry however it moved
    // (click, keys, code).
    void showCurrentLayout();
    // 删除票样: after the question, deletes the layout shown and only that one.
    void deleteShownLayout();

    QListWidget* sListBox_D = nullptr;
    QPlainTextEdit* sMemo_D = nullptr;
    QPushButton* deleteButton = nullptr;
    QWidget* sPanel_D4 = nullptr;
    QLabel* Img_D = nullptr;

private:
    std::function<Connection*()> connection_;
    QVariant shownId_;                       // the stored row shown; invalid when none is
    QString shownName_;                      // its name as loaded
    QListWidgetItem* shownItem_ = nullptr;   // the entry whose layout is shown
};

}  // namespace quorvel::invoice
