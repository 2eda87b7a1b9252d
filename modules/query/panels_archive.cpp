// 用户档案查询: finding customers and showing their records across the system; 水表查询.
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archive_query.h"
#include "form_kit.h"
#include "qrym_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::query;

namespace {

constexpr int kWaterUseTab = 6;

}  // namespace

void TFrm_QRYM::buildArchivePanel()
{
    sPanFrmE = form::mainPanel(clientArea(), QStringLiteral("sPanFrmE"));
    auto* outer = new QVBoxLayout(sPanFrmE);
    auto* tools = new QHBoxLayout;
    sCmbBoxE1 = form::rowCombo(tools, sPanFrmE, QStringLiteral("查询方式"), QStringLiteral("sCmbBoxE1"));
    sCmbBoxE1->addItems(searchKeys());
    sCmbBoxE1->setCurrentIndex(-1);
    sCmbBoxE1->setEditText(QString());
    tools->addWidget(new QLabel(QStringLiteral("查询条件"), sPanFrmE));
    sEditE1 = new QLineEdit(sPanFrmE);
    sEditE1->setObjectName(QStringLiteral("sEditE1"));
    tools->addWidget(sEditE1, 1);
    std::tie(sCheckBoxE1, sCheckBoxE2) = form::searchModes(sPanFrmE, QStringLiteral("sCheckBoxE1"), QStringLiteral("sCheckBoxE2"));
    tools->addWidget(sCheckBoxE1);
    tools->addWidget(sCheckBoxE2);
    sButE1 = new QPushButton(QStringLiteral("查询"), sPanFrmE);
    sButE1->setObjectName(QStringLiteral("sButE1"));
    tools->addWidget(sButE1);
    outer->addLayout(tools);

    sDBGridE = new QTableView(sPanFrmE);
    sDBGridE->setObjectName(QStringLiteral("sDBGridE"));
    sDBGridE->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sDBGridE->setSelectionBehavior(QAbstractItemView::SelectRows);
    outer->addWidget(sDBGridE, 1);
    sLab_E3 = new QLabel(QStringLiteral("查找用户[     ]信息"), sPanFrmE);
    sLab_E3->setObjectName(QStringLiteral("sLab_E3"));
    outer->addWidget(sLab_E3);

    sPageCtrE = new QTabWidget(sPanFrmE);
    sPageCtrE->setObjectName(QStringLiteral("sPageCtrE"));
    const char* const captions[] = {"报装信息", "抄表信息", "排污信息", "更名信息", "故障信息", "暂停信息"};
    for (int t = 0; t < kRecordTabs; ++t) {
        auto* grid = new QTableView;
        grid->setObjectName(QStringLiteral("sDBGrid_E%1").arg(t + 2));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        recordGrids[t] = grid;
        sPageCtrE->addTab(grid, QString::fromUtf8(captions[t]));
    }
    sStrGrid_E1 = new QTableWidget;
    sStrGrid_E1->setObjectName(QStringLiteral("sStrGrid_E1"));
    sStrGrid_E1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sStrGrid_E1->horizontalHeader()->hide();
    sStrGrid_E1->verticalHeader()->hide();
    sPageCtrE->addTab(sStrGrid_E1, QStringLiteral("用水信息"));
    outer->addWidget(sPageCtrE, 1);

    connect(sButE1, &QPushButton::clicked, this, &TFrm_QRYM::sButE1Click);
    connect(sDBGridE, &QTableView::clicked, this, &TFrm_QRYM::sDBGridECellClick);
    connect(sPageCtrE, &QTabWidget::currentChanged, this, &TFrm_QRYM::sTabSheetEShow);
}

void TFrm_QRYM::bsSkinButton8Click()
{
    if (!connectedOrTell())
        return;
    switchPanel(sPanFrmE);
    if (!logOperation(QStringLiteral("用户档案查询操作")))
        return;
    if (!fillPagedGrid(sDBGridE, PagedSelect::wholeTable(QStringLiteral("H_用户信息"), QStringLiteral("用户编号 is null"))))
        return;
    sEditE1->clear();
    showMainPanel(sPanFrmE, QStringLiteral("用户信息查询"));
}

void TFrm_QRYM::sButE1Click()
{
    if (!connectedOrTell())
        return;
    const SearchStatement search =
        customerSearch(SharedConnection->dialect(), sCmbBoxE1->currentText(), sEditE1->text(), sCheckBoxE1->isChecked());
    if (!search.outcome.done()) {
        if (search.outcome.kind == Outcome::Kind::Failed)
            listQuery()->clear();
        search.outcome.show();
        return;
    }
    fillPagedGrid(sDBGridE, search.paged);
}

QString TFrm_QRYM::currentCustomer() const
{
    QAbstractItemModel* model = sDBGridE->model();
    if (!model || model->rowCount() == 0)
        return QString();
    const int row = sDBGridE->currentIndex().isValid() ? sDBGridE->currentIndex().row() : 0;
    return trimBlanks(model->data(model->index(row, 0)).toString());
}

void TFrm_QRYM::sDBGridECellClick()
{
    QAbstractItemModel* model = sDBGridE->model();
    if (!model || model->rowCount() == 0)
        return;
    const int row = sDBGridE->currentIndex().isValid() ? sDBGridE->currentIndex().row() : 0;
    sLab_E3->setText(QStringLiteral("查找用户[") + trimBlanks(model->data(model->index(row, 2)).toString()) +
                     QStringLiteral("]信息"));
    sTabSheetEShow(sPageCtrE->currentIndex());
}

void TFrm_QRYM::sTabSheetEShow(int tab)
{
    if (!isConnected() || tab < 0)
        return;
    const QString customer = currentCustomer();
    if (tab < kRecordTabs) {
        fillGrid(recordGrids[tab], true, recordTabSql(tab), {customer});
        return;
    }
    if (tab != kWaterUseTab)
        return;
    const QStringList& columns = waterUseColumns();
    sStrGrid_E1->clear();
    sStrGrid_E1->setColumnCount(columns.size());
    sStrGrid_E1->setRowCount(2);
    for (int c = 0; c < columns.size(); ++c) {
        sStrGrid_E1->setItem(0, c, new QTableWidgetItem(columns[c]));
        sStrGrid_E1->setColumnWidth(c, 70);
    }
    const WaterUseRows found = waterUseRows(*SharedConnection, customer);
    for (const QStringList& row : found.rows) {
        const int last = sStrGrid_E1->rowCount() - 1;
        for (int c = 0; c < row.size(); ++c)
            sStrGrid_E1->setItem(last, c, new QTableWidgetItem(row[c]));
        sStrGrid_E1->setRowCount(last + 2);
    }
    found.outcome.show();
}

void TFrm_QRYM::bsSkinButton9Click()
{
    Messages::plain(form::kHint, QStringLiteral("对不起，因为时间关系没有完成该功能，给你带来不便请谅解！"));
}
