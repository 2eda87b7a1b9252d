#pragma once
#include <QDate>
#include <QList>
#include <array>
#include <functional>

#include "invoice_layout.h"
#include "invoice_picture.h"
#include "invoice_ticket.h"
#include "layout_designer.h"
#include "layout_manager.h"
#include "module_window.h"
#include "numbering.h"
#include "stock.h"
#include "water_card.h"

class QMouseEvent;
class QPrintPreviewWidget;
class QPrinter;
class QWidget;

// The invoice window: stock, layouts, numbering and printing of invoices, water cards.
class TFrm_INVM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_INVM(QWidget* parent = nullptr);
    ~TFrm_INVM() override;

    // 票样入库 (sPanFrmC, the shared designer) and 票样管理 (sPanFrmF).
    void bsSkinButton8Click();
    void sBut_C2Click();
    void bsSkinButton4Click();
    void sListBox_DListBoxClick();
    void sBut_FClick();
    // Loads a picture file into the designer (the step after the dialog).
    bool loadDesignerPicture(const QString& fileName);

    // 票据维护 (sPanFrmD).
    void bsSkinButton5Click();
    void sButD1Click();
    void sButDA2Click();
    void sButD3Click();
    void sButDB2Click();
    void sButD2Click();
    void sButDD2Click();
    void sButDA1Click();
    void sButD4Click();
    void sTabSheetDC1Show();
    void sTabSheetDC2Show();
    void sTabSheetDC3Show();
    void sTabSheetDC4Show();
    void sCmbBoxDC21Change();
    void sCmbBoxDC31Change();
    void sButDC12Click();
    void sButDC22Click();
    void sButDC32Click();
    void sButDC42Click();
    void sButDC11Click();

    // 票据打印 (sPanFrmE).
    void bsSkinButton6Click();
    void sCmbBoxE1Change();
    void sButE1Click();
    void sButEA2Click();
    void sCmbBoxEAChange();
    void sButEB2Click();
    void sButEB1Click();
    void FinishAllocationByLedger();
    void FinishAllocationBySequence();
    void FinishAllocationByManager();
    void sButE2Click();
    void sButE3Click();
    void sButE4Click();
    void sButE5Click();
    void sDBGridECellClick();
    void bsSkinSpeedButton7Click();
    void sBut_EC2Click();
    void sBut_EC1Click();

    // 用户水卡 (sPanFrmG).
    void bsSkinButton7Click();
    void sCmbBox_GChange();
    void sEdit_G1KeyPress();  // Enter
    void sEdit_G2KeyPress();  // Enter
    void bsSkinSpeedButton4Click();
    void bsSkinSpeedButton3Click();
    void bsSkinSpeedButton2Click();
    void bsSkinSpeedButton5Click();
    void bsSkinSpeedButton1Click();
    void bsSkinSpeedButton6Click();

    // The date printed on tickets and cards; today unless set (tests).
    QDate Today;

    quorvel::invoice::InvoicePicture InvoicePicture;
    quorvel::invoice::TicketLayout Ticket;  // QuickRep1: the page and places of the layout applied last
    quorvel::invoice::NumberingState Numbering;
    std::vector<quorvel::invoice::CardRow> Cards;  // the water-card selection

    // 票样入库: the designer and its controls.
    quorvel::invoice::LayoutDesigner* sPanFrmC = nullptr;
    QLineEdit* sEdit_CC = nullptr;
    QLineEdit* sEdit_CA = nullptr;
    QLineEdit* sEdit_CB = nullptr;
    QLabel* Img_CA = nullptr;
    std::array<QLabel*, quorvel::invoice::kFieldCount> designerLabels{};
    // 票样管理: the manager and its controls.
    quorvel::invoice::LayoutManager* sPanFrmF = nullptr;
    QListWidget* sListBox_D = nullptr;
    QPlainTextEdit* sMemo_D = nullptr;
    QWidget* sPanel_D4 = nullptr;
    QLabel* Img_D = nullptr;
    // 票据维护.
    QGroupBox* sPanFrmD = nullptr;
    QTableView* sDBGridD = nullptr;
    QPushButton* sButD4 = nullptr;
    QGroupBox* sPanFrmDA = nullptr;
    QLineEdit* sEditDA1 = nullptr;
    QLineEdit* sEditDA2 = nullptr;
    QGroupBox* sPanFrmDB = nullptr;
    QLineEdit* sEditDB1 = nullptr;
    QLineEdit* sEditDB2 = nullptr;
    QComboBox* sCmbBoxDB1 = nullptr;
    QGroupBox* sPanFrmDD = nullptr;
    QRadioButton* sCheckBoxDD1 = nullptr;
    QRadioButton* sCheckBoxDD2 = nullptr;
    QRadioButton* sCheckBoxDD3 = nullptr;
    QGroupBox* sPanFrmDC = nullptr;
    QTabWidget* sPageControl1 = nullptr;
    QComboBox* sCmbBoxDC11 = nullptr;
    QComboBox* sCmbBoxDC21 = nullptr;
    QComboBox* sCmbBoxDC22 = nullptr;
    QComboBox* sCmbBoxDC31 = nullptr;
    QComboBox* sCmbBoxDC32 = nullptr;
    QLineEdit* sEditDC31 = nullptr;
    QLineEdit* sEditDC32 = nullptr;
    QComboBox* sCmbBoxDC41 = nullptr;
    QComboBox* sCmbBoxDC42 = nullptr;
    // 票据打印.
    QGroupBox* sPanFrmE = nullptr;
    QComboBox* sCmbBoxE1 = nullptr;
    QTableView* sDBGridE = nullptr;
    QGroupBox* sPanFrmEA = nullptr;
    QTabWidget* sPageControlEA = nullptr;
    QComboBox* sCmbBoxEA11 = nullptr;
    QComboBox* sCmbBoxEA12 = nullptr;
    QComboBox* sCmbBoxEA21 = nullptr;
    QComboBox* sCmbBoxEA22 = nullptr;
    QLineEdit* sEditEA21 = nullptr;
    QLineEdit* sEditEA22 = nullptr;
    QComboBox* sCmbBoxEA31 = nullptr;
    QLineEdit* sEditEA1 = nullptr;
    QComboBox* sCmbBoxEA = nullptr;
    QCheckBox* sRadCheckEA = nullptr;
    QWidget* sPanel_E = nullptr;
    QLabel* Img_Pj = nullptr;
    std::array<QLabel*, quorvel::invoice::kFieldCount> previewLabels{};
    QGroupBox* sPanFrmEB = nullptr;
    QLineEdit* sEditEB1 = nullptr;
    QGroupBox* sPanFrmEC = nullptr;
    QComboBox* sCmbBox_EC1 = nullptr;
    QLineEdit* sEdit_EC1 = nullptr;
    QLineEdit* sEdit_EC2 = nullptr;
    // 用户水卡.
    QGroupBox* sPanFrmG = nullptr;
    QComboBox* sCmbBox_G = nullptr;
    QLineEdit* sEdit_G1 = nullptr;
    QLineEdit* sEdit_G2 = nullptr;
    QPrintPreviewWidget* QRPreview1 = nullptr;
    QLabel* sStaPanA = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildDesignerPanels();
    void buildStockPanel();
    void buildPrintPanel();
    void buildCardPanel();
    bool functionAllowed();
    void showMainPanel(QGroupBox* panel, const QString& caption, const QString* status = nullptr);
    void openSubPanel(QGroupBox* dialog, const QString& caption, bool closeCurrent = true);
    void closeSubPanel();
    bool fillList(QTableView* grid, const QString& sql, const QVariantList& params = {});
    bool fillList(QTableView* grid, const quorvel::PagedSelect& select);
    bool fillList(QTableView* grid, const std::function<void()>& open);
    bool runLogged(const QString& operation);
    QDate today() const;
    QString plan() const;
    void fillMasterBoxes(QComboBox* target, const QString& plan);
    void numberingDone(quorvel::invoice::NumberingMode mode);
    void showCardSelection(const quorvel::invoice::CardSelection& selection);
    void paintCards(QPrinter* printer);
    void refreshCardStatus(int pages);
    void doAllocation(quorvel::invoice::AllocationMode mode);

    int cardYear_ = 0;
    QString cardMaster_;

    // Fills the print grid with a plan's print list; printing and the preview act only on such a list.
    bool fillPrintList(const QString& plan, const quorvel::invoice::ListQuery& list);
    void fillOtherPrintGrid(const QString& sql, const QVariantList& params = {});

    // The plan box's value is taken by a choice, Enter or a button that uses it, never at each key.
    void wireTakenBoxes();
    // Runs the plan choice when the box holds a plan other than the one taken last; false when it failed.
    bool takePlan();

    QString takenPlan_;            // the plan the last plan choice ran for
    QString printListPlan_;        // the plan whose rows the print grid holds; empty for any other list
    QString appliedLayout_;        // the name of the layout applied to the ticket; empty until one is
};
