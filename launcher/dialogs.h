#pragma once
// The console's dialogs: server settings, plant catalogue, login, password change, about, splash.
#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {
class Connection;
struct Plant;
}

namespace quorvel::launcher {

struct LoginState;

// Lets a frameless window be dragged by one of its pictures.
class DragByPicture : public QObject {
public:
    DragByPicture(QWidget* window, QWidget* picture);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QPoint grab_;
    bool dragging_ = false;
};

// Centres a window on its screen (halves rounded toward zero).
void centreOnScreen(QWidget* window);

// Server settings ("网络设置"): writes the settings file.
class TFrm_DataBase : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_DataBase(QWidget* parent = nullptr);
    void saveClick();  // "保存"

    QLineEdit* bsSkinEdit1;  // 服务器地址
    QLineEdit* bsSkinEdit3;  // 数据库用户
    QLineEdit* bsSkinEdit2;  // 数据库密码
    QPushButton* bsSkinSpeedButton1;
    QPushButton* bsSkinSpeedButton2;
};

// Plant catalogue ("水厂设置"): adds a plant to the central catalogue.
class TFrm_SjkInfo : public QDialog {
    Q_OBJECT
public:
    TFrm_SjkInfo(Connection& connection, QString centralCatalogue, QWidget* parent = nullptr);
    void saveClick();  // "保存"

    QLineEdit* bsSkinEdit1;  // 水厂名称
    QLineEdit* bsSkinEdit2;  // 水厂数据库
    QPushButton* bsSkinSpeedButton1;
    QPushButton* bsSkinSpeedButton2;

private:
    Connection& connection_;
    QString central_;
};

// Login ("用户登录"): choose a plant, type the employee number and the password.
class TFrm_GLDL : public QDialog {
    Q_OBJECT
public:
    TFrm_GLDL(Connection& connection, LoginState& state, QLabel* userLabel, QLabel* plantLabel,
              QWidget* parent = nullptr);
    // One entry per catalogue row, each carrying its own database: a caption held twice opens either plant.
    void fillPlants(const std::vector<Plant>& plants);

    void sCmbBoxAChange();                    // a plant chosen
    void sEditAExit();                        // the number box left
    void bsSkinSpeedButton1Click();           // "确定"
    void bsSkinSpeedButton2Click();           // "取消"

    QComboBox* sCmbBoxA;
    QLineEdit* sEditA;  // 工号
    QLineEdit* sEditB;  // 用户姓名
    QLineEdit* sEditC;  // 密码
    QPushButton* bsSkinSpeedButton1;
    QPushButton* bsSkinSpeedButton2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Connection& connection_;
    LoginState& state_;
    QLabel* userLabel_;
    QLabel* plantLabel_;
};

// Password change ("修改密码").
class TFrm_XGMM : public QDialog {
    Q_OBJECT
public:
    TFrm_XGMM(Connection& connection, const LoginState& state, QWidget* parent = nullptr);
    void changeClick();  // "修改"

    QLineEdit* sEdit_A;
    QLineEdit* sEdit_B;
    QPushButton* bsSkinSpeedButton1;
    QPushButton* bsSkinSpeedButton2;

private:
    Connection& connection_;
    const LoginState& state_;
};

// The about box: one picture with the web address and "确定".
class TFrm_About : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_About(QWidget* parent = nullptr);
};

// The start-up picture.
class TFrm_QdLog : public QWidget {
    Q_OBJECT
public:
    explicit TFrm_QdLog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

inline constexpr const char* kWebAddress = "www.example.com";
inline constexpr const char* kWebPage = "https://www.example.com/";

}  // namespace quorvel::launcher
