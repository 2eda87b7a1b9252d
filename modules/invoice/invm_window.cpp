#include "invm_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "amount_capitals.h"
#include "form_kit.h"
#include "printing.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "stock.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::form;

TFrm_INVM::TFrm_INVM(QWidget* parent)
    : quorvel::ModuleWindow(FrameLayout::of(QStringLiteral("TFrm_INVM"), QStringLiteral("Quorvel---票据管理")).skinBesideProgram(),
                            parent)
{
    auto* design = addFunctionButton(QStringLiteral("bsSkinButton8"), QStringLiteral("票样入库"));
    auto* manage = addFunctionButton(QStringLiteral("bsSkinButton4"), QStringLiteral("票样管理 "));
    auto* stock = addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("票据维护"));
    auto* print = addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("票据打印"));
    auto* card = addFunctionButton(QStringLiteral("bsSkinButton7"), QStringLiteral("用户水卡"));
    connect(design, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton8Click);
    connect(manage, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton4Click);
    connect(stock, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton5Click);
    connect(print, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton6Click);
    connect(card, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton7Click);

    buildDesignerPanels();
    buildStockPanel();
    buildPrintPanel();
    buildCardPanel();
    wireTakenBoxes();
}

TFrm_INVM::~TFrm_INVM() = default;

// ---- shared steps ------------------------------------------------------------------------------

QDate TFrm_INVM::today() const
{
    return Today.isValid() ? Today : QDate::currentDate();
}

QString TFrm_INVM::plan() const
{
    return trimBlanks(sCmbBoxE1->currentText());
}

bool TFrm_INVM::functionAllowed()
{
    if (!isConnected()) {
        Messages::info(kHint, QStringLiteral("你还没有登陆，请先登陆！"));
        return false;
    }
    if (!hasRight(Right::Invoicer) && !hasRight(Right::SystemAdmin)) {
        Messages::info(kHint, QStringLiteral("你没有该功能的操作权限!"));
        return false;
    }
    return true;
}

bool TFrm_INVM::runLogged(const QString& operation)
{
    return SharedConnection->runStepOrReport(
        [&](Step& step) { writeOperationLog(step, OperatorName, operation); });
}

void TFrm_INVM::showMainPanel(QGroupBox* panel, const QString& caption, const QString* status)
{
    switchPanel(panel);
    fillClientArea(panel);
    panel->setTitle(caption);
    if (status)
        setStatusText(2, *status);
    panel->show();
    panel->raise();
}

void TFrm_INVM::openSubPanel(QGroupBox* dialog, const QString& caption, bool closeCurrent)
{
    if (closeCurrent && CurrentSubPanel)
        CurrentSubPanel->hide();
    CurrentSubPanel = dialog;
    dialog->setTitle(caption);
    showCentred(dialog, dialog->parentWidget());
}

void TFrm_INVM::closeSubPanel()
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
}

bool TFrm_INVM::fillList(QTableView* g, const QString& sql, const QVariantList& params)
{
    return fillList(g, [&] { SharedConnection->setModelQuery(listQuery(), sql, params); });
}

bool TFrm_INVM::fillList(QTableView* g, const PagedSelect& select)
{
    return fillList(g, [&] { listQuery()->setPagedQuery(SharedConnection, select); });
}

bool TFrm_INVM::fillList(QTableView* g, const std::function<void()>& open)
{
    try {
        open();
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    setDisplayWidths(g);
    return true;
}

bool TFrm_INVM::fillPrintList(const QString& planName, const ListQuery& list)
{
    printListPlan_.clear();
    if (list.sql.isEmpty()) {
        Messages::error(QStringLiteral("计划名称[%1]不能用作表名").arg(planName));
        return false;
    }
    try {
        listQuery()->setPagedQuery(SharedConnection, list.paged);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    setDisplayWidths(sDBGridE);
    printListPlan_ = planName;
    return true;
}

void TFrm_INVM::fillOtherPrintGrid(const QString& sql, const QVariantList& params)
{
    printListPlan_.clear();
    fillList(sDBGridE, sql, params);
}

bool TFrm_INVM::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == sEdit_G1 || watched == sEdit_G2) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == sEdit_G1)
                sEdit_G1KeyPress();
            else
                sEdit_G2KeyPress();
            return true;
        }
    }
    return quorvel::ModuleWindow::eventFilter(watched, event);
}

void TFrm_INVM::resizeEvent(QResizeEvent* event)
{
    quorvel::ModuleWindow::resizeEvent(event);
    if (CurrentPanel && CurrentPanel != loginPanel && CurrentPanel != aboutPanel)
        fillClientArea(CurrentPanel);
}

void TFrm_INVM::wireTakenBoxes()
{
    // A box's value is taken by a choice from its list, or by Enter (the box itself turns a known typed
    // name into a choice when Enter leaves its text differing from the chosen entry). Enter on the chosen
    // entry again repeats it; Enter on an unknown plan reports it; an unknown layout changes nothing.
    auto take = [this](QComboBox* box, void (TFrm_INVM::*handler)(), bool unknownToo) {
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box, &QComboBox::activated, this, handler);
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box, handler, unknownToo]() {
            const int index = box->findText(box->currentText());
            if (index == box->currentIndex() || (index < 0 && unknownToo))
                (this->*handler)();
        });
    };
    take(sCmbBoxE1, &TFrm_INVM::sCmbBoxE1Change, true);
    take(sCmbBoxEA, &TFrm_INVM::sCmbBoxEAChange, false);
}

bool TFrm_INVM::takePlan()
{
    if (plan().isEmpty() || plan() == takenPlan_)
        return true;
    sCmbBoxE1Change();
    return !printListPlan_.isEmpty();
}
