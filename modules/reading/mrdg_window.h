#pragma once
#include <QString>
#include <QVariant>
#include <functional>

#include "module_window.h"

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

    // Customer reading panel.
    void bsSkinButton5Click();
    void sButD1Click();
    void sCmbBoxDA1Change();
    void sButDA2Click();
    void sButDA1Click() { sButCA1Click(); }
    void sButD3Click() { openView(QStringLiteral("未录用户")); }
    void sButD4Click() { openView(QStringLiteral("已录用户")); }
    void sCmbBoxDB1Change();
    void sButDB2Click();
    void sButD2Click();
    // The grid's key filter; returns true when the key changed or triggered something.
    bool sGrid_MKeyPress(int key, const QString& text);
    // The cursor has left the cell (column, row).
    void sGrid_MSelectCell(int column, int row);
    // Computes and stores row next − 1. Enter (`onEnter`) then makes the next row's cell (column, next)
    // current; leaving the row keeps the cell the clerk moved to.
    // `rolloverConfirmed`: the clerk has already answered "是" to the rollover question for this reading.
    void ComputeCustomerCharges(bool locked, int next, int column, bool onEnter, bool rolloverConfirmed = false);

    // Release for invoicing (its tool-bar button stays hidden).
    void sButD5Click();
    void sCmbBoxDF1Change();
    void bsSkinButton7Click();

    // Master reading panel.
    void bsSkinButton6Click();
    void sButE1Click();
    void sBut_EA2Click();
    void sButE2Click() { masterList(true); }
    void sButE3Click() { masterList(false); }
    void sButE4Click();
    bool sGrid_EKeyPress(int key, const QString& text);
    void RecordMasterReading(int row);

    bool MasterLocked = false;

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
    QPushButton* sButD5 = nullptr;
    QLabel* sLab_DJH = nullptr;
    QLabel* sLab_DZB = nullptr;
    QLabel* sLab_DSSZB = nullptr;
    QGroupBox* sPanFrmDA = nullptr;
    QComboBox* sCmbBoxDA1 = nullptr;
    QComboBox* sCmbBoxDA2 = nullptr;
    QComboBox* sCmbBoxDA3 = nullptr;
    QGroupBox* sPanFrmDB = nullptr;
    QComboBox* sCmbBoxDB1 = nullptr;
    QComboBox* sCmbBoxDB2 = nullptr;
    QComboBox* sCmbBoxDB3 = nullptr;
    QGroupBox* sPanFrmDF = nullptr;
    QComboBox* sCmbBoxDF1 = nullptr;
    QComboBox* sCmbBoxDF2 = nullptr;

    QGroupBox* sPanFrmE = nullptr;
    quorvel::reading::StringGrid* sGrid_E = nullptr;
    QGroupBox* sPanFrm_EA = nullptr;
    QComboBox* sCmbBoxE1 = nullptr;

private:
    void buildPlanPanel();
    void buildReadingPanel();
    void buildMasterPanel();
    void openView(const QString& caption);
    void masterList(bool read);
    void setReadingLabels(const QString& plan, const QString& master, const QString& book);
    // Loads the reading grid; `extra` narrows the rows (the views). Returns false on a database error.
    bool loadReadingGrid(const QString& plan, const QString& master, const QString& book, const QString& extra);
    void paintReadingGrid();
    // The plan of the rows shown (from the hint of sLab_DJH).
    QString readingPlan() const;
    // Puts the reading the table holds (NULL: none) back into row r's reading cell.
    void showStoredReading(int r, const QVariant& stored);
    // A settled row, or one another business priced from, keeps its reading: true when row r is one (its stored
    // reading shown again, and the clerk told when the cell held another), or when it could not be read.
    bool keepStoredRow(int r);
    void paintMasterGrid();
    // Fills a combo box with signals blocked.
    void fillBox(QComboBox* box, const QStringList& items);
    QStringList openPlans();
    // 抄表范围 split at ";" (blank pieces dropped) and the plan's 加锁总表, trimmed.
    bool planRange(const QString& plan, QStringList* masters, QString* locks);
    bool moving_ = false;  // a selection made by the window itself, not by the user
    // The list query with every column 10 characters wide.
    bool refillPlanList(const QString& sql);
    void setDisplayWidths(QTableView* view, int chars);
    void centreSubPanel(QWidget* panel);
    // Makes `panel` the current panel, filling the client area, or the current sub-panel, centred.
    void showPanel(QGroupBox* panel, const QString& title);
    void showSubPanel(QGroupBox* panel, const QString& title);
    // A hidden dialog over `parent`, `width` by `height`, its controls in a grid.
    QGroupBox* subPanel(QWidget* parent, const char* name, const QString& title, int width, int height);
    // Fills `masters` with the master meters of the plan chosen in `plan`; the plan's locked master meters
    // become `lockTip`'s tool tip when there is one. False on a database error (shown).
    bool fillPlanMasters(QComboBox* plan, QComboBox* masters, QWidget* lockTip);
    // A button of a panel or dialog that calls `click`.
    QPushButton* clickButton(QWidget* parent, const char* name, const QString& caption, void (TFrm_MRDG::*click)());
    // A dialog's plan, master-meter and book pick boxes sCmbBox<code>1.. in rows 0.. of its grid, as many as
    // `boxes` (the book's box takes typing when `bookTyped`).
    void planBoxes(QGroupBox* dialog, const char* code, std::initializer_list<QComboBox**> boxes, bool bookTyped = false);
    // A dialog's action button and its close button in row `row` of its grid.
    void dialogButtons(QGroupBox* dialog, int row, const char* actionName, const QString& caption,
                       void (TFrm_MRDG::*action)(), const char* closeName, void (TFrm_MRDG::*close)());
    // The reading panels need the login and the master-meter right; says so when either is missing.
    bool mayEnterReadings();
    // The plan name and state of the plan grid's current row; false when the list is empty.
    bool currentPlan(QString* name, QString* state) const;
};
