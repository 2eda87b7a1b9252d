#pragma once
#include <QDate>

#include "module_window.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QTableView;

// The finance window: settlement of a plan per master meter, re-settlement and prepayments.
class TFrm_FNCM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_FNCM(QWidget* parent = nullptr);

    // 水费结算报表 (sPanFrmA).
    void bsSkinButton6Click();
    void sCmbBoxA1Change();
    void sCmbBoxA2Change();
    void bsSkinSpeedButton1Click();   // 结算出票
    void bsSkinSpeedButton2Click();   // 数据检测
    void bsSkinSpeedButton3Click();   // 导出列表
    void bsSkinSpeedButton12Click();  // 修改本期示数
    void bsSkinSpeedButton13Click();  // 结算滞纳金
    void sDBGrid1DblClick();
    void sEdit_A11Exit();
    void bsSkinButton15Click();       // re-settlement 确定

    // 预存水费 (sPanFrmG).
    void bsSkinButton11Click();
    void sBut_G1Click();   // 查找用户
    void sBut_GA1Click();  // 用户确认
    void sBut_G2Click();   // 水费预存
    void sDBGrid_GDblClick();
    void sBut_GB1Click();  // top-up 确定
    void sBut_GA2Click();  // closes CurrentSubPanel

    void SubPanelMouseDown(QMouseEvent* event);
    void SubPanelMouseMove(QMouseEvent* event);

    // The date settlement runs on; today unless set (tests).
    QDate Today;

    int DragOriginX = 0;
    int DragOriginY = 0;

    QGroupBox* sPanFrmA = nullptr;
    QComboBox* sCmbBoxA1 = nullptr;
    QComboBox* sCmbBoxA2 = nullptr;
    QTableView* sDBGrid1 = nullptr;
    QGroupBox* sPanFrm_A1 = nullptr;
    QLineEdit* sEdit_A11 = nullptr;
    QLineEdit* sEdit_A12 = nullptr;
    QLineEdit* sEdit_A13 = nullptr;
    QLineEdit* sEdit_A14 = nullptr;

    QGroupBox* sPanFrmG = nullptr;
    QTableView* sDBGrid_G = nullptr;
    QGroupBox* sPanFrm_GA = nullptr;
    QComboBox* sCmbBox_GA1 = nullptr;
    QLineEdit* sEdit_GA1 = nullptr;
    QRadioButton* sRad_GA1 = nullptr;
    QRadioButton* sRad_GA2 = nullptr;
    QGroupBox* sPanFrm_GB = nullptr;
    QLineEdit* sEdit_GB1 = nullptr;
    QLineEdit* sEdit_GB2 = nullptr;
    QLineEdit* sEdit_GB3 = nullptr;
    QLineEdit* sEdit_GB4 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSettlementPanel();
    void buildPrepaymentPanel();
    bool functionAllowed();
    void showMainPanel(QGroupBox* panel, const QString& caption, const QString& status);
    void openSubPanel(QGroupBox* dialog, const QString& caption);
    // Puts a select behind the list; false (after the error box) when it fails.
    bool fillList(QTableView* grid, const QString& sql, const QVariantList& params = {});
    bool listMasterRows();
    QDate today() const;
    QString plan() const;
    QString master() const;
};
