#pragma once
// The water-meter window: meter intake and the stock grid with search, edit and delete; the return and
// calibration panels. Handlers keep the names the rest of the system knows them by.
#include <QDate>
#include <tuple>

#include "module_window.h"
#include "stock_model.h"

class QCalendarWidget;
class QGridLayout;

namespace quorvel::form {
class DatePicker;
}

class TFrm_MTRM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_MTRM(QWidget* parent = nullptr);

    // Function buttons.
    void bsSkinButton4Click();  // 新表入库
    void bsSkinButton5Click();  // 水表回库
    void bsSkinButton6Click();  // 水表校验

    // Intake panel and its dialogs.
    void sBut_C1Click();   // 添加水表
    void sBut_CA2Click();  // 添加
    void sBut_CA1Click();  // 关闭 (add and edit dialogs)
    void sBut_C4Click();   // 查找水表
    void sBut_CB2Click();  // 查找
    void sBut_CB1Click();  // 关闭
    void sBut_C2Click();   // 修改水表
    void sBut_CC2Click();  // 修改
    void sBut_C3Click();   // 删除水表

    // Return and calibration.
    void sBut_D1Click();
    void sBut_D2Click();
    void sBut_E1Click();
    void sBut_E2Click();
    void sBut_D3Click();  // 回库作废
    void sBut_D4Click();  // 回库待校
    void sBut_E3Click();  // 校验作废
    void sBut_E4Click();  // 校为正品 (opens sPanFrmF)
    void sBut_F2Click();  // 校为正品
    void sBut_D5Click();  // 关闭 (sPanFrmD, sPanFrmE, sPanFrmF)

    // Date picker.
    void showCalendarFor(QLineEdit* box);
    void sMCalendar_CADblClick();

    // Pins the date of log rows (tests); unset, each step takes the day it runs on.
    QDate Today;
    QDate today() const { return Today.isValid() ? Today : QDate::currentDate(); }

    quorvel::mtrm::StockModel* stockQuery = nullptr;  // under sDBGrid_C

    QPushButton* bsSkinButton4 = nullptr;
    QPushButton* bsSkinButton5 = nullptr;
    QPushButton* bsSkinButton6 = nullptr;

    QGroupBox* sPanFrmC = nullptr;
    QPushButton *sBut_C1 = nullptr, *sBut_C2 = nullptr, *sBut_C3 = nullptr, *sBut_C4 = nullptr;
    QTableView* sDBGrid_C = nullptr;

    QGroupBox* sPanFrm_CA = nullptr;
    QLineEdit *sEdit_CA1 = nullptr, *sEdit_CA2 = nullptr, *sEdit_CA3 = nullptr, *sEdit_CA4 = nullptr,
              *sEdit_CA5 = nullptr, *sEdit_CA6 = nullptr, *sEdit_CA7 = nullptr, *sEdit_CA8 = nullptr;
    QComboBox* sCmbBox_CA1 = nullptr;
    QPushButton *sBut_CA1 = nullptr, *sBut_CA2 = nullptr;

    QGroupBox* sPanFrm_CB = nullptr;
    QComboBox* sCmbBox_CB1 = nullptr;
    QLineEdit* sEdit_CB1 = nullptr;
    QRadioButton *sCheckBox_CB1 = nullptr, *sCheckBox_CB2 = nullptr;
    QPushButton *sBut_CB1 = nullptr, *sBut_CB2 = nullptr;

    QGroupBox* sPanFrm_CC = nullptr;
    QLineEdit *sEdit_CC1 = nullptr, *sEdit_CC2 = nullptr, *sEdit_CC3 = nullptr, *sEdit_CC4 = nullptr,
              *sEdit_CC5 = nullptr, *sEdit_CC6 = nullptr;
    QComboBox* sCmbBox_CC1 = nullptr;
    QPushButton *sBut_CC1 = nullptr, *sBut_CC2 = nullptr;

    QGroupBox* sPanFrmD = nullptr;
    QListWidget *sListBox_D1 = nullptr, *sListBox_D2 = nullptr;
    QPushButton *sBut_D1 = nullptr, *sBut_D2 = nullptr, *sBut_D3 = nullptr, *sBut_D4 = nullptr, *sBut_D5 = nullptr;

    QGroupBox* sPanFrmE = nullptr;
    QListWidget *sListBox_E1 = nullptr, *sListBox_E2 = nullptr;
    QPushButton *sBut_E1 = nullptr, *sBut_E2 = nullptr, *sBut_E3 = nullptr, *sBut_E4 = nullptr, *sBut_E5 = nullptr;

    QGroupBox* sPanFrmF = nullptr;
    QListWidget* sListBox_F1 = nullptr;
    QLineEdit* sEdit_F1 = nullptr;
    QPlainTextEdit* sMemo_F1 = nullptr;
    QPushButton *sBut_F1 = nullptr, *sBut_F2 = nullptr;

    QCalendarWidget* sMCalendar_CA = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildIntakePanel();
    void buildStockDialogs();
    void buildReturnPanels();
    void buildCalendar();
    // The connection and right checks of a function button.
    bool mayOpen(quorvel::Right right);
    void openSubPanel(QGroupBox* dialog, const QString& caption);
    void closeSubPanel();
    void openStockList();
    void refreshGridWidths();
    // The grid's current row; the first row when none is current, as after opening a list.
    int currentStockRow() const;
    // Shows an outcome's message or error; true when it committed.
    bool report(const quorvel::mtrm::Outcome& outcome, QWidget* focusRoot);
    void moveEntry(QListWidget* from, QListWidget* to);
    void settle(QListWidget* list, quorvel::mtrm::Settle action);
    void openReturnPanel(QGroupBox* panel, QListWidget* left, QListWidget* right, const QString& state,
                         const QString& operation, const QString& status);
    void useKeyFilter(QLineEdit* box);
    // Rows 0 to 6 of the add and the edit dialogs: the number (the add dialog's prefix), the model, the
    // initial reading, the digits (the edit dialog's largest reading), the two dates and the maker. The
    // boxes are named sEdit_<dialog>1 to 6 and sCmbBox_<dialog>1.
    std::tuple<QLineEdit*, QComboBox*, QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*>
    meterRows(QGridLayout* grid, const QString& dialog, const QString& numberCaption, const QString& digitsCaption);
    // A dialog's confirm button and its "关闭" in `row` of its grid, each clicking its handler.
    std::pair<QPushButton*, QPushButton*> dialogButtons(QGridLayout* grid, int row, const QString& confirmName,
                                                        const QString& confirmCaption, const QString& closeName,
                                                        void (TFrm_MTRM::*onConfirm)(), void (TFrm_MTRM::*onClose)());

    QList<QLineEdit*> filtered_;
    quorvel::form::DatePicker* datePicker_ = nullptr;
};
