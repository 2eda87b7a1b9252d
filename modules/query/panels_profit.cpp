// 经营收益查询: a plan's master-meter figures and its revenue report.
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "profit_query.h"
#include "form_kit.h"
#include "qrym_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "revenue_report_model.h"

using namespace quorvel;
using namespace quorvel::query;

RevenueReportModel::RevenueReportModel(QObject* parent) : QSqlQueryModel(parent) {}

void RevenueReportModel::open(Connection* connection, const QString& sql, const QVariantList& params)
{
    connection->setModelQuery(this, sql, params);
}

void TFrm_QRYM::buildProfitPanel()
{
    sPanFrmD = form::mainPanel(clientArea(), QStringLiteral("sPanFrmD"));
    auto* outer = new QVBoxLayout(sPanFrmD);
    auto* tools = new QHBoxLayout;
    sCmbBox_D1 = form::rowCombo(tools, sPanFrmD, QStringLiteral("查询计划"), QStringLiteral("sCmbBox_D1"), 1);
    sCmbBox_D2 = form::rowCombo(tools, sPanFrmD, QStringLiteral("查找总表"), QStringLiteral("sCmbBox_D2"), 1);
    bsSkinSpeedButton1 = new QPushButton(QStringLiteral("查    询"), sPanFrmD);
    bsSkinSpeedButton1->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    tools->addWidget(bsSkinSpeedButton1);
    outer->addLayout(tools);
    outer->addWidget(new QLabel(QStringLiteral("总表收益查询"), sPanFrmD));
    sDBGrid_D1 = new QTableView(sPanFrmD);
    sDBGrid_D1->setObjectName(QStringLiteral("sDBGrid_D1"));
    sDBGrid_D1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(sDBGrid_D1, 1);
    outer->addWidget(new QLabel(QStringLiteral("总表经营查询"), sPanFrmD));
    sDBGrid_D2 = new QTableView(sPanFrmD);
    sDBGrid_D2->setObjectName(QStringLiteral("sDBGrid_D2"));
    // Read-only: the report's figures are edited where the subsidies are, not here.
    sDBGrid_D2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    revenueReport = new RevenueReportModel(this);
    outer->addWidget(sDBGrid_D2, 1);
    connect(bsSkinSpeedButton1, &QPushButton::clicked, this, &TFrm_QRYM::bsSkinSpeedButton1Click);
}

void TFrm_QRYM::bsSkinButton5Click()
{
    QStringList plans, masters;
    if (!openWithLists(sPanFrmD, &plans, &masters))
        return;
    // Refilled at every opening rather than appended to.
    {
        const QSignalBlocker block1(sCmbBox_D1);
        const QSignalBlocker block2(sCmbBox_D2);
        const QString typedPlan = sCmbBox_D1->currentText();
        sCmbBox_D1->clear();
        for (const QString& plan : plans)
            if (!plan.isEmpty())
                sCmbBox_D1->addItem(plan);
        sCmbBox_D1->setEditText(typedPlan);
        sCmbBox_D2->clear();
        for (const QString& master : masters)
            if (!master.isEmpty())
                sCmbBox_D2->addItem(master);
        sCmbBox_D2->addItem(kAllMasters);
    }
    if (!fillPagedGrid(sDBGrid_D1, PagedSelect::wholeTable(QStringLiteral("S_A经营报表"), QStringLiteral("总表名称 is null"))))
        return;
    if (!logOperation(QStringLiteral("进入经营收益查询")))
        return;
    if (!fillReport(QStringLiteral("select * from S_B收益报表 where 总表名称 is null")))
        return;
    sDBGrid_D1->show();
    sDBGrid_D2->show();
    showMainPanel(sPanFrmD, QStringLiteral("用户查询"));
    sCmbBox_D2->setEditText(kAllMasters);
}

void TFrm_QRYM::bsSkinSpeedButton1Click()
{
    if (!connectedOrTell())
        return;
    const ProfitStatements statements = profitStatements(sCmbBox_D1->currentText(), sCmbBox_D2->currentText());
    if (statements.outcome.kind == Outcome::Kind::Refused) {
        statements.outcome.show();
        return;
    }
    sDBGrid_D1->hide();
    sDBGrid_D2->hide();
    if (!statements.outcome.done()) {
        statements.outcome.show();
        return;
    }
    if (!fillGrid(sDBGrid_D1, false, statements.masterSql, statements.masterParams))
        return;
    if (!fillReport(statements.reportSql, statements.reportParams))
        return;
    sDBGrid_D1->show();
    sDBGrid_D2->show();
}

bool TFrm_QRYM::fillReport(const QString& sql, const QVariantList& params)
{
    return fillGrid(sDBGrid_D2, revenueReport, sql, params);
}
