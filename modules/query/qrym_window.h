#pragma once
#include <QString>
#include <QStringList>

#include "module_window.h"

class QStandardItemModel;
class QTableWidget;
class RevenueReportModel;

// The query window: usage features, business and profit figures, the customer archive.
class TFrm_QRYM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_QRYM(QWidget* parent = nullptr);

    // 用水特征查询 (sPanFrmC).
    void bsSkinButton4Click();
    void sBut_C1Click();
    void sBut_C2Click();
    void sRadBox_C11Click();
    void sRadBox_C12Click();
    void sRadBox_C13Click();
    void sRadBox_C21Click();
    void sRadBox_C22Click();
    void sRadBox_C23Click();
    void sRadBox_C5Click();
    void sRadBox_C6Click();

    // 经营收益查询 (sPanFrmD).
    void bsSkinButton5Click();
    void bsSkinSpeedButton1Click();

    // 用户档案查询 (sPanFrmE) and 水表查询.
    void bsSkinButton8Click();
    void sButE1Click();
    void sDBGridECellClick();
    void sTabSheetEShow(int tab);  // sTabSheetE1Show .. sTabSheetE7Show, 0-based
    void bsSkinButton9Click();

    // 用水特征查询.
    QGroupBox* sPanFrmC = nullptr;
    QListWidget* sCheckListBox_C1 = nullptr;
    QTableView* sDBGridC = nullptr;
    QCheckBox* sRadBox_C11 = nullptr;
    QCheckBox* sRadBox_C12 = nullptr;
    QCheckBox* sRadBox_C13 = nullptr;
    QCheckBox* sRadBox_C21 = nullptr;
    QCheckBox* sRadBox_C22 = nullptr;
    QCheckBox* sRadBox_C23 = nullptr;
    QCheckBox* sRadBox_C5 = nullptr;
    QCheckBox* sRadBox_C6 = nullptr;
    QLineEdit* sEdit_C11 = nullptr;
    QLineEdit* sEdit_C12 = nullptr;
    QLineEdit* sEdit_C13 = nullptr;
    QLineEdit* sEdit_C21 = nullptr;
    QLineEdit* sEdit_C22 = nullptr;
    QLineEdit* sEdit_C23 = nullptr;
    QComboBox* sCmbBox_C2 = nullptr;
    QPushButton* sBut_C1 = nullptr;
    QPushButton* sBut_C2 = nullptr;
    QStandardItemModel* usageResult = nullptr;  // the rows of the last run, read inside its transaction

    // 经营收益查询.
    QGroupBox* sPanFrmD = nullptr;
    QComboBox* sCmbBox_D1 = nullptr;
    QComboBox* sCmbBox_D2 = nullptr;
    QPushButton* bsSkinSpeedButton1 = nullptr;
    QTableView* sDBGrid_D1 = nullptr;
    QTableView* sDBGrid_D2 = nullptr;
    RevenueReportModel* revenueReport = nullptr;  // the lower grid, read-only

    // 用户档案查询.
    QGroupBox* sPanFrmE = nullptr;
    QComboBox* sCmbBoxE1 = nullptr;
    QLineEdit* sEditE1 = nullptr;
    QRadioButton* sCheckBoxE1 = nullptr;
    QRadioButton* sCheckBoxE2 = nullptr;
    QPushButton* sButE1 = nullptr;
    QTableView* sDBGridE = nullptr;
    QLabel* sLab_E3 = nullptr;
    QTabWidget* sPageCtrE = nullptr;
    QTableView* recordGrids[6] = {};  // sDBGrid_E2 .. sDBGrid_E7
    QTableWidget* sStrGrid_E1 = nullptr;

private:
    void buildUsagePanel();
    void buildProfitPanel();
    void buildArchivePanel();
    bool connectedOrTell();
    void showMainPanel(QGroupBox* panel, const QString& caption);
    // Fills a list model and binds the grid to it; false after the error box.
    bool fillGrid(QTableView* grid, bool workModel, const QString& sql, const QVariantList& params = {});
    bool fillGrid(QTableView* grid, QSqlQueryModel* model, const QString& sql, const QVariantList& params);
    // A result that can hold a whole register, read in pages into the list query.
    bool fillPagedGrid(QTableView* grid, const quorvel::PagedSelect& select);
    bool fillReport(const QString& sql, const QVariantList& params = {});
    bool logOperation(const QString& operation);
    // The trimmed first column of a select's rows; `ok` false after the error box.
    QStringList firstColumn(const QString& sql, bool* ok);
    QStringList planNames(bool* ok);
    QStringList masterNames(bool* ok);
    // Shows a panel that lists the plans and master meters; false when not connected or a list fails.
    bool openWithLists(QGroupBox* panel, QStringList* plans, QStringList* masters);
    void applyCheckRule(QCheckBox* clicked);
    QString currentCustomer() const;
};

