#pragma once
#include <QStringList>
#include <initializer_list>

#include "module_window.h"
#include "vouchers.h"

namespace quorvel::mstm {
class InrbListModel;
struct EditRule;
struct MasterApplication;
}

// The master-meter window: installation, sewage credit, closing, customer split and fault, each a voucher
// passing through numbered states, one tool-bar step per state.
class TFrm_INRB : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_INRB(QWidget* parent = nullptr);
    ~TFrm_INRB() override;

    QString OrderPrefix;  // work-order prefix, two letters without "-"
    quorvel::mstm::InrbListModel* MainQuery = nullptr;

    // Installation (sPanFrmC).
    void bsSkinButton4Click();
    void sButC1Click();
    void sButCA2Click();
    void sButC2Click();
    void sButCB2Click();
    void sButC3Click();
    void sButCC2Click();
    void sButC4Click();
    void sButCD2Click();

    // Sewage credit (sPanFrmD).
    void bsSkinButton5Click();
    void sButD1Click();
    void sButDA2Click();
    void sButD2Click();
    void sDBGridDDblClick();
    void sButDB2Click();
    void sButD3Click();
    void sButDC2Click();
    void sButD4Click();
    void sButDD2Click();

    // Closing (sPanFrmE).
    void bsSkinButton6Click();
    void sButE1Click();
    void sButEA2Click();
    void sButE2Click();
    void sDBGridEDblClick();
    void sButEB2Click();
    void sButE3Click();
    void sButEC2Click();
    void sButE4Click();
    void sButED2Click();

    // Split (sPanFrmF).
    void bsSkinButton7Click();
    void sButF1Click();
    void sButFA2Click();
    void bsSkinSpeedButton1Click();
    void sButF2Click();
    void sButFB2Click();
    void sButF3Click();
    void sButFC2Click();

    // Fault (sPanFrmG).
    void bsSkinButton8Click();
    void sButG1Click();
    void sButGA2Click();
    void sButG2Click();
    void sDBGridGDblClick();
    void sButGB2Click();
    void sButG3Click();
    void sButGC2Click();
    void sButG4Click();
    void sButGD2Click();
    void sButG5Click();
    void sButGE2Click();

    // Alias read-back of the voucher combo boxes.
    void sCmbBoxDC1Change();
    void sCmbBoxDD1Change();
    void sCmbBoxEC1Change();
    void sCmbBoxED1Change();
    void sCmbBoxGC1Change();
    void sCmbBoxGD1Change();
    void sCmbBoxGE1Change();

    // Closes the dialog that CurrentSubPanel names (every "关闭").
    void closeSubPanel();

    // Controls by name (tests and handlers).
    template <typename T>
    T* control(const QString& name) const { return findChild<T*>(name); }
    QGroupBox* panel(const QString& name) const;
    QTableView* grid(const QString& name) const;

    // A step's list: `columns` of the vouchers of `table` in `state`, which the step's combo offers; `edits`
    // names the cells the list takes.
    struct VoucherList {
        QString table;
        QString columns;
        QString state;
        const quorvel::mstm::EditRule* edits = nullptr;
        quorvel::PagedSelect select() const { return quorvel::mstm::voucherListSelect(table, columns, state); }
    };
    // A staff or meter combo of a step and the select that fills it.
    struct Lookup {
        QString combo;
        QString sql;
    };

protected:
    void beforeEmployeeRead() override;

private:
    // Building.
    // A step button; without a name of its own it is sBut<code><n>, n counting the steps from 1.
    struct StepButton {
        const char* caption;
        void (TFrm_INRB::*click)();
        const char* name = nullptr;
    };
    // Business `code`'s main panel sPanFrm<code>: its step buttons over the list sDBGrid<code>; `editable` lets
    // the list take typed cells.
    QGroupBox* buildMainPanel(const QString& code, std::initializer_list<StepButton> steps, bool editable,
                              void (TFrm_INRB::*doubleClick)() = nullptr);
    // A box of a step dialog in a row of its own under its label. Its name says its kind: sCmbBox a drop-down
    // list, sMemo a memo, sDateEdit a date box, sCheckBox a check box that carries its label itself, else an edit.
    struct Box {
        const char* name;
        const char* label;
    };
    // Step dialog sPanFrm<code> under `caption`: with `voucherChange` first the voucher combo and its alias box,
    // then `boxes`, then the buttons sBut<code>2 `submitCaption` and sBut<code>1 关闭.
    QGroupBox* buildStepDialog(QGroupBox* mainPanel, const QString& code, const QString& caption,
                               void (TFrm_INRB::*voucherChange)(), std::initializer_list<Box> boxes,
                               const QString& submitCaption, void (TFrm_INRB::*submit)());
    // The function button that opens a business.
    void addBusinessButton(const QString& name, const QString& caption, void (TFrm_INRB::*click)());
    QGroupBox* buildDialog(QGroupBox* mainPanel, const QString& name, const QString& caption);
    void addRow(QGroupBox* dialog, const QString& label, QWidget* field);
    QLineEdit* addEdit(QGroupBox* dialog, const QString& name, const QString& label);
    QComboBox* addCombo(QGroupBox* dialog, const QString& name, const QString& label);
    QPlainTextEdit* addMemo(QGroupBox* dialog, const QString& name, const QString& label);
    void addButtons(QGroupBox* dialog, const QString& submitName, const QString& submitCaption,
                    const QString& closeName, void (TFrm_INRB::*submit)());
    // The voucher combo sCmbBox<step>1 whose choice reads the alias back into sEdit<step>1 under it.
    void addVoucherCombo(QGroupBox* dialog, const QString& step, void (TFrm_INRB::*change)());
    void buildSearchDialog(QGroupBox* mainPanel, const QString& code, void (TFrm_INRB::*find)());
    // The application dialog sPanFrm<code>B of a business that starts from a found master meter.
    void buildApplicationDialog(QGroupBox* mainPanel, const QString& code, const QString& caption,
                                const QString& memoLabel, const QString& submitCaption, void (TFrm_INRB::*submit)());
    void buildInstallation();
    void buildSewage();
    void buildClosing();
    void buildSplit();
    void buildFault();

    // Schemes.
    bool connectedOrTell();
    bool rightOrTell(quorvel::Right right);
    // Opens business `code` (panel sPanFrm<code> over grid sDBGrid<code>) once the clerk is logged in: logs
    // `logText` and lists `firstList` of `listTable` under `caption`.
    void openBusiness(const QString& code, const QString& logText, const QString& listTable, const QString& firstList,
                      const QString& caption);
    void beginStep(const QString& dialogName);
    void showStep(const QString& caption, bool showPanel = true);
    // Opens a list in MainQuery; false (error box shown) when it fails.
    bool list(const QString& table, const quorvel::mstm::ListSelect& select);
    // Opens a step's list again, with the cells it takes (if any) and its column widths.
    bool relist(const QString& table, const quorvel::mstm::ListSelect& select, const quorvel::mstm::EditRule* edits = nullptr,
                int chars = 10);
    // Shows a step's outcome; when it is done, opens the list again and closes the dialog.
    void finishStep(const quorvel::Outcome& outcome, const QString& table, const quorvel::mstm::ListSelect& select,
                    const quorvel::mstm::EditRule* edits = nullptr);
    void setColumnWidths(int chars);
    void hideIds();
    void setGridEditable(const QString& gridName, bool editable);
    // Boxes take no more text than their columns hold.
    void limitBoxes();
    // The construction date box: a masked date with a drop-down calendar.
    QLineEdit* addDateBox(QGroupBox* dialog, const QString& name, const QString& label);
    // Fills a step's staff or meter combo from a lookup; false (error box shown) when it fails.
    bool fillLookup(const QString& comboName, const QString& sql);
    void fillVouchers(QComboBox* combo, const QString& table, const QString& state);
    // Lists a step's vouchers (taking the cells `edits` names) and offers those in `state` in its combo.
    bool listVouchers(const QString& table, const quorvel::mstm::ListSelect& select, const QString& comboName, const QString& state,
                      const quorvel::mstm::EditRule* edits = nullptr, int chars = 10);
    // Opens step dialog sPanFrm<code> for a clerk holding `right`: fills the lookups, lists the vouchers (a list
    // that takes cells makes the business's grid editable), offers them in sCmbBox<code>1, empties `boxes` and
    // shows the dialog under `caption`.
    void openVoucherStep(quorvel::Right right, const QString& code, const QString& caption,
                         std::initializer_list<Lookup> lookups, const VoucherList& vouchers,
                         std::initializer_list<const char*> boxes, int chars = 10);
    // Shows a step's outcome; when it is done, lists the step's vouchers again and closes the dialog.
    void finishStep(const quorvel::Outcome& outcome, const VoucherList& vouchers);
    // Opens step dialog `dialogName` over a list for a clerk holding `right`, the columns 10 characters wide;
    // false when the right or the list is missing.
    bool openListStep(quorvel::Right right, const QString& dialogName, const QString& table,
                      const quorvel::mstm::ListSelect& select);
    // A split step on the master-meter pair of sCmbBox<code>1 and sCmbBox<code>2: when `step` is done, lists
    // the pair's customers (columns `chars` wide) and closes the dialog.
    void finishSplitStep(const QString& code, int chars,
                         quorvel::Outcome (*step)(quorvel::Connection&, const QString&, const QString&));
    // Empties a dialog's edits and memos.
    void clearBoxes(std::initializer_list<const char*> names);
    quorvel::mstm::Choice chosenVoucher(QComboBox* combo) const;
    quorvel::mstm::Choice chosenVoucher(const QString& comboName) const;
    QString text(const QString& controlName) const;
    void aliasReadBack(const QString& comboName, const QString& editName);
    bool finish(const quorvel::Outcome& outcome);

    // The search dialog sPanFrm<code>A, its value box emptied.
    void openSearch(const QString& code, const QString& caption);
    // A double click on the list while the search dialog is up goes on to the application.
    void applyOnDoubleClick(const QString& code, void (TFrm_INRB::*apply)());
    // What the application dialog sPanFrm<code>B holds.
    quorvel::mstm::MasterApplication applicationInput(const QString& code) const;
    void search(const QString& code, bool everyColumn);
    void openApplication(const QString& code, const QString& notConfirmed, const QString& caption);

    QGroupBox* currentMain_ = nullptr;
    QTableView* currentGrid_ = nullptr;
};
