#pragma once
#include <QString>
#include <functional>

#include "module_window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QToolBar;

namespace quorvel::reading {
class StringGrid;
}

class TFrm_MRDG : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_MRDG(QWidget* parent = nullptr);

    // Asks for the export file name; tests replace it. Empty: cancelled.
    std::function<QString()> chooseSaveFile;

    // Plan panel and generation dialog.
    void bsSkinButton4Click();
    void sButC1Click();
    void sCmbBoxCA1Change();
    void sCmbBoxCA2Change() { sCmbBoxCA1Change(); }
    void sButCA4Click();
    void sListBoxCA1ListBoxDblClick() { sButCA4Click(); }
    void sButCA3Click();
    void sButCA5Click();
    void sButCA2Click();
    void sButCA1Click();
    void sButC4Click();
    void sButC2Click();
    void bsSkinSpeedButton4Click();

    // Customer reading panel: export of the reading grid.
    void sButD2Click();

    QGroupBox* sPanFrmC = nullptr;
    QTableView* sDBGridC = nullptr;
    QPushButton* sButC1 = nullptr;
    QPushButton* sButC2 = nullptr;
    QPushButton* sButC4 = nullptr;
    QPushButton* bsSkinSpeedButton4 = nullptr;

    QGroupBox* sPanFrmCA = nullptr;
    QLineEdit* sEditCA1 = nullptr;
    QLineEdit* sEditCA2 = nullptr;
    QComboBox* sCmbBoxCA1 = nullptr;
    QComboBox* sCmbBoxCA2 = nullptr;
    QListWidget* sListBoxCA1 = nullptr;
    QListWidget* sListBoxCA2 = nullptr;

    QGroupBox* sPanFrmD = nullptr;
    quorvel::reading::StringGrid* sGrid_M = nullptr;

private:
    void buildPlanPanel();
    void buildReadingPanel();
    // The list query with every column 10 characters wide.
    bool refillPlanList(const QString& sql);
    void setDisplayWidths(QTableView* view, int chars);
    void centreSubPanel(QWidget* panel);
    // The plan name and state of the plan grid's current row; false when the list is empty.
    bool currentPlan(QString* name, QString* state) const;
};
