#include "qrym_window.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "form_kit.h"

using namespace quorvel;

TFrm_QRYM::TFrm_QRYM(QWidget* parent)
    : quorvel::ModuleWindow(FrameLayout::of(QStringLiteral("TFrm_QRYM"), QStringLiteral("Quorvel---信息查询")).closingButtons(6, 7),
                            parent)
{
    connect(addFunctionButton(QStringLiteral("bsSkinButton4"), QStringLiteral("用水特征查询")), &QPushButton::clicked,
            this, &TFrm_QRYM::bsSkinButton4Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("经营收益查询")), &QPushButton::clicked,
            this, &TFrm_QRYM::bsSkinButton5Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton8"), QStringLiteral("用户档案查询")), &QPushButton::clicked,
            this, &TFrm_QRYM::bsSkinButton8Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton9"), QStringLiteral("水表查询")), &QPushButton::clicked,
            this, &TFrm_QRYM::bsSkinButton9Click);
    buildUsagePanel();
    buildProfitPanel();
    buildArchivePanel();
}

bool TFrm_QRYM::connectedOrTell()
{
    if (isConnected())
        return true;
    Messages::info(form::kHint, QStringLiteral("你还没有登陆，请先登陆！"));
    return false;
}

void TFrm_QRYM::showMainPanel(QGroupBox* panel, const QString& caption)
{
    CurrentPanel = panel;
    fillClientArea(panel);
    panel->setTitle(caption);
    panel->show();
    panel->raise();
}

bool TFrm_QRYM::fillGrid(QTableView* grid, bool workModel, const QString& sql, const QVariantList& params)
{
    return fillGrid(grid, workModel ? workQuery() : listQuery(), sql, params);
}

bool TFrm_QRYM::fillGrid(QTableView* grid, QSqlQueryModel* model, const QString& sql, const QVariantList& params)
{
    try {
        SharedConnection->setModelQuery(model, sql, params);
    } catch (const std::exception& e) {
        model->clear();
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    grid->setModel(model);
    form::setDisplayWidths(grid);
    return true;
}

bool TFrm_QRYM::fillPagedGrid(QTableView* grid, const PagedSelect& select)
{
    try {
        listQuery()->setPagedQuery(SharedConnection, select);
    } catch (const std::exception& e) {
        listQuery()->clear();
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    grid->setModel(listQuery());
    form::setDisplayWidths(grid);
    return true;
}

bool TFrm_QRYM::logOperation(const QString& operation)
{
    return SharedConnection->runStepOrReport([&](Step& step) { writeOperationLog(step, OperatorName, operation); });
}

QStringList TFrm_QRYM::firstColumn(const QString& sql, bool* ok)
{
    QStringList names;
    *ok = true;
    try {
        QSqlQuery rows = SharedConnection->exec(sql);
        while (rows.next())
            names << trimBlanks(rows.value(0).toString());
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        *ok = false;
    }
    return names;
}

QStringList TFrm_QRYM::planNames(bool* ok)
{
    return firstColumn(QStringLiteral("select 计划名称 from J_抄表计划 order by id"), ok);
}

QStringList TFrm_QRYM::masterNames(bool* ok)
{
    return firstColumn(QStringLiteral("select 总表名称 from D_总表信息 order by id"), ok);
}

bool TFrm_QRYM::openWithLists(QGroupBox* panel, QStringList* plans, QStringList* masters)
{
    if (!connectedOrTell())
        return false;
    switchPanel(panel);
    bool ok = false;
    *plans = planNames(&ok);
    if (!ok)
        return false;
    *masters = masterNames(&ok);
    return ok;
}
