#pragma once
#include <QStringList>

#include "module_window.h"
#include "vouchers.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace quorvel::mstm {
class InrbListModel;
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

protected:
    void beforeEmployeeRead() override;

private:
    // Building.
    QGroupBox* buildMainPanel(const QString& panelName, const QString& gridName, const QStringList& stepButtons,
                              const QStringList& stepCaptions);
    QGroupBox* buildDialog(QGroupBox* mainPanel, const QString& name, const QString& caption);
    void addRow(QGroupBox* dialog, const QString& label, QWidget* field);
    QLineEdit* addEdit(QGroupBox* dialog, const QString& name, const QString& label);
    QComboBox* addCombo(QGroupBox* dialog, const QString& name, const QString& label);
    QPlainTextEdit* addMemo(QGroupBox* dialog, const QString& name, const QString& label);
    void addButtons(QGroupBox* dialog, const QString& submitName, const QString& submitCaption,
                    const QString& closeName, void (TFrm_INRB::*submit)());
    void buildSearchDialog(QGroupBox* mainPanel, const QString& code, void (TFrm_INRB::*find)());
    void buildInstallation();
    void buildSewage();
    void buildClosing();
    void buildSplit();
    void buildFault();

    // Schemes.
    bool connectedOrTell();
    bool rightOrTell(quorvel::Right right);
    void openBusiness(const QString& panelName, const QString& gridName, const QString& logText,
                      const QString& listTable, const QString& firstList, const QString& caption);
    void beginStep(const QString& dialogName);
    void showStep(const QString& caption, bool showPanel = true);
    // Opens a list in MainQuery; false (error box shown) when it fails.
    bool list(const QString& table, const QString& sql, const QVariantList& params = {});
    void setColumnWidths(int chars);
    void hideIds();
    void setGridEditable(const QString& gridName, bool editable);
    // Boxes take no more text than their columns hold.
    void limitBoxes();
    // The construction date box: a masked date with a drop-down calendar.
    QLineEdit* addDateBox(QGroupBox* dialog, const QString& name, const QString& label);
    void fillCombo(QComboBox* combo, const QStringList& items);
    void fillVouchers(QComboBox* combo, const QString& table, const QString& state);
    quorvel::mstm::Choice chosenVoucher(QComboBox* combo) const;
    // The list's current row: the one chosen, else the first (a freshly opened list stands on it); -1 when empty.
    int currentRow(QTableView* view) const;
    QString text(const QString& controlName) const;
    void aliasReadBack(const QString& comboName, const QString& editName);
    bool finish(const quorvel::Outcome& outcome);

    void search(const QString& code, bool everyColumn);
    void openApplication(const QString& code, const QString& notConfirmed, const QString& caption);

    QGroupBox* currentMain_ = nullptr;
    QTableView* currentGrid_ = nullptr;
};
