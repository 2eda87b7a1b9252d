#pragma once
// The basic-data window: twelve function buttons, each opening one main panel with its tool bar, list grid
// and dialog panels. Handlers read their controls, call the business units and show what they report.
#include <QPointer>
#include <array>
#include <functional>
#include <initializer_list>
#include <variant>

#include "charge_modes.h"
#include "customers.h"
#include "datb_common.h"
#include "employees.h"
#include "master_meters.h"
#include "meters.h"
#include "use_types.h"
#include "module_window.h"

class QCalendarWidget;
class QDateEdit;
class QWidget;

namespace quorvel::datb {
class ListModel;
}
namespace quorvel::form {
class DatePicker;
class Form;
}

namespace quorvel::datb {
// The confirm button's caption while a dialog adds a row, and while it changes one.
inline const QString kAdd = QStringLiteral("添加");
inline const QString kModify = QStringLiteral("修改");
}  // namespace quorvel::datb

// Table rows of the panel builders for a button or box whose object name is its member's name; a button
// clicks the handler named after it.
#define DATB_BUTTON(member, caption) TFRM_DATB::ButtonRow{&member, #member, caption, &TFRM_DATB::member##Click}
#define DATB_BOX(member, caption, ...) TFRM_DATB::BoxRow{&member, #member, caption __VA_OPT__(, ) __VA_ARGS__}

class TFRM_DATB : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFRM_DATB(QWidget* parent = nullptr);

    // Lets backspace, '.', the digits, ':' and ';' through; swallows every other character.
    static bool numericKeyAllowed(const QString& typed);

    // The list query behind every grid.
    quorvel::datb::ListModel* DataSource1 = nullptr;

    // Function buttons.
    QPushButton* bsSkinButton3 = nullptr;   // 用户信息
    QPushButton* bsSkinButton6 = nullptr;   // 材料信息
    QPushButton* bsSkinButton7 = nullptr;   // 员工信息
    QPushButton* bsSkinButton9 = nullptr;   // 容量水费
    QPushButton* bsSkinButton10 = nullptr;  // 用水性质
    QPushButton* bsSkinButton11 = nullptr;  // 水表管理
    QPushButton* bsSkinButton17 = nullptr;  // 水表型号
    QPushButton* bsSkinButton12 = nullptr;  // 总表管理
    QPushButton* bsSkinButton13 = nullptr;  // 修改收费
    QPushButton* bsSkinButton14 = nullptr;  // 滞纳设置
    QPushButton* bsSkinButton15 = nullptr;  // 开户设置
    QPushButton* bsSkinButton16 = nullptr;  // 起收设置

    // Employees.
    QGroupBox* sPanFrmE = nullptr;
    QTableView* sDBGridE = nullptr;
    QPushButton *sButE1 = nullptr, *sButE2 = nullptr, *sButE3 = nullptr;
    QGroupBox* sPanFrmEA = nullptr;
    QLineEdit *sEditEA1 = nullptr, *sEditEA2 = nullptr, *sEditEA3 = nullptr, *sEditEA4 = nullptr, *sEditEA5 = nullptr;
    std::array<QCheckBox*, 9> sCheckBoxEA{};  // sCheckBoxEA1 … sCheckBoxEA9
    QPushButton *sButEA1 = nullptr, *sButEA2 = nullptr;

    // Use types.
    QGroupBox* sPanFrmG = nullptr;
    QTableView* sDBGridG = nullptr;
    QPushButton *sButG1 = nullptr, *sButG2 = nullptr, *sButG3 = nullptr;
    QGroupBox* sPanFrmGA = nullptr;
    QLineEdit *sEditGA1 = nullptr, *sEditGA2 = nullptr, *sEditGA3 = nullptr, *sEditGA4 = nullptr;
    QPushButton *sButGA1 = nullptr, *sButGA2 = nullptr;
    QGroupBox* sPanFrmGB = nullptr;
    QLineEdit *sEditGB1 = nullptr, *sEditGB2 = nullptr, *sEditGB3 = nullptr, *sEditGB4 = nullptr, *sEditGB5 = nullptr;
    QPushButton *sButGB1 = nullptr, *sButGB2 = nullptr;

    // Capacity fees.
    QGroupBox* sPanFrmF = nullptr;
    QTableView* sDBGridF = nullptr;
    QPushButton *sButF1 = nullptr, *sButF2 = nullptr, *sButF3 = nullptr;
    QGroupBox* sPanFrmFA = nullptr;
    QComboBox *sCmbBoxFA1 = nullptr, *sCmbBoxFA2 = nullptr;
    QLineEdit* sEditFA1 = nullptr;
    QPushButton *sButFA1 = nullptr, *sButFA2 = nullptr;

    // Meter models.
    QGroupBox* sPanFrmJ = nullptr;
    QTableView* sDBGridJ = nullptr;
    QPushButton *sButJ1 = nullptr, *sButJ2 = nullptr, *sButJ3 = nullptr;
    QGroupBox* sPanFrm_JA = nullptr;
    QLineEdit* sEdit_JA = nullptr;
    QPushButton *sBut_JA1 = nullptr, *sBut_JA2 = nullptr;

    // Meter register.
    QGroupBox* sPanFrmH = nullptr;
    QTableView* sDBGridH = nullptr;
    QPushButton *sButH1 = nullptr, *sButH2 = nullptr, *sButH3 = nullptr, *sButH4 = nullptr;
    QCalendarWidget* sMCalendarHA = nullptr;
    QGroupBox* sPanFrmHA = nullptr;
    QLineEdit *sEditHA1 = nullptr, *sEditHA2 = nullptr, *sEditHA3 = nullptr, *sEditHA4 = nullptr, *sEditHA5 = nullptr,
              *sEditHA6 = nullptr, *sEditHA7 = nullptr;
    QComboBox *sCmbBoxHA1 = nullptr, *sCmbBoxHA2 = nullptr;
    std::array<QRadioButton*, 5> sCheckBoxHA{};  // sCheckBoxHA1 … sCheckBoxHA5: 在用 正品 待校 待回 作废
    QPushButton *sButHA1 = nullptr, *sButHA2 = nullptr;
    QGroupBox* sPanFrmHB = nullptr;
    QComboBox* sCmbBoxHB1 = nullptr;
    QLineEdit* sEditHB1 = nullptr;
    QRadioButton *sCheckBoxHB1 = nullptr, *sCheckBoxHB2 = nullptr;
    QPushButton *sButHB1 = nullptr, *sButHB2 = nullptr;

    // Customers and their reading order.
    QGroupBox* sPanFrmC = nullptr;
    QTableView* sDBGridC = nullptr;
    QPushButton *sButC1 = nullptr, *sButC2 = nullptr, *sButC3 = nullptr;
    QGroupBox* sPanFrmCA = nullptr;
    QComboBox *sCmbBoxCA1 = nullptr, *sCmbBoxCA2 = nullptr;
    QTabWidget* sPageControlCA1 = nullptr;
    QLineEdit *sEditCA1 = nullptr, *sEditCA2 = nullptr, *sEditCA3 = nullptr, *sEditCA4 = nullptr, *sEditCA5 = nullptr;
    QPushButton *sButCA1 = nullptr, *sButCA2 = nullptr;
    QGroupBox* sPanFrmCB = nullptr;
    QLineEdit *sEditCB1 = nullptr, *sEditCB2 = nullptr, *sEditCB3 = nullptr, *sEditCB4 = nullptr, *sEditCB5 = nullptr,
              *sEditCB6 = nullptr, *sEditCB7 = nullptr;
    QComboBox *sCmbBoxCB1 = nullptr, *sCmbBoxCB2 = nullptr;
    QPushButton *sButCB1 = nullptr, *sButCB2 = nullptr;
    QGroupBox* sPanFrmCC = nullptr;
    QLineEdit *sEditCC1 = nullptr, *sEditCC2 = nullptr, *sEditCC3 = nullptr, *sEditCC4 = nullptr, *sEditCC5 = nullptr;
    QPushButton *sButCC1 = nullptr, *sButCC2 = nullptr;

    // Materials.
    QGroupBox* sPanFrmD = nullptr;
    QTableView* sDBGridD = nullptr;
    QPushButton *bsSkinSpeedButton2 = nullptr, *bsSkinSpeedButton3 = nullptr, *bsSkinSpeedButton4 = nullptr;
    QGroupBox* sPanFrmDA = nullptr;
    QLineEdit *sEditDA1 = nullptr, *sEditDA2 = nullptr, *sEditDA3 = nullptr;
    QPushButton *sButDA1 = nullptr, *sButDA2 = nullptr;
    QGroupBox* sPanFrmDB = nullptr;
    QLineEdit *sEditDB1 = nullptr, *sEditDB2 = nullptr;
    QPushButton *sButDB1 = nullptr, *sButDB2 = nullptr;

    // Master meters.
    QGroupBox* sPanFrmI = nullptr;
    QTableView* sDBGridI = nullptr;
    QPushButton *sButI1 = nullptr, *sButI2 = nullptr, *sButI3 = nullptr;
    QGroupBox* sPanFrmIA = nullptr;
    QComboBox *sCmbBoxIA1 = nullptr, *sCmbBoxIA2 = nullptr;
    QLineEdit *sEditIA1 = nullptr, *sEditIA2 = nullptr, *sEditIA4 = nullptr, *sEditIA5 = nullptr, *sEditIA6 = nullptr,
              *sEditIA7 = nullptr, *sEditIA8 = nullptr, *sEditIA9 = nullptr, *sEditIA10 = nullptr, *sEditIA11 = nullptr,
              *sEditIA12 = nullptr, *sEditIA13 = nullptr, *sEditIA14 = nullptr, *sEditIA15 = nullptr;
    QCheckBox *sCheckBoxIA3 = nullptr, *sCheckBoxIA4 = nullptr, *sCheckBoxIA5 = nullptr;
    QRadioButton *sCheckBoxIA1 = nullptr, *sCheckBoxIA2 = nullptr;
    QPushButton *sButIA1 = nullptr, *sButIA2 = nullptr;

    // Charge modes.
    QGroupBox* sPanFrmK = nullptr;
    QTableView* sDBGridK = nullptr;
    QPushButton *sBut_K1 = nullptr, *sBut_K2 = nullptr;
    QGroupBox* sPanFrm_KA = nullptr;
    QComboBox* sCmbBox_KA1 = nullptr;
    QLineEdit* sEdit_KA1 = nullptr;
    QRadioButton *sRad_KA1 = nullptr, *sRad_KA2 = nullptr;
    QPushButton *sBut_KA1 = nullptr, *sBut_KA2 = nullptr;
    QGroupBox* sPanFrm_KB = nullptr;
    QComboBox* sCmbBox_KB1 = nullptr;
    QPushButton *sBut_KB1 = nullptr, *sBut_KB2 = nullptr;

    // Fee settings.
    QGroupBox* sPanFrmL = nullptr;
    QGroupBox *sPan_L = nullptr, *sPan_LB = nullptr, *sPan_LC = nullptr;
    QLineEdit* sEdit_LA = nullptr;
    QDateEdit* sDateEdit_LA = nullptr;
    QCheckBox* sRadCheck_LA = nullptr;
    QPushButton *sBut_LA1 = nullptr, *sBut_LA2 = nullptr;
    QLineEdit* sEdit_LB = nullptr;
    QPushButton* sBut_BA = nullptr;
    QLineEdit *sEdit_LC1 = nullptr, *sEdit_LC2 = nullptr;
    QPushButton *sButM1 = nullptr, *sButM2 = nullptr;

    // Function buttons.
    void bsSkinButton3Click();
    void bsSkinButton6Click();
    void bsSkinButton12Click();
    void bsSkinButton13Click();
    void bsSkinButton14Click();
    void bsSkinButton15Click();
    void bsSkinButton16Click();
    void bsSkinButton7Click();
    void bsSkinButton10Click();
    void bsSkinButton9Click();
    void bsSkinButton17Click();
    void bsSkinButton11Click();

    // Employees.
    void sButE1Click();
    void sButE2Click();
    void sButE3Click();
    void sButEA2Click();
    // Use types.
    void sButG1Click();
    void sButG2Click();
    void sButG3Click();
    void sButGA2Click();
    void sButGB2Click();
    // Capacity fees.
    void sButF1Click();
    void sButF2Click();
    void sButF3Click();
    void sButFA2Click();
    // Meter models.
    void sButJ1Click();
    void sButJ2Click();
    void sButJ3Click();
    void sBut_JA1Click();
    // Meter register.
    void sButH1Click();
    void sButH2Click();
    void sButH3Click();
    void sButH4Click();
    void sButHA2Click();
    void sButHB2Click();

    // Customers.
    void sButC1Click();
    void sButC2Click();
    void sButC3Click();
    void sDBGridCDblClick();
    void sButCA2Click();
    void sButCB2Click();
    void sButCC2Click();
    // Materials.
    void bsSkinSpeedButton2Click();
    void bsSkinSpeedButton3Click();
    void bsSkinSpeedButton4Click();
    void sButDA2Click();
    void sButDB2Click();
    // Master meters.
    void sButI1Click();
    void sButI2Click();
    void sButI3Click();
    void sButIA2Click();
    // Charge modes.
    void sBut_K1Click();
    void sBut_K2Click();
    void sBut_KA1Click();
    void sBut_KB1Click();
    // Fee settings.
    void sBut_LA1Click();
    void sBut_LA2Click();
    void sBut_BAClick();
    void sButM2Click();

    // Closes CurrentSubPanel (every dialog's "关闭").
    void closeSubPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PanelOpening {
        QGroupBox* panel = nullptr;
        QString caption;
        QString status;
        QString logText;  // empty: no log row
        QTableView* grid = nullptr;
        quorvel::datb::ListQuery list;
        int width = 10;
        std::function<void()> prepare;  // fills the pick lists; may throw DbError
    };

    // Connection and right checks of every function button; messages on refusal.
    bool mayRunFunction();
    // The connection check of a step.
    bool connected();
    bool openMainPanel(const PanelOpening& opening);
    // Refills the list and binds `grid` to it with the display width; false (error box shown) on failure.
    bool showList(QTableView* grid, const quorvel::datb::ListQuery& list, int width = 10);
    void openDialog(QGroupBox* dialog, const QString& caption);
    // Opens an add or change dialog: `confirm` says `confirmCaption` and the boxes in `cleared` are emptied.
    void openDialog(QGroupBox* dialog, const QString& caption, QPushButton* confirm, const QString& confirmCaption,
                    std::initializer_list<QLineEdit*> cleared = {});
    // Each text box takes no more than its column holds.
    void limitTextBoxes();
    void report(const quorvel::datb::Result& result);
    // Row of the grid's current record (the first row when none is chosen).
    int currentRow(QTableView* grid) const;
    QString current(QTableView* grid, const QString& column) const;
    // The hidden id of the grid's current row: the key a dialog filled from it writes by; invalid when none.
    QVariant currentId(QTableView* grid) const;
    void installNumericFilter(QLineEdit* box);

    QGroupBox* mainPanel(const QString& name, const QString& caption);
    QTableView* listGrid(QGroupBox* panel, const QString& name, bool editable);
    QGroupBox* dialogPanel(QGroupBox* owner, const QString& name);

    // The panels are built from tables of these.
    using Handler = void (TFRM_DATB::*)();
    // A button: the member it is kept in, its object name, its caption and what its click runs.
    struct ButtonRow {
        QPushButton** button;
        const char* name;
        const char* caption;
        Handler click;
    };
    // A labelled box of a dialog: the member it is kept in (a line edit, or a combo box that takes typing),
    // its object name, its caption and the unit after it.
    struct BoxRow {
        std::variant<QLineEdit**, QComboBox**> box;
        const char* name;
        const char* caption;
        const char* unit = nullptr;
    };
    // A main panel with its tool bar, in table order, over its list grid.
    QTableView* listPanel(QGroupBox** panel, const char* name, const char* caption, const char* gridName, bool editable,
                          std::initializer_list<ButtonRow> tools);
    // A combo box of a dialog, wide enough for its longest entries.
    QComboBox* dialogCombo(QGroupBox* dialog, const char* name, bool editable);
    // A dialog panel over `owner`, kept in `*dialog`, and its form with a row for each box, built in table order.
    quorvel::form::Form dialogForm(QGroupBox** dialog, QGroupBox* owner, const char* name,
                                   std::initializer_list<BoxRow> boxes = {});
    // A dialog's confirm button and its "关闭" (`closeName`), which runs `close`.
    void dialogButtons(quorvel::form::Form& form, QGroupBox* dialog, const ButtonRow& confirm, QPushButton** closeButton,
                       const char* closeName, Handler close = &TFRM_DATB::closeSubPanel);
    // The boxes of a search dialog: where to look, what to look for and the exact and fuzzy choices.
    struct SearchBoxes {
        QComboBox** range;
        QLineEdit** text;
        QRadioButton** exact;
        QRadioButton** fuzzy;
    };
    // The "查找范围" and "查找内容" rows of a search dialog, then its two search choices.
    void searchRows(quorvel::form::Form& form, QGroupBox* dialog, const SearchBoxes& boxes,
                    const std::array<const char*, 4>& names);
    // A change that committed reads the list again with row `row` current and closes the dialog; one that did
    // not is reported.
    void closeOnChange(const quorvel::datb::Result& result, QTableView* grid, const quorvel::datb::ListQuery& list,
                       int row);
    // Asks `question`; on yes runs `remove` and reads the list again, or reports why nothing was removed.
    void removeOnYes(const QString& caption, const QString& question,
                     const std::function<quorvel::datb::Result()>& remove, QTableView* grid,
                     const quorvel::datb::ListQuery& list);
    // An add's result: the list is read again when the row was added or exists already; a refusal is reported.
    // True when the row was added.
    bool showAdded(const quorvel::datb::Result& result, QTableView* grid, const quorvel::datb::ListQuery& list);
    // After a list is read again, the row that was current before (or the last one) is current again.
    void restoreRow(QTableView* grid, int row);

    void buildEmployees();
    void buildUseTypes();
    void buildCapacityFees();
    void buildMeterModels();
    void buildMeters();
    void buildCustomers();
    void buildMaterials();
    void buildMasterMeters();
    void buildChargeModes();
    void buildFeeSettings();
    void openSettings(QGroupBox* shown, const QString& status, const QString& caption);

    QString loadedMaterialSpec_;  // the 规格 of the row the material dialog was filled from
    QVariant loadedId_;           // the id of the row a modify dialog was filled from
    quorvel::datb::ChargeModeSelection listedChargeModes_;  // the customers the charge-mode list shows
    QString loadedCustomer_;      // the customer and meter of the row the save dialog was filled from
    QString loadedMeter_;

    // What a modify dialog's boxes read, as its save reads them. Kept when the dialog is filled from a row,
    // so a save writes only the boxes the clerk changed.
    quorvel::datb::EmployeeInput employeeBoxes() const;
    quorvel::datb::UseTypeInput useTypeBoxes() const;
    quorvel::datb::CustomerInput customerBoxes() const;
    quorvel::datb::MeterInput meterBoxes() const;
    quorvel::datb::MasterMeterInput masterMeterBoxes() const;
    quorvel::datb::EmployeeInput loadedEmployee_;
    quorvel::datb::UseTypeInput loadedUseType_;
    quorvel::datb::CustomerInput loadedCustomerBoxes_;
    quorvel::datb::MeterInput loadedMeterBoxes_;
    quorvel::datb::MasterMeterInput loadedMasterMeter_;

    QList<QLineEdit*> numericBoxes_;
    quorvel::form::DatePicker* datePicker_ = nullptr;  // the calendar of the meter dialog's date boxes
};
