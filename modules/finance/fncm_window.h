#pragma once
#include <QDate>
#include <functional>
#include <optional>

#include "module_window.h"
#include "settlement.h"

class QDateEdit;
class QMouseEvent;
class QSqlRecord;
class QStandardItemModel;
class QTextEdit;

// The finance window: settlement of a plan per master meter, re-settlement, prepayments, the charge and
// account-opening statistics and the plant-operations, revenue and wage reports.
class TFrm_FNCM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_FNCM(QWidget* parent = nullptr);
    ~TFrm_FNCM() override;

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

    // 水厂经营 (sPanFrmB).
    void bsSkinButton7Click();
    void sCmbBoxB1Change();
    void bsSkinSpeedButton4Click();   // 报表结算
    void bsSkinSpeedButton5Click();   // 导出列表
    void bsSkinSpeedButton11Click();  // 修改贴补
    void bsSkinButton2Click();        // subsidy 确定
    void bsSkinButton10Click();       // subsidy 关闭

    // 总表收益 (sPanFrmC).
    void bsSkinButton8Click();
    void sCmbBoxC1Change();
    void bsSkinSpeedButton6Click();  // 报表制据
    void bsSkinSpeedButton7Click();  // 导出报表

    // 水工工资 (sPanFrmD).
    void bsSkinButton9Click();
    void sCmbBoxD1Change();
    void bsSkinSpeedButton8Click();   // 工资结算
    void bsSkinSpeedButton9Click();   // 导出报表
    void bsSkinSpeedButton10Click();  // 查看报表

    // 收费统计 (sPanFrmH).
    void sButton_HClick();
    void bsSkinSpeedButton14Click();  // 收费统计: the statistics dialog
    void bsSkinButton18Click();       // statistics 确定
    void bsSkinSpeedButton15Click();  // 修改收费状态
    void sDBGridHDblClick();
    void sEdit_HB1Change();
    void sBut_HB1Click();  // 保存为未收费
    void sCmbBoxHChange();
    void sButHClick();  // 导出报表

    // 开户统计 (sPanFrmI).
    void bsSkinButton16Click();
    void sBut_IAClick();  // 统计
    void sBut_IBClick();  // 关闭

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
    // The meter of the row the correction dialog shows and corrects: a customer with two meters has a row,
    // and a bill, for each.
    QString CorrectedMeter;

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

    QGroupBox* sPanFrmB = nullptr;
    QComboBox* sCmbBoxB1 = nullptr;
    QTableView* sDBGrid2 = nullptr;
    QGroupBox* sPanFrmBA = nullptr;
    QComboBox* sCmbBoxBA1 = nullptr;
    QLineEdit* sEditBA1 = nullptr;
    QCheckBox* sCheckBoxBA1 = nullptr;

    QGroupBox* sPanFrmC = nullptr;
    QComboBox* sCmbBoxC1 = nullptr;
    QTableView* sDBGrid3 = nullptr;

    QGroupBox* sPanFrmD = nullptr;
    QComboBox* sCmbBoxD1 = nullptr;
    QTableView* sDBGrid4 = nullptr;

    QGroupBox* sPanFrmH = nullptr;
    QComboBox* sCmbBoxH = nullptr;
    QTableView* sDBGridH = nullptr;
    QGroupBox* sPanFrm_HA = nullptr;
    QRadioButton* sRadBox_HA = nullptr;
    QRadioButton* sRadBox_HB = nullptr;
    QGroupBox* sPanFrm_HB = nullptr;
    QLineEdit* sEdit_HB1 = nullptr;
    QLineEdit* sEdit_HB2 = nullptr;
    QLineEdit* sEdit_HB3 = nullptr;
    QLineEdit* sEdit_HB4 = nullptr;
    QComboBox* sCmbBox_HB1 = nullptr;
    // While on, a double-click on the charge list opens the revert dialog.
    bool RevertMode = false;
    // The meter of the row the revert dialog shows and reverts: a customer with two meters has a bill for each.
    QString RevertedMeter;

    QGroupBox* sPanFrmI = nullptr;
    QDateEdit* sDataTime_IA = nullptr;
    QDateEdit* sDataTime_IB = nullptr;
    QTextEdit* sRhEdit_IA = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSettlementPanel();
    void buildPrepaymentPanel();
    void buildOperationsPanel();
    void buildRevenuePanel();
    void buildWagePanel();
    void buildChargeStatisticsPanel();
    void buildAccountPanel();
    // Refills a plan box from the unfinished plans, its signals blocked; false after the error box.
    bool fillPlanBox(QComboBox* box);
    // Writes the panel's log row; false after the error box.
    bool logEntry(const QString& logText);
    // The charge list's grid back on the list query (a statistics run shows its own rows).
    void chargeGridOnList();
    bool functionAllowed();
    // A function button's checks, then its panel in front; false when refused.
    bool enterPanel(QGroupBox* panel);
    void showMainPanel(QGroupBox* panel, const QString& caption, const QString& status);
    void openSubPanel(QGroupBox* dialog, const QString& caption);
    // openSubPanel, then the dialog shown on top.
    void popUpSubPanel(QGroupBox* dialog, const QString& caption);
    // A dialog's confirm button and its "关闭", which closes the open dialog.
    std::pair<QPushButton*, QPushButton*> dialogButtons(QGroupBox* dialog, const QString& confirmName,
                                                        const QString& confirmCaption, void (TFrm_FNCM::*confirm)(),
                                                        const QString& closeName);
    // Opens the list with `open`, then the display widths; false (after the error box) when it throws.
    bool showList(QTableView* grid, const std::function<void()>& open);
    // Puts a select behind the list; false (after the error box) when it fails.
    bool fillList(QTableView* grid, const QString& sql, const QVariantList& params = {});
    // The same for a list that reads in pages.
    bool fillList(QTableView* grid, const quorvel::PagedSelect& select);
    bool listMasterRows();
    // The plan row of `customer` that the correction dialog shows (finance::lookUpCorrectionRow, asking for
    // CorrectedMeter); CorrectedMeter becomes its meter. Throws DbError.
    std::optional<quorvel::finance::CorrectionRow> correctionRow(const QString& customer);
    QDate today() const;
    QString plan() const;
    QString master() const;

    QStandardItemModel* statisticsModel_ = nullptr;
};
