#pragma once
// The module frame: what every module window shares with the console's call.
//
// A module window derives from quorvel::ModuleWindow and passes a FrameLayout naming its own controls
// (the buttons and panels differ a little between modules). The frame then builds:
//   - the left column: "更改用户" (disabled), "重新登录", "断开连接" at the top, the module's own function
//     buttons (addFunctionButton) in the middle, "关于..." and "关闭系统" at the bottom;
//   - the client area right of it with the picture Image5; main panels go into clientArea() and are
//     stretched over it with fillClientArea() or centred on Image5 with placeOnImage();
//   - the login panel (sEditA1, sEditA2, sEditA3) and the about panel;
//   - StatusBar1 with four panels (statusText / setStatusText, panel 2 is the "工作模块:" panel);
//   - the list query MainQuery (listQuery(), the model every grid shows) and, when the layout names one,
//     the work query (workQuery()).
// Members keep the names the whole system uses: SharedConnection, EmployeeNo, WorkArea, OperatorName,
// RightFlags, CurrentPanel, CurrentSubPanel. Use hasRight(Right::...) to test a right.
//
// The entry export is one line with runModuleWindow (frame/module_entry.h). The show handler reads the
// employee row; a module that must do something first (work-order prefix, grid binding) overrides
// beforeEmployeeRead(). A module's own creation work goes in its constructor.
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <array>

#include "quorvel/paged_list_model.h"

// The controls module windows hold.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QStatusBar;
class QVBoxLayout;
class QWidget;

namespace quorvel {

class Connection;

// The nine rights of an employee, in the order the frame reads them.
enum class Right {
    Applicant = 0,       // 申请人员
    Surveyor,            // 勘察人员
    Invoicer,            // 开票人员
    Builder,             // 施工人员
    MasterMeterKeeper,   // 总表维护
    Repairer,            // 检修人员
    MeterReader,         // 抄表人员
    FinanceQuery,        // 财务查询
    SystemAdmin,         // 系统管理
};
inline constexpr int kRightCount = 9;

// Object names and texts that differ between module windows.
struct FrameLayout {
    QString windowName;  // TFrm_INVM
    QString caption;     // "Quorvel---票据管理"
    QString changeUserButton = QStringLiteral("bsSkinButton1");
    QString reloginButton = QStringLiteral("bsSkinButton2");
    QString disconnectButton = QStringLiteral("bsSkinButton3");
    QString aboutButton = QStringLiteral("bsSkinButton9");
    QString closeButton = QStringLiteral("bsSkinButton10");
    QString loginPanel = QStringLiteral("sPanFrmA");
    QString loginButton = QStringLiteral("sButA1");
    QString loginCancelButton = QStringLiteral("sBuA2");
    QString aboutPanel = QStringLiteral("sPanFrmB");
    QString aboutOkButton = QStringLiteral("sButB1");
    QString listQuery = QStringLiteral("MainQuery");
    QString workQuery = QStringLiteral("HtAdoQuery");  // empty: the window has no work query
    bool enterInPasswordLogsIn = true;
    bool skinFromProgramFolder = false;  // else from the current folder

    // A window's layout: its own name and caption, every other name the frame's usual one.
    static FrameLayout of(const QString& windowName, const QString& caption);
    // The five frame buttons as bsSkinButton<n>, in the column's order.
    FrameLayout& frameButtons(int changeUser, int relogin, int disconnect, int about, int close);
    // "关于..." and "关闭系统" as bsSkinButton<about> and bsSkinButton<close>.
    FrameLayout& closingButtons(int about, int close);
    // The list query's and the work query's names; an empty work name: the list query serves alone.
    FrameLayout& queries(const QString& list, const QString& work);
    FrameLayout& skinBesideProgram();
};

class ModuleWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModuleWindow(const FrameLayout& layout, QWidget* parent = nullptr);
    ~ModuleWindow() override;

    // The entry export's steps 2 to 4: connection, queries on it, employee number and work area.
    void attach(Connection* connection, const QString& employeeNo, const QString& workArea);

    // The show handler's frame steps. Returns false when the employee row could not be read; the caller
    // then closes the window.
    bool readEmployee();

    bool hasRight(Right right) const { return RightFlags[static_cast<int>(right)] == 1; }
    bool isConnected() const;

    QString statusText(int panel) const;
    void setStatusText(int panel, const QString& text);

    // Both read a long list in pages when given a PagedSelect; a plain select they show as QSqlQueryModel.
    PagedListModel* listQuery() const { return listQuery_; }
    // The work query, or the list query in a window without one.
    PagedListModel* workQuery() const { return workQuery_ ? workQuery_ : listQuery_; }

    QWidget* clientArea() const { return clientArea_; }
    QLabel* image() const { return Image5; }
    // Stretches a main panel over the client area (and keeps it so when the window's size changes).
    void fillClientArea(QWidget* panel);
    // Centres a panel on Image5 (the picture's top is not added).
    void placeOnImage(QWidget* panel);
    // Centres a dialog panel on `host` and shows it on top.
    void showCentred(QWidget* panel, const QWidget* host);
    // Hides the current panel and makes `panel` current.
    void switchPanel(QWidget* panel);
    // A function button between the frame's top and bottom groups.
    QPushButton* addFunctionButton(const QString& objectName, const QString& caption);

    // Frame handlers (the buttons named by the layout run them).
    void loginClick();        // "登录"
    void cancelClick();       // "取消" and the about panel's "确定"
    void reloginClick();      // "重新登录"
    void disconnectClick();   // "断开连接"
    void aboutClick();        // "关于..."
    void closeSystemClick();  // "关闭系统"

    // Frame members.
    Connection* SharedConnection = nullptr;
    QString EmployeeNo;
    QString WorkArea;
    QString OperatorName;
    std::array<int, kRightCount> RightFlags{};
    QWidget* CurrentPanel = nullptr;
    QWidget* CurrentSubPanel = nullptr;

    // Frame controls.
    QGroupBox* loginPanel = nullptr;  // sPanFrmA (sPanFrmF in finance)
    QGroupBox* aboutPanel = nullptr;  // sPanFrmB (sPanFrmE in finance)
    QLineEdit* sEditA1 = nullptr;
    QLineEdit* sEditA2 = nullptr;
    QLineEdit* sEditA3 = nullptr;
    QLabel* Image5 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    // After a disconnect: the first `statusPanels` status panels say NULL and the open panel is hidden.
    void showDisconnected(int statusPanels);
    // Runs at show before the employee row is read (work-order prefix, grid binding).
    virtual void beforeEmployeeRead() {}
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void keepInside(QWidget* panel, const QWidget* host);
    void followClientArea();
    void upgradeStoredPassword(const QString& typed);

    FrameLayout layout_;
    QWidget* clientArea_ = nullptr;
    QVBoxLayout* functionColumn_ = nullptr;
    std::array<QLabel*, 4> statusPanels_{};
    PagedListModel* listQuery_ = nullptr;
    PagedListModel* workQuery_ = nullptr;
    QString storedPassword_;  // never shown, never in a hint
    QVariant employeeRowId_;
    bool shownOnce_ = false;
    QElapsedTimer opened_;  // since the window first showed
    struct Placed {
        QPointer<QWidget> panel;
        QPointer<const QWidget> host;  // null: centred on Image5
    };
    QList<QPointer<QWidget>> filled_;
    QList<Placed> placed_;
};

// Loads the window look from skin/skin.ini (section "Skin", key "StyleSheet" naming a Qt style sheet
// beside it). A missing skin leaves Qt's look.
void loadSkin(QWidget* window, bool fromProgramFolder);

}  // namespace quorvel
