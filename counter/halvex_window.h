#pragma once
// The counter program's one main window TFrm_INVM: its own connection and cashier login, settings, the
// layout list and the charging panel. Handlers read their controls, call the business units and show
// their messages.
#include <QDate>
#include <QHash>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "bill.h"
#include "invoice_picture.h"
#include "invoice_ticket.h"
#include "layout_designer.h"
#include "layout_manager.h"
#include "login.h"
#include "module_window.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/settings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPrinter;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace quorvel {
struct Outcome;
}

namespace quorvel::counter {

struct GridData;
class CustomerGrid;

class TFrm_INVM : public ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_INVM(QWidget* parent = nullptr);
    ~TFrm_INVM() override;

    // Handlers, by the names the controls call them.
    void bsSkinButton1Click();  // 系统登录
    void sCmbBoxA1Change();     // plant chosen
    void sEditA1Exit();         // employee lookup
    void sButA1Click();         // 登录
    void bsSkinButton2Click();  // 重新登录
    void bsSkinButton3Click();  // 断开连接
    void bsSkinButton4Click();  // 票样入库
    void bsSkinButton5Click();  // 票样管理
    void sListBox_DListBoxClick();
    void bsSkinSpeedButton1Click();  // 删除票样
    void bsSkinButton6Click();  // 打印收费
    void bsSkinButton7Click();  // 系统设置
    void sBut_AAClick();
    void sBut_BAClick();
    void sCmbBox_EAChange();
    void sCmbBox_EBChange();
    void sButEA2Click();        // 查找
    void sGrid_EBClick(int row);
    void sGrid_EClick(int row);
    void sButEB2Click();        // 打印
    void sButEB3Click();        // 修改打印状态
    void sBut_EC2Click();
    void sBut_EC1Click();

    // Fills a string grid: column 0 is the row marker, then one column of width 70 per field; an empty
    // result shows one blank row.
    static void FillStringGridFromQuery(const GridData& data, QTableWidget* grid);

    // Members of the window.
    Connection MyAdoConnect;
    ProfileFile SettingsFile;
    Decimal LateFeeFactor;
    QString CurrentCustomerNo;
    QString CurrentBillState;
    invoice::InvoicePicture InvoicePicture;
    invoice::TicketLayout ticket;
    invoice::TicketValues ticketValues;  // the bill on display as the invoice prints it
    Bill bill;                           // the row on display (what the booking marks)

    // Today's date (tests fix it).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The modal preview of the invoice page; true when the cashier printed from it.
    std::function<bool(const QImage& page)> previewInvoice;
    // The system's print dialog (printer, copies) offered by "打印" in the preview; true when the cashier
    // printed. Not offered when there is no printer: the page then goes to a PDF file.
    std::function<bool(QPrinter& printer)> printDialog;

    // Controls.
    QComboBox* sCmbBoxA1 = nullptr;
    QGroupBox* sPanFrmG = nullptr;
    QTabWidget* sPageControl = nullptr;
    QLineEdit* sEdit_AA = nullptr;
    QLineEdit* sEdit_BA = nullptr;
    QLineEdit* sEdit_BB = nullptr;
    invoice::LayoutDesigner* sPanFrmC = nullptr;  // 票样入库: the designer shared with the invoice window
    invoice::LayoutManager* sPanFrmD = nullptr;  // 票样管理: the manager shared with the invoice window
    QListWidget* sListBox_D = nullptr;
    QPlainTextEdit* sMemo_D = nullptr;
    QLabel* Img_D = nullptr;
    QGroupBox* sPanFrmE = nullptr;
    QPlainTextEdit* sMemo_E = nullptr;
    QComboBox* sCmbBox_EB = nullptr;
    QComboBox* sCmbBox_EA = nullptr;
    QComboBox* sCmbBox_EC = nullptr;
    QLineEdit* sEdit_ED = nullptr;
    QLineEdit* sEdit_EE = nullptr;
    QLineEdit* sEdit_EF = nullptr;
    QCheckBox* sRadBox_EA = nullptr;
    QTableWidget* sGrid_E = nullptr;
    QTableView* sGrid_EB = nullptr;
    CustomerGrid* customerRows = nullptr;  // the rows of sGrid_EB
    QWidget* sPanel_E = nullptr;
    QLabel* Img_Pj = nullptr;
    QHash<QString, QLabel*> previewLabels;  // code → LabE_code
    QGroupBox* sPanFrmEC = nullptr;
    QComboBox* sCmbBox_EC1 = nullptr;
    QLineEdit* sEdit_EC1 = nullptr;
    QLineEdit* sEdit_EC2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLoginExtras();
    void buildSettingsPanel();
    void buildLayoutPanel();
    void buildChargingPanel();
    void rewire(const QString& buttonName, const QString& caption, void (TFrm_INVM::*handler)());
    bool layoutRightsOk();
    bool loggedInOrRefuse();
    void forgetCashier();
    bool lookupCashier();
    void clearSettingsTab(int index);
    void customerRowMoved(int row, int previousRow);
    void customerRowClicked(int row);
    std::unique_ptr<QPrinter> invoicePrinter(const QString& printerName);
    bool printInvoice(const invoice::PrintTarget& target, QPrinter* printer, const QImage& background, QString* error);
    void refuseBooking(const Outcome& refusal, bool changed);
    void showBill(const Bill& loaded);
    void showDayTotals(const QString& plan);
    bool showPreview(const QImage& page);

    std::vector<Plant> catalogue_;
    int plantEntryHandled_ = -1;  // the combo's entry the last plant choice looked at
    std::optional<Cashier> cashier_;
    bool loggedIn_ = false;        // "登录" succeeded since the last connect or disconnect
    bool pressMovedRow_ = false;   // a mouse press moved the customer grid's row and loaded its bill already
    std::function<Bill()> reloadBill_;  // loads the bill on display again, as its click did
};

}  // namespace quorvel::counter
