#include "mrdg_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "plan_tables.h"
#include "lock_list.h"
#include "plans.h"
#include "readings.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "quorvel/workbook.h"
#include "string_grid.h"

using namespace quorvel;
using namespace quorvel::reading;

namespace {

FrameLayout frameLayout() {
    FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_MRDG");
    layout.caption = QStringLiteral("Quorvel---抄表管理");
    layout.listQuery = QStringLiteral("MainQuery");
    layout.workQuery = QStringLiteral("HtAdoQuery");
    layout.skinFromProgramFolder = true;
    return layout;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

const QString kNotLoggedIn = QStringLiteral("你还没有登陆，请先登陆！");
const QString kHint = QStringLiteral("提示");

}  // namespace

TFrm_MRDG::TFrm_MRDG(QWidget* parent) : ModuleWindow(frameLayout(), parent) {
    chooseSaveFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Save file"), QString(),
                                            QStringLiteral("excel 文件 (*.xlsx)"));
    };
    connect(addFunctionButton(QStringLiteral("bsSkinButton4"), QStringLiteral("抄表计划管理")), &QPushButton::clicked,
            this, &TFrm_MRDG::bsSkinButton4Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("客户水量录入")), &QPushButton::clicked,
            this, &TFrm_MRDG::bsSkinButton5Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("总表水量录入")), &QPushButton::clicked,
            this, &TFrm_MRDG::bsSkinButton6Click);
    buildPlanPanel();
    buildReadingPanel();
    buildMasterPanel();
}

void TFrm_MRDG::buildPlanPanel() {
    sPanFrmC = named(new QGroupBox(QStringLiteral("生成计划"), clientArea()), "sPanFrmC");
    auto* layout = new QVBoxLayout(sPanFrmC);
    auto* bar = new QHBoxLayout;
    sButC1 = button(sPanFrmC, "sButC1", QStringLiteral("生成计划"));
    sButC2 = button(sPanFrmC, "sButC2", QStringLiteral("删除计划"));
    sButC4 = button(sPanFrmC, "sButC4", QStringLiteral("计划提交"));
    bsSkinSpeedButton4 = button(sPanFrmC, "bsSkinSpeedButton4", QStringLiteral("所有计划"));
    for (QPushButton* b : {sButC1, sButC2, sButC4, bsSkinSpeedButton4}) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    sDBGridC = named(new QTableView(sPanFrmC), "sDBGridC");
    sDBGridC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sDBGridC->setSelectionBehavior(QAbstractItemView::SelectRows);
    sDBGridC->setModel(listQuery());
    layout->addWidget(sDBGridC, 1);
    sPanFrmC->hide();
    connect(sButC1, &QPushButton::clicked, this, &TFrm_MRDG::sButC1Click);
    connect(sButC2, &QPushButton::clicked, this, &TFrm_MRDG::sButC2Click);
    connect(sButC4, &QPushButton::clicked, this, &TFrm_MRDG::sButC4Click);
    connect(bsSkinSpeedButton4, &QPushButton::clicked, this, &TFrm_MRDG::bsSkinSpeedButton4Click);

    // The generation dialog, centred on the plan panel.
    sPanFrmCA = named(new QGroupBox(QStringLiteral("生成计划"), sPanFrmC), "sPanFrmCA");
    sPanFrmCA->resize(520, 360);
    sPanFrmCA->setAutoFillBackground(true);
    auto* grid = new QGridLayout(sPanFrmCA);
    sEditCA1 = named(new QLineEdit(sPanFrmCA), "sEditCA1");
    sEditCA1->setReadOnly(true);
    sEditCA2 = named(new QLineEdit(sPanFrmCA), "sEditCA2");
    sEditCA2->setReadOnly(true);
    sCmbBoxCA1 = named(new QComboBox(sPanFrmCA), "sCmbBoxCA1");
    sCmbBoxCA2 = named(new QComboBox(sPanFrmCA), "sCmbBoxCA2");
    for (QComboBox* box : {sCmbBoxCA1, sCmbBoxCA2}) {
        box->setEditable(true);
        for (int m = 1; m <= 12; ++m) box->addItem(QString::number(m));
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    sListBoxCA1 = named(new QListWidget(sPanFrmCA), "sListBoxCA1");
    sListBoxCA2 = named(new QListWidget(sPanFrmCA), "sListBoxCA2");
    grid->addWidget(new QLabel(QStringLiteral("计划名称"), sPanFrmCA), 0, 0);
    grid->addWidget(sEditCA1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("抄表日期"), sPanFrmCA), 0, 2);
    grid->addWidget(sEditCA2, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("开始月份"), sPanFrmCA), 1, 0);
    grid->addWidget(sCmbBoxCA1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("结束月份"), sPanFrmCA), 1, 2);
    grid->addWidget(sCmbBoxCA2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("所有总表"), sPanFrmCA), 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("抄表总表"), sPanFrmCA), 2, 2, 1, 2);
    grid->addWidget(sListBoxCA1, 3, 0, 1, 2);
    grid->addWidget(sListBoxCA2, 3, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* all = button(sPanFrmCA, "sButCA3", QStringLiteral("全选"));
    auto* pick = button(sPanFrmCA, "sButCA4", QStringLiteral("选择"));
    auto* drop = button(sPanFrmCA, "sButCA5", QStringLiteral("删除"));
    auto* generate = button(sPanFrmCA, "sButCA2", QStringLiteral("生成计划"));
    auto* close = button(sPanFrmCA, "sButCA1", QStringLiteral("关闭"));
    for (QPushButton* b : {all, pick, drop, generate, close}) buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 4);
    sPanFrmCA->hide();
    connect(sCmbBoxCA1, &QComboBox::currentTextChanged, this, &TFrm_MRDG::sCmbBoxCA1Change);
    connect(sCmbBoxCA2, &QComboBox::currentTextChanged, this, &TFrm_MRDG::sCmbBoxCA2Change);
    connect(all, &QPushButton::clicked, this, &TFrm_MRDG::sButCA3Click);
    connect(pick, &QPushButton::clicked, this, &TFrm_MRDG::sButCA4Click);
    connect(sListBoxCA1, &QListWidget::itemDoubleClicked, this, &TFrm_MRDG::sListBoxCA1ListBoxDblClick);
    connect(drop, &QPushButton::clicked, this, &TFrm_MRDG::sButCA5Click);
    connect(generate, &QPushButton::clicked, this, &TFrm_MRDG::sButCA2Click);
    connect(close, &QPushButton::clicked, this, &TFrm_MRDG::sButCA1Click);
}

void TFrm_MRDG::buildReadingPanel() {
    sPanFrmD = named(new QGroupBox(QStringLiteral("用水量输入"), clientArea()), "sPanFrmD");
    auto* layout = new QVBoxLayout(sPanFrmD);
    auto* bar = new QHBoxLayout;
    auto* d1 = button(sPanFrmD, "sButD1", QStringLiteral("录入示数"));
    auto* d2 = button(sPanFrmD, "sButD2", QStringLiteral("导出列表"));
    auto* d4 = button(sPanFrmD, "sButD4", QStringLiteral("已录用户"));
    auto* d3 = button(sPanFrmD, "sButD3", QStringLiteral("未录用户"));
    sButD5 = button(sPanFrmD, "sButD5", QStringLiteral("提交出票"));
    sButD5->hide();
    for (QPushButton* b : {d1, d2, d4, d3, sButD5}) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    auto* labels = new QHBoxLayout;
    sLab_DJH = named(new QLabel(sPanFrmD), "sLab_DJH");
    sLab_DZB = named(new QLabel(sPanFrmD), "sLab_DZB");
    sLab_DSSZB = named(new QLabel(sPanFrmD), "sLab_DSSZB");
    for (QLabel* l : {sLab_DJH, sLab_DZB, sLab_DSSZB}) labels->addWidget(l);
    labels->addStretch(1);
    layout->addLayout(labels);
    sGrid_M = named(new StringGrid(sPanFrmD), "sGrid_M");
    sGrid_M->keyHandler = [this](QKeyEvent* e) { return sGrid_MKeyPress(e->key(), e->text()); };
    layout->addWidget(sGrid_M, 1);
    sPanFrmD->hide();
    connect(d1, &QPushButton::clicked, this, &TFrm_MRDG::sButD1Click);
    connect(d2, &QPushButton::clicked, this, &TFrm_MRDG::sButD2Click);
    connect(d3, &QPushButton::clicked, this, &TFrm_MRDG::sButD3Click);
    connect(d4, &QPushButton::clicked, this, &TFrm_MRDG::sButD4Click);
    connect(sButD5, &QPushButton::clicked, this, &TFrm_MRDG::sButD5Click);
    connect(sGrid_M, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int previousColumn) {
        if (!moving_ && previousRow >= 1) sGrid_MSelectCell(previousColumn, previousRow);
    });

    auto dialog = [this](const char* name, const QString& title) {
        auto* box = named(new QGroupBox(title, sPanFrmD), name);
        box->resize(420, 220);
        box->setAutoFillBackground(true);
        box->hide();
        return box;
    };
    auto pickBox = [](QWidget* parent, const char* name, bool editable) {
        auto* box = named(new QComboBox(parent), name);
        box->setEditable(editable);
        return box;
    };

    sPanFrmDA = dialog("sPanFrmDA", QStringLiteral("设置录入条件"));
    {
        auto* g = new QGridLayout(sPanFrmDA);
        sCmbBoxDA1 = pickBox(sPanFrmDA, "sCmbBoxDA1", false);
        sCmbBoxDA2 = pickBox(sPanFrmDA, "sCmbBoxDA2", false);
        sCmbBoxDA3 = pickBox(sPanFrmDA, "sCmbBoxDA3", false);
        g->addWidget(new QLabel(QStringLiteral("抄表计划"), sPanFrmDA), 0, 0);
        g->addWidget(sCmbBoxDA1, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("所属总表"), sPanFrmDA), 1, 0);
        g->addWidget(sCmbBoxDA2, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("所属账本"), sPanFrmDA), 2, 0);
        g->addWidget(sCmbBoxDA3, 2, 1);
        auto* load = button(sPanFrmDA, "sButDA2", QStringLiteral("录入数据"));
        auto* close = button(sPanFrmDA, "sButDA1", QStringLiteral("关闭"));
        g->addWidget(load, 3, 0);
        g->addWidget(close, 3, 1);
        connect(sCmbBoxDA1, &QComboBox::currentIndexChanged, this, &TFrm_MRDG::sCmbBoxDA1Change);
        connect(load, &QPushButton::clicked, this, &TFrm_MRDG::sButDA2Click);
        connect(close, &QPushButton::clicked, this, &TFrm_MRDG::sButDA1Click);
    }

    sPanFrmDB = dialog("sPanFrmDB", QStringLiteral("未录用户"));
    {
        auto* g = new QGridLayout(sPanFrmDB);
        sCmbBoxDB1 = pickBox(sPanFrmDB, "sCmbBoxDB1", false);
        sCmbBoxDB2 = pickBox(sPanFrmDB, "sCmbBoxDB2", false);
        sCmbBoxDB3 = pickBox(sPanFrmDB, "sCmbBoxDB3", true);
        for (int i = 1; i <= 12; ++i) sCmbBoxDB3->addItem(QString::number(i));
        g->addWidget(new QLabel(QStringLiteral("抄表计划"), sPanFrmDB), 0, 0);
        g->addWidget(sCmbBoxDB1, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("所属总表"), sPanFrmDB), 1, 0);
        g->addWidget(sCmbBoxDB2, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("所属账本"), sPanFrmDB), 2, 0);
        g->addWidget(sCmbBoxDB3, 2, 1);
        auto* view = button(sPanFrmDB, "sButDB2", QStringLiteral("查看"));
        auto* close = button(sPanFrmDB, "sButDB1", QStringLiteral("关闭"));
        g->addWidget(view, 3, 0);
        g->addWidget(close, 3, 1);
        connect(sCmbBoxDB1, &QComboBox::currentIndexChanged, this, &TFrm_MRDG::sCmbBoxDB1Change);
        connect(view, &QPushButton::clicked, this, &TFrm_MRDG::sButDB2Click);
        connect(close, &QPushButton::clicked, this, &TFrm_MRDG::sButCA1Click);
    }

    sPanFrmDF = dialog("sPanFrmDF", QStringLiteral("总表用户提交出票"));
    {
        auto* g = new QGridLayout(sPanFrmDF);
        sCmbBoxDF1 = pickBox(sPanFrmDF, "sCmbBoxDF1", false);
        sCmbBoxDF2 = pickBox(sPanFrmDF, "sCmbBoxDF2", false);
        g->addWidget(new QLabel(QStringLiteral("抄表计划"), sPanFrmDF), 0, 0);
        g->addWidget(sCmbBoxDF1, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("所属总表"), sPanFrmDF), 1, 0);
        g->addWidget(sCmbBoxDF2, 1, 1);
        auto* release = button(sPanFrmDF, "bsSkinButton7", QStringLiteral("提交出票"));
        auto* close = button(sPanFrmDF, "bsSkinButton8", QStringLiteral("关闭"));
        g->addWidget(release, 2, 0);
        g->addWidget(close, 2, 1);
        connect(sCmbBoxDF1, &QComboBox::currentIndexChanged, this, &TFrm_MRDG::sCmbBoxDF1Change);
        connect(release, &QPushButton::clicked, this, &TFrm_MRDG::bsSkinButton7Click);
        connect(close, &QPushButton::clicked, this, &TFrm_MRDG::sButCA1Click);
    }
}

namespace {

// Shows "0" as nothing in the master grid.
class ZeroBlankDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (trimBlanks(value.toString()) == QLatin1String("0")) return QString();
        return QStyledItemDelegate::displayText(value, locale);
    }
};

}  // namespace

void TFrm_MRDG::buildMasterPanel() {
    sPanFrmE = named(new QGroupBox(QStringLiteral("总表水量输入"), clientArea()), "sPanFrmE");
    auto* layout = new QVBoxLayout(sPanFrmE);
    auto* bar = new QHBoxLayout;
    auto* e1 = button(sPanFrmE, "sButE1", QStringLiteral("录入示数"));
    auto* e2 = button(sPanFrmE, "sButE2", QStringLiteral("已录总表"));
    auto* e3 = button(sPanFrmE, "sButE3", QStringLiteral("未录总表"));
    auto* e4 = button(sPanFrmE, "sButE4", QStringLiteral("导出列表"));
    for (QPushButton* b : {e1, e2, e3, e4}) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
    sGrid_E = named(new StringGrid(sPanFrmE), "sGrid_E");
    sGrid_E->setItemDelegate(new ZeroBlankDelegate(sGrid_E));
    sGrid_E->keyHandler = [this](QKeyEvent* e) { return sGrid_EKeyPress(e->key(), e->text()); };
    layout->addWidget(sGrid_E, 1);
    sPanFrmE->hide();
    connect(e1, &QPushButton::clicked, this, &TFrm_MRDG::sButE1Click);
    connect(e2, &QPushButton::clicked, this, &TFrm_MRDG::sButE2Click);
    connect(e3, &QPushButton::clicked, this, &TFrm_MRDG::sButE3Click);
    connect(e4, &QPushButton::clicked, this, &TFrm_MRDG::sButE4Click);

    sPanFrm_EA = named(new QGroupBox(QStringLiteral("总表数据录入"), sPanFrmE), "sPanFrm_EA");
    sPanFrm_EA->resize(360, 160);
    sPanFrm_EA->setAutoFillBackground(true);
    auto* g = new QGridLayout(sPanFrm_EA);
    sCmbBoxE1 = named(new QComboBox(sPanFrm_EA), "sCmbBoxE1");
    sCmbBoxE1->setEditable(true);
    g->addWidget(new QLabel(QStringLiteral("抄表计划"), sPanFrm_EA), 0, 0);
    g->addWidget(sCmbBoxE1, 0, 1);
    auto* ok = button(sPanFrm_EA, "sBut_EA2", QStringLiteral("确定"));
    auto* close = button(sPanFrm_EA, "sBut_EA1", QStringLiteral("关闭"));
    g->addWidget(ok, 1, 0);
    g->addWidget(close, 1, 1);
    sPanFrm_EA->hide();
    connect(ok, &QPushButton::clicked, this, &TFrm_MRDG::sBut_EA2Click);
    connect(close, &QPushButton::clicked, this, &TFrm_MRDG::sButCA1Click);
}

void TFrm_MRDG::setDisplayWidths(QTableView* view, int chars) {
    const int w = view->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 8;
    for (int c = 0; c < view->model()->columnCount(); ++c) view->setColumnWidth(c, w);
}

bool TFrm_MRDG::refillPlanList(const QString& sql) {
    try {
        SharedConnection->setModelQuery(listQuery(), sql);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
    sDBGridC->setModel(listQuery());
    setDisplayWidths(sDBGridC, 10);
    return true;
}

void TFrm_MRDG::centreSubPanel(QWidget* panel) {
    QWidget* host = CurrentPanel ? CurrentPanel : clientArea();
    panel->move(host->width() / 2 - panel->width() / 2, host->height() / 2 - panel->height() / 2);
}

bool TFrm_MRDG::currentPlan(QString* name, QString* state) const {
    QSqlQueryModel* model = listQuery();
    if (model->rowCount() == 0) return false;
    const QModelIndex current = sDBGridC->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const QSqlRecord record = model->record(row);
    *name = trimBlanks(record.value(QStringLiteral("计划名称")).toString());
    *state = trimBlanks(record.value(QStringLiteral("计划状态")).toString());
    return true;
}

// Plan panel.

void TFrm_MRDG::bsSkinButton4Click() {
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        return;
    }
    if (!SharedConnection->runStepOrReport(
            [&](Step& s) { writeOperationLog(s, OperatorName, QStringLiteral("抄表系统生成抄表计划")); }))
        return;
    refillPlanList(planListSql());
    if (CurrentPanel) CurrentPanel->hide();
    switchPanel(sPanFrmC);
    fillClientArea(sPanFrmC);
    sPanFrmC->setTitle(QStringLiteral("生成计划"));
    sCmbBoxCA1->setEditText(QString());
    sCmbBoxCA2->setEditText(QString());
    sPanFrmC->show();
    sPanFrmC->raise();
}

void TFrm_MRDG::sButC1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    sDBGridC->hide();
    sListBoxCA1->clear();
    sListBoxCA2->clear();
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        sDBGridC->show();
        return;
    }
    try {
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select 总表名称,count(总表名称) 数量 from D_总表信息 group by 总表名称 order by 总表名称"));
        while (q.next()) sListBoxCA1->addItem(q.value(0).toString());
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    refillPlanList(planListSql());
    sDBGridC->show();
    sEditCA1->clear();
    sEditCA2->setText(todayText());
    CurrentSubPanel = sPanFrmCA;
    sPanFrmCA->setTitle(QStringLiteral("生成计划"));
    centreSubPanel(sPanFrmCA);
    sPanFrmCA->show();
    sPanFrmCA->raise();
}

void TFrm_MRDG::sCmbBoxCA1Change() {
    const int year = todayText().left(4).toInt();
    const QString m1 = trimBlanks(sCmbBoxCA1->currentText());
    const QString m2 = trimBlanks(sCmbBoxCA2->currentText());
    if (m1.isEmpty() || m2.isEmpty()) return;
    // Checked while typing would complain at every key: a month that is not 1 to 12 leaves the name as
    // it is, and generation refuses it by name.
    const auto isMonth = [](const QString& text) {
        const auto value = fields::strictWhole(text);
        return value && *value >= 1 && *value <= 12;
    };
    if (!isMonth(m1) || !isMonth(m2)) return;
    const auto name = planName(year, m1, m2);
    if (!name) return;
    sEditCA1->setText(*name);
}

void TFrm_MRDG::sButCA4Click() {
    QListWidgetItem* selected = sListBoxCA1->currentItem();
    if (!selected || !selected->isSelected()) {
        Messages::info(kHint, QStringLiteral("还没有从所有总表中选中总表!"));
        return;
    }
    sListBoxCA2->addItem(selected->text());
    delete sListBoxCA1->takeItem(sListBoxCA1->row(selected));
}

void TFrm_MRDG::sButCA3Click() {
    sListBoxCA2->clear();
    while (sListBoxCA1->count() > 0) {
        QListWidgetItem* it = sListBoxCA1->takeItem(0);
        sListBoxCA2->addItem(it);
    }
}

void TFrm_MRDG::sButCA5Click() {
    QListWidgetItem* selected = sListBoxCA2->currentItem();
    if (!selected || !selected->isSelected()) return;
    delete sListBoxCA2->takeItem(sListBoxCA2->row(selected));
}

void TFrm_MRDG::sButCA2Click() {
    GenerationInput input;
    input.name = trimBlanks(sEditCA1->text());
    input.date = trimBlanks(sEditCA2->text());
    for (int i = 0; i < sListBoxCA2->count(); ++i) input.masters << sListBoxCA2->item(i)->text();
    input.startMonth = trimBlanks(sCmbBoxCA1->currentText());
    input.endMonth = trimBlanks(sCmbBoxCA2->currentText());
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        return;
    }
    const Outcome out = generatePlan(*SharedConnection, input);
    if (out.written) {
        refillPlanList(QStringLiteral("select 计划名称,抄表日期,抄表范围,时间跨度,抄表月数,计划状态,计划状态 from J_抄表计划 "
                                      "where 计划状态='录入示数' order by 计划状态,抄表日期"));
        sDBGridC->show();
        sPanFrmCA->hide();
        return;
    }
    if (out.message == QStringLiteral("数据库中该计划已经存在!")) {
        refillPlanList(planListSql());
        sDBGridC->show();
    }
    out.show();
}

void TFrm_MRDG::sButCA1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
}

void TFrm_MRDG::sButC4Click() {
    QString name, state;
    if (!currentPlan(&name, &state)) return;
    if (state == QStringLiteral("完成")) {
        Messages::info(kHint, finishedPlanText(name));
        return;
    }
    if (!Messages::ask(kHint, QStringLiteral("要提交的计划[") + name + QStringLiteral("]所有任务都完成了?"))) return;
    const Outcome out = submitPlan(*SharedConnection, name);
    refillPlanList(planListSql());
    out.show();
}

void TFrm_MRDG::sButC2Click() {
    QString name, state;
    if (!currentPlan(&name, &state)) return;
    if (!Messages::ask(kHint, QStringLiteral("数据删除不可逆转,你确实要抄表计划[") + name + QStringLiteral("]吗?"))) return;
    const Outcome out = deletePlan(*SharedConnection, name);
    // After a deletion the list shows the state twice, as after a generation.
    refillPlanList(QStringLiteral("select 计划名称,抄表日期,抄表范围,时间跨度,抄表月数,计划状态,计划状态 from J_抄表计划 "
                                  "order by 计划状态,抄表日期"));
    out.show();
}

void TFrm_MRDG::bsSkinSpeedButton4Click() {
    if (!isConnected()) return;
    refillPlanList(planListSql());
}

// Customer reading panel.

namespace {

const QStringList& readingTitles() {
    static const QStringList titles{"用户编号", "水表编号", "用户姓名", "所属总表", "上期示数", "本期示数",
                                    "抄表水量", "抄表水费", "贴补水量", "贴补水费", "容量水费", "水资源费",
                                    "最小需量", "排污水费", "上期欠费", "滞纳金",   "收费方式"};
    return titles;
}

const QString kNoRight = QStringLiteral("你没有该功能的操作权限!");
const QString kNoConditions = QStringLiteral("你还没有设置录入数据的条件,请设置!");
const QString kChoosePlan = QStringLiteral("选择计划");

bool isDigitKey(const QString& text) {
    return text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Digits, backspace and Escape edit the cell; the caller has decided that the cell takes keys.
bool editCell(StringGrid* grid, int key, const QString& text) {
    if (key == Qt::Key_Escape) return grid->cancelEdit();
    if (key == Qt::Key_Backspace) {
        grid->backspace();
        return true;
    }
    if (isDigitKey(text)) {
        grid->typeText(text);
        return true;
    }
    return false;
}

// A whole number from a grid cell; the failure reads like the original's conversion error.
bool wholeNumber(const QString& text, long long* value) {
    bool ok = false;
    *value = text.toLongLong(&ok);
    if (!ok) Messages::error(quorvel::notIntegerText(text));
    return ok;
}

}  // namespace

void TFrm_MRDG::fillBox(QComboBox* box, const QStringList& items) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    if (box->isEditable()) box->setEditText(QString());
}

QStringList TFrm_MRDG::openPlans() {
    QStringList plans;
    try {
        QSqlQuery q = SharedConnection->exec(openPlansSql());
        while (q.next()) plans << trimBlanks(q.value(0).toString());
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    return plans;
}

bool TFrm_MRDG::planRange(const QString& plan, QStringList* masters, QString* locks) {
    try {
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select 抄表范围,加锁总表 from J_抄表计划 where 计划名称 = ?"), {plan});
        masters->clear();
        if (!q.next()) {
            if (locks) locks->clear();
            return true;
        }
        for (const QString& piece : trimBlanks(q.value(0).toString()).split(QLatin1Char(';')))
            if (!trimBlanks(piece).isEmpty()) *masters << piece;
        if (locks) *locks = trimBlanks(q.value(1).toString());
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}

void TFrm_MRDG::bsSkinButton5Click() {
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        return;
    }
    if (!hasRight(Right::MasterMeterKeeper)) {
        Messages::info(kHint, kNoRight);
        return;
    }
    sGrid_M->clearContents();
    sGrid_M->setColumnCount(18);
    sGrid_M->setRowCount(2);
    sGrid_M->setColumnWidth(0, 5);
    for (int i = 1; i <= 17; ++i) {
        sGrid_M->setCell(i, 0, readingTitles()[i - 1]);
        sGrid_M->setColumnWidth(i, 60);
    }
    for (int i = 0; i < 18; ++i) sGrid_M->setCell(i, 1, QString());
    if (CurrentPanel) CurrentPanel->hide();
    switchPanel(sPanFrmD);
    fillClientArea(sPanFrmD);
    sPanFrmD->setTitle(QStringLiteral("用水量输入"));
    for (QLabel* l : {sLab_DJH, sLab_DZB, sLab_DSSZB}) l->clear();
    sLab_DZB->setToolTip(QString());
    sPanFrmD->show();
    sPanFrmD->raise();
}

void TFrm_MRDG::sButD1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    fillBox(sCmbBoxDA1, openPlans());
    fillBox(sCmbBoxDA2, {});
    fillBox(sCmbBoxDA3, {});
    CurrentSubPanel = sPanFrmDA;
    sPanFrmDA->setTitle(QStringLiteral("设置录入条件"));
    centreSubPanel(sPanFrmDA);
    sPanFrmDA->show();
    sPanFrmDA->raise();
}

void TFrm_MRDG::sCmbBoxDA1Change() {
    QStringList masters;
    QString locks;
    if (!planRange(trimBlanks(sCmbBoxDA1->currentText()), &masters, &locks)) return;
    sCmbBoxDA1->setToolTip(locks);
    fillBox(sCmbBoxDA2, masters);
    fillBox(sCmbBoxDA3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5")});
}

void TFrm_MRDG::setReadingLabels(const QString& plan, const QString& master, const QString& book) {
    sLab_DJH->setText(QStringLiteral("【录入计划:") + plan + QStringLiteral(" 】"));
    sLab_DJH->setToolTip(QStringLiteral("CB_") + plan + QStringLiteral("_A"));
    sLab_DZB->setText(QStringLiteral("【录入总表:") + master + QStringLiteral("】"));
    sLab_DZB->setToolTip(master);
    sLab_DSSZB->setText(QStringLiteral("【所属账本:") + book + QStringLiteral("】"));
    sLab_DSSZB->setToolTip(book);
}

bool TFrm_MRDG::loadReadingGrid(const QString& plan, const QString& master, const QString& book,
                                const QString& extra) {
    if (!isValidPlanName(plan)) {
        Messages::error(QStringLiteral("计划名称[") + plan + QStringLiteral("]不能用作表名"));
        return false;
    }
    int loaded = 0;
    try {
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select %1 from %2 where 所属总表 = ? and 所属账本 = ? %3 order by 本组序号")
                .arg(readingTitles().join(QLatin1Char(',')), customerTable(plan), extra),
            {master, book});
        moving_ = true;
        FillStringGridFromQuery(q, sGrid_M);
        moving_ = false;
        for (int r = 1; r < sGrid_M->rowCountAll(); ++r)
            if (!sGrid_M->cell(1, r).isEmpty()) ++loaded;
    } catch (const DbError& e) {
        moving_ = false;
        Messages::error(e.message());
        return false;
    }
    paintReadingGrid();
    moving_ = true;
    sGrid_M->selectCell(8, 1);
    moving_ = false;
    sGrid_M->setFocus();
    setStatusText(2, statusText(2) + QStringLiteral("[当前用户数:") + QString::number(loaded) + QStringLiteral("]"));
    return true;
}

void TFrm_MRDG::paintReadingGrid() {
    sGrid_M->paintRows([this](int r) { return !trimBlanks(sGrid_M->cell(8, r)).isEmpty(); });
}

void TFrm_MRDG::sButDA2Click() {
    const QString plan = trimBlanks(sCmbBoxDA1->currentText());
    const QString master = trimBlanks(sCmbBoxDA2->currentText());
    const QString book = trimBlanks(sCmbBoxDA3->currentText());
    if (plan.isEmpty() || master.isEmpty() || book.isEmpty()) {
        Messages::info(kHint, kNoConditions);
        return;
    }
    if (!loadReadingGrid(plan, master, book, QString())) return;
    setReadingLabels(plan, master, book);
    sPanFrmDA->hide();
    MasterLocked = isLocked(sCmbBoxDA1->toolTip(), master);
    if (MasterLocked) Messages::info(kHint, lockedMasterText());
}

void TFrm_MRDG::openView(const QString& caption) {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    fillBox(sCmbBoxDB1, openPlans());
    fillBox(sCmbBoxDB2, {});
    sCmbBoxDB3->setEditText(QString());
    CurrentSubPanel = sPanFrmDB;
    sPanFrmDB->setTitle(caption);
    centreSubPanel(sPanFrmDB);
    sPanFrmDB->show();
    sPanFrmDB->raise();
}

void TFrm_MRDG::sCmbBoxDB1Change() {
    QStringList masters;
    if (!planRange(trimBlanks(sCmbBoxDB1->currentText()), &masters, nullptr)) return;
    fillBox(sCmbBoxDB2, masters);
}

void TFrm_MRDG::sButDB2Click() {
    const QString plan = trimBlanks(sCmbBoxDB1->currentText());
    const QString master = trimBlanks(sCmbBoxDB2->currentText());
    const QString book = trimBlanks(sCmbBoxDB3->currentText());
    setReadingLabels(plan, master, book);
    if (plan.isEmpty() || master.isEmpty() || book.isEmpty()) {
        Messages::info(kHint, kNoConditions);
        return;
    }
    const QString extra = sPanFrmDB->title() == QStringLiteral("未录用户") ? QStringLiteral("and 本期示数 is null")
                                                                          : QStringLiteral("and not(本期示数 is null)");
    if (!loadReadingGrid(plan, master, book, extra)) return;
    sPanFrmDB->hide();
}

bool TFrm_MRDG::sGrid_MKeyPress(int key, const QString& text) {
    // Row 0 holds the titles: no key reaches it.
    if (sGrid_M->col() != 6 || sGrid_M->row() < 1 || MasterLocked) return false;
    if (isEnter(key)) {
        // The value is taken: the next key starts a new edit.
        sGrid_M->endEdit();
        ComputeCustomerCharges(MasterLocked, sGrid_M->row() + 1, 6);
        return true;
    }
    return editCell(sGrid_M, key, text);
}

void TFrm_MRDG::sGrid_MSelectCell(int column, int row) {
    if (row < 1 || row >= sGrid_M->rowCountAll()) return;
    const QString prev = trimBlanks(sGrid_M->cell(5, row));
    const QString cur = trimBlanks(sGrid_M->cell(6, row));
    if (prev.isEmpty() || cur.isEmpty()) return;
    // A reading that is no number goes on to the computation, which refuses it.
    const auto current = fields::strictWhole(cur);
    if (current && *current < prev.toLongLong()) {
        const QString question = QStringLiteral("用户[") + trimBlanks(sGrid_M->cell(3, row)) +
                                 QStringLiteral("]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“");
        if (!Messages::ask(QStringLiteral("水表示数提示"), question)) {
            moving_ = true;
            sGrid_M->selectCell(6, row);
            moving_ = false;
            sGrid_M->setCell(6, row, QString());
        }
        return;
    }
    if (column == 6) ComputeCustomerCharges(MasterLocked, row + 1, 6);
}

void TFrm_MRDG::ComputeCustomerCharges(bool locked, int next, int column) {
    const int r = next - 1;
    const auto moveTo = [this](int c, int row) {
        moving_ = true;
        sGrid_M->selectCell(c, std::min(row, sGrid_M->rowCountAll() - 1));
        moving_ = false;
    };
    if (locked) {
        moveTo(column, next + 1);
        return;
    }
    const auto c = [&](int k) { return trimBlanks(sGrid_M->cell(k, r)); };
    const QString id = c(1);
    if (id.isEmpty()) return;
    const QString cur = c(6);
    if (cur.isEmpty()) return;
    CustomerReading in;
    in.plan = trimBlanks(sLab_DJH->toolTip());
    if (in.plan.startsWith(QLatin1String("CB_")) && in.plan.endsWith(QLatin1String("_A")))
        in.plan = in.plan.mid(3, in.plan.size() - 5);
    in.master = c(4);
    in.customer = id;
    in.readingText = cur;
    if (!wholeNumber(c(5), &in.previous) || !wholeNumber(c(9), &in.subsidy)) return;
    // The unit checks the reading itself; only a reading that is a number can ask the rollover question.
    const auto current = fields::strictWhole(cur);
    in.current = current.value_or(0);
    if (current && in.previous > in.current) {
        if (!Messages::ask(QStringLiteral("水表示数提示"), customerRolloverQuestion(c(3)))) {
            moveTo(6, r);
            sGrid_M->setCell(6, r, QString());
            return;
        }
        in.rollover = true;
    }
    const CustomerReadingResult result = storeCustomerReading(*SharedConnection, in);
    if (!result.outcome.written) {
        result.outcome.show();
        return;
    }
    const ChargeItems& it = result.items;
    sGrid_M->setCell(7, r, QString::number(it.volume));
    sGrid_M->setCell(8, r, it.water.toString());
    sGrid_M->setCell(10, r, it.subsidy.toString());
    sGrid_M->setCell(11, r, it.capacity.toString());
    sGrid_M->setCell(12, r, it.resource.toString());
    sGrid_M->setCell(13, r, it.minimum.toString());
    sGrid_M->setCell(14, r, it.sewage.toString());
    paintReadingGrid();
    moveTo(column, next);
}

// Release for invoicing.

void TFrm_MRDG::sButD5Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    fillBox(sCmbBoxDF1, openPlans());
    fillBox(sCmbBoxDF2, {});
    CurrentSubPanel = sPanFrmDF;
    sPanFrmDF->setTitle(QStringLiteral("总表用户提交出票"));
    centreSubPanel(sPanFrmDF);
    sPanFrmDF->show();
    sPanFrmDF->raise();
}

void TFrm_MRDG::sCmbBoxDF1Change() {
    QStringList masters;
    QString locks;
    if (!planRange(trimBlanks(sCmbBoxDF1->currentText()), &masters, &locks)) return;
    sCmbBoxDF2->setToolTip(locks);
    fillBox(sCmbBoxDF2, masters);
}

void TFrm_MRDG::bsSkinButton7Click() {
    const QString plan = trimBlanks(sCmbBoxDF1->currentText());
    const Outcome out = releaseMaster(*SharedConnection, plan, trimBlanks(sCmbBoxDF2->currentText()));
    if (!out.written) {
        out.show();
        return;
    }
    QStringList masters;
    QString locks;
    if (planRange(plan, &masters, &locks)) sCmbBoxDF2->setToolTip(locks);
    if (CurrentSubPanel) CurrentSubPanel->hide();
}

// Master reading panel.

void TFrm_MRDG::bsSkinButton6Click() {
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        return;
    }
    if (!hasRight(Right::MasterMeterKeeper)) {
        Messages::info(kHint, kNoRight);
        return;
    }
    {
        const QSignalBlocker block(sCmbBoxE1);
        sCmbBoxE1->clear();
        sCmbBoxE1->addItems(openPlans());
    }
    static const int widths[] = {90, 90, 90, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
    static const char* const titles[] = {"水表编号", "总表名称", "总表别名", "上期示数", "本期示数",
                                         "贴补水量", "供水总量", "实收水量", "收费水量", "水费金额",
                                         "收费户数", "容量水费", "本期水损"};
    sGrid_E->clearContents();
    sGrid_E->setColumnCount(14);
    sGrid_E->setRowCount(2);
    sGrid_E->setColumnWidth(0, 5);
    for (int i = 1; i <= 13; ++i) {
        sGrid_E->setCell(i, 0, QString::fromUtf8(titles[i - 1]));
        sGrid_E->setColumnWidth(i, widths[i - 1]);
    }
    for (int i = 0; i < 14; ++i) sGrid_E->setCell(i, 1, QString());
    if (CurrentPanel) CurrentPanel->hide();
    switchPanel(sPanFrmE);
    sCmbBoxE1->setEditText(kChoosePlan);
    fillClientArea(sPanFrmE);
    sPanFrmE->setTitle(QStringLiteral("总表水量输入"));
    sPanFrmE->show();
    sPanFrmE->raise();
}

void TFrm_MRDG::sButE1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    CurrentSubPanel = sPanFrm_EA;
    sPanFrm_EA->setTitle(QStringLiteral("总表数据录入"));
    centreSubPanel(sPanFrm_EA);
    sPanFrm_EA->show();
    sPanFrm_EA->raise();
}

void TFrm_MRDG::paintMasterGrid() {
    sGrid_E->paintRows([this](int r) { return !trimBlanks(sGrid_E->cell(5, r)).isEmpty(); });
}

void TFrm_MRDG::sBut_EA2Click() {
    const QString plan = trimBlanks(sCmbBoxE1->currentText());
    if (plan == kChoosePlan) return;
    const Outcome out = computeMasterStatistics(*SharedConnection, plan);
    if (!out.written) {
        out.show();
        return;
    }
    try {
        QSqlQuery q = SharedConnection->exec(masterListSql(plan));
        FillStringGridFromQuery(q, sGrid_E);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    paintMasterGrid();
    if (CurrentSubPanel) CurrentSubPanel->hide();
}

void TFrm_MRDG::masterList(bool read) {
    const QString plan = trimBlanks(sCmbBoxE1->currentText());
    if (plan == kChoosePlan) return;
    if (!isValidPlanName(plan)) {
        Messages::error(QStringLiteral("计划名称[") + plan + QStringLiteral("]不能用作表名"));
        return;
    }
    try {
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select 总表名称,上期计划,本期计划,上期示数,本期示数 from %1 where %2 order by 总表名称")
                .arg(masterTable(plan), read ? QStringLiteral("not(本期示数 is null)") : QStringLiteral("本期示数 is null")));
        FillStringGridFromQuery(q, sGrid_E);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    paintMasterGrid();
}

void TFrm_MRDG::sButE4Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    const QString chosen = chooseSaveFile ? chooseSaveFile() : QString();
    if (chosen.isEmpty()) return;
    ExportStringGridToExcel(sGrid_E, workbookFileName(chosen));
}

bool TFrm_MRDG::sGrid_EKeyPress(int key, const QString& text) {
    // Only the full list (thirteen columns) takes readings; the two short lists take no keys.
    if (sGrid_E->colCount() != 14 || sGrid_E->col() != 5 || sGrid_E->row() < 1) return false;
    if (isEnter(key)) {
        sGrid_E->endEdit();
        RecordMasterReading(sGrid_E->row());
        return true;
    }
    return editCell(sGrid_E, key, text);
}

void TFrm_MRDG::RecordMasterReading(int r) {
    if (r < 1 || r >= sGrid_E->rowCountAll()) return;
    const auto c = [&](int k) { return trimBlanks(sGrid_E->cell(k, r)); };
    MasterReading in;
    in.meter = c(1);
    in.master = c(2);
    if (in.master.isEmpty()) return;
    in.readingText = c(5);
    if (in.readingText.isEmpty()) return;
    in.plan = trimBlanks(sCmbBoxE1->currentText());
    if (!wholeNumber(c(4), &in.previous) || !wholeNumber(c(6), &in.subsidy)) return;
    const auto current = fields::strictWhole(in.readingText);
    in.current = current.value_or(0);
    const int nextRow = std::min(r + 1, sGrid_E->rowCountAll() - 1);
    if (current && in.current < in.previous) {
        if (!Messages::ask(QStringLiteral("水表示数提示"), masterRolloverQuestion(in.master))) {
            sGrid_E->selectCell(sGrid_E->col(), nextRow);
            return;
        }
        in.rollover = true;
    }
    const Outcome out = storeMasterReading(*SharedConnection, in);
    if (!out.written) {
        out.show();
        return;
    }
    const int column = sGrid_E->col();
    try {
        QSqlQuery q = SharedConnection->exec(masterListSql(in.plan));
        FillStringGridFromQuery(q, sGrid_E);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    paintMasterGrid();
    sGrid_E->selectCell(column, std::min(r + 1, sGrid_E->rowCountAll() - 1));
}

// Export of the reading grid.

void TFrm_MRDG::sButD2Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    const QString chosen = chooseSaveFile ? chooseSaveFile() : QString();
    if (chosen.isEmpty()) return;
    ExportStringGridToExcel(sGrid_M, workbookFileName(chosen));
}
