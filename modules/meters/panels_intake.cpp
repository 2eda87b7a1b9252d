// The intake panel: the stock grid, the add-meters dialog and the bulk intake.
#include <QLabel>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

#include "form_kit.h"
#include "mtrm_window.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::mtrm;

void TFrm_MTRM::buildIntakePanel()
{
    sPanFrmC = form::dialogPanel(clientArea(), QStringLiteral("sPanFrmC"));
    auto* column = new QVBoxLayout(sPanFrmC);
    auto* tools = new QHBoxLayout;
    sBut_C1 = form::button(sPanFrmC, QStringLiteral("sBut_C1"), QStringLiteral("添加水表"), true);
    sBut_C2 = form::button(sPanFrmC, QStringLiteral("sBut_C2"), QStringLiteral("修改水表"), true);
    sBut_C3 = form::button(sPanFrmC, QStringLiteral("sBut_C3"), QStringLiteral("删除水表"), true);
    sBut_C4 = form::button(sPanFrmC, QStringLiteral("sBut_C4"), QStringLiteral("查找水表"), true);
    for (QPushButton* b : {sBut_C1, sBut_C2, sBut_C3, sBut_C4})
        tools->addWidget(b);
    tools->addStretch();
    column->addLayout(tools);
    sDBGrid_C = new QTableView(sPanFrmC);
    sDBGrid_C->setObjectName(QStringLiteral("sDBGrid_C"));
    sDBGrid_C->setSelectionBehavior(QAbstractItemView::SelectRows);
    sDBGrid_C->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(sDBGrid_C);
    connect(sBut_C1, &QPushButton::clicked, this, [this] { sBut_C1Click(); });
    connect(sBut_C2, &QPushButton::clicked, this, [this] { sBut_C2Click(); });
    connect(sBut_C3, &QPushButton::clicked, this, [this] { sBut_C3Click(); });
    connect(sBut_C4, &QPushButton::clicked, this, [this] { sBut_C4Click(); });

    sPanFrm_CA = form::dialogPanel(sPanFrmC, QStringLiteral("sPanFrm_CA"));
    auto* grid = new QGridLayout(sPanFrm_CA);
    sEdit_CA1 = form::labelledEdit(grid, 0, QStringLiteral("编号前缀："), QStringLiteral("sEdit_CA1"));
    sCmbBox_CA1 = form::labelledCombo(grid, 1, QStringLiteral("规格型号："), QStringLiteral("sCmbBox_CA1"), true);
    sEdit_CA2 = form::labelledEdit(grid, 2, QStringLiteral("初始示数："), QStringLiteral("sEdit_CA2"));
    sEdit_CA3 = form::labelledEdit(grid, 3, QStringLiteral("示数位数："), QStringLiteral("sEdit_CA3"));
    sEdit_CA4 = form::labelledEdit(grid, 4, QStringLiteral("初始日期："), QStringLiteral("sEdit_CA4"));
    sEdit_CA5 = form::labelledEdit(grid, 5, QStringLiteral("最近校验："), QStringLiteral("sEdit_CA5"));
    sEdit_CA6 = form::labelledEdit(grid, 6, QStringLiteral("生产厂家："), QStringLiteral("sEdit_CA6"));
    sEdit_CA7 = form::labelledEdit(grid, 7, QStringLiteral("开始表号"), QStringLiteral("sEdit_CA7"));
    sEdit_CA8 = form::labelledEdit(grid, 8, QStringLiteral("添加表数"), QStringLiteral("sEdit_CA8"));
    sEdit_CA5->setReadOnly(true);
    sEdit_CA8->setAlignment(Qt::AlignCenter);
    for (QLineEdit* box : {sEdit_CA3, sEdit_CA5, sEdit_CA7, sEdit_CA8})
        useKeyFilter(box);
    sBut_CA2 = form::button(sPanFrm_CA, QStringLiteral("sBut_CA2"), QStringLiteral("添加"), true);
    sBut_CA1 = form::button(sPanFrm_CA, QStringLiteral("sBut_CA1"), QStringLiteral("关闭"), true);
    grid->addWidget(sBut_CA2, 9, 0);
    grid->addWidget(sBut_CA1, 9, 1);
    connect(sBut_CA2, &QPushButton::clicked, this, [this] { sBut_CA2Click(); });
    connect(sBut_CA1, &QPushButton::clicked, this, [this] { sBut_CA1Click(); });
}

void TFrm_MTRM::bsSkinButton4Click()
{
    if (!mayOpen(Right::SystemAdmin))
        return;
    if (CurrentPanel)
        CurrentPanel->hide();
    QStringList models;
    if (!form::readOrShow([&] { models = meterModels(*SharedConnection); }))
        return;
    for (QComboBox* combo : {sCmbBox_CA1, sCmbBox_CC1}) {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(models);
    }
    // Each text box takes no more than its column holds.
    const QString table = QStringLiteral("E_水表信息");
    for (const auto& [box, column] : {std::pair{sEdit_CA1, "水表编号"}, std::pair{sCmbBox_CA1->lineEdit(), "规格型号"},
                                      std::pair{sEdit_CA6, "生产厂家"}, std::pair{sCmbBox_CC1->lineEdit(), "规格型号"},
                                      std::pair{sEdit_CC6, "生产厂家"}})
        fields::limitToColumn(box, *SharedConnection, table, QString::fromUtf8(column));
    if (!report(logOperation(*SharedConnection, OperatorName, QStringLiteral("进入水表管理->新表入库系统")), nullptr))
        return;
    openStockList();
    CurrentPanel = sPanFrmC;
    fillClientArea(sPanFrmC);
    sPanFrmC->setTitle(QStringLiteral("添加新表"));
    setStatusText(2, QStringLiteral("工作模块:新表入库"));
    sPanFrmC->show();
}

void TFrm_MTRM::sBut_C1Click()
{
    for (QLineEdit* box : {sEdit_CA1, sEdit_CA2, sEdit_CA3, sEdit_CA4, sEdit_CA5, sEdit_CA6, sEdit_CA7})
        box->clear();
    sCmbBox_CA1->setEditText(QString());
    sBut_CA2->setText(QStringLiteral("添加"));
    sMCalendar_CA->setSelectedDate(QDate::currentDate());
    openSubPanel(sPanFrm_CA, QStringLiteral("添加水表"));
}

void TFrm_MTRM::sBut_CA1Click() { closeSubPanel(); }

void TFrm_MTRM::sBut_CA2Click()
{
    IntakeInput in;
    in.prefix = trimBlanks(sEdit_CA1->text());
    in.model = trimBlanks(sCmbBox_CA1->currentText());
    in.initialReading = trimBlanks(sEdit_CA2->text());
    in.digits = trimBlanks(sEdit_CA3->text());
    in.initialDate = trimBlanks(sEdit_CA4->text());
    in.lastCalibration = trimBlanks(sEdit_CA5->text());
    in.maker = trimBlanks(sEdit_CA6->text());
    in.firstNumber = trimBlanks(sEdit_CA7->text());
    in.count = trimBlanks(sEdit_CA8->text());
    in.operatorName = OperatorName;
    in.today = today();
    if (!report(intakeMeters(*SharedConnection, in), sPanFrm_CA))
        return;
    openStockList();
    closeSubPanel();
}
