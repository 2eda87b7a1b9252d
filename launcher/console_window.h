#pragma once
// The console window: login commands, the eight module buttons, date, weekday and the tray icon.
#include <QLabel>
#include <QString>
#include <array>
#include <memory>

#include "console_logic.h"

class QMenu;
class QPushButton;
class QSystemTrayIcon;

namespace quorvel {
class Connection;
}

namespace quorvel::launcher {

// A picture button's click area: a transparent label lying over the picture.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
    void entered();
    void left();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

struct ModuleButton {
    const char* code;        // DATB: Img_But_DATB, Lab_But_DATB
    const char* file;        // "Dll_DATB.dll"
    const char* entry;       // "DY_DATB"
    const char* caption;     // the built-in picture's text
    int row, column;         // place on the console (column in half steps: 0, 2, 4; row 3 uses 1, 3)
};
extern const std::array<ModuleButton, 8> kModuleButtons;

class TFRM_SOFTKZT : public QWidget {
    Q_OBJECT
public:
    explicit TFRM_SOFTKZT(QWidget* parent = nullptr);
    ~TFRM_SOFTKZT() override;

    Connection& connection() { return *MyAdoConnect; }
    LoginState& loginState() { return state_; }
    // Modules load from here (the program's folder).
    void setModuleFolder(const QString& folder) { moduleFolder_ = folder; }

    // Commands of the left column and the tray menu.
    void userLoginClick();       // "用户登录"
    void changeUserClick();      // "更改用户"
    void disconnectClick();      // "断开连接"
    void networkSettingsClick(); // "网络设置" / "服务器设置"
    void plantSettingsClick();   // "水厂设置"
    void changePasswordClick();  // "密码更改"
    void aboutClick();           // "关于..."
    void closeClick();           // "关闭"
    void exitClick();            // "退出系统"
    // Module button n (0 to 7, in the order of kModuleButtons).
    void moduleClick(int index);

    QLabel* LabDate;
    QLabel* LabWeek;
    QLabel* LabDlUser;
    QLabel* LabDlWater;
    QLabel* Lab_WzInfo;
    QSystemTrayIcon* bsTrayIcon1 = nullptr;
    QMenu* bsSkinPopupMenu1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void buildTray();
    void hover(int index, bool inside);
    bool trayUsable() const;

    std::unique_ptr<Connection> MyAdoConnect;
    LoginState state_;
    QString moduleFolder_;
    std::array<QLabel*, 8> pictures_{};
    bool moduleRunning_ = false;
    bool exiting_ = false;
};

}  // namespace quorvel::launcher
