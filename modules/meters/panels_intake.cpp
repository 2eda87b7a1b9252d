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
#include "grid_delegate.h"
#include "mtrm_window.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::mtrm;

// Builds the stock panel and its add dialog. The panel has a toolbar of four buttons above a grid
// that selects one whole row at a time, and each button is wired to its click handler. The add
// dialog is then built inside the panel: rows 0 to 6 come from meterRows, rows 7 and 8 hold the
// start number and the count, and row 9 holds the buttons.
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
    // The delegate is created with the grid as its Qt parent, so the grid owns and deletes it and
    // no pointer to it is kept.
    new GridDelegate(sDBGrid_C);
    column->addWidget(sDBGrid_C);
    connect(sBut_C1, &QPushButton::clicked, this, [this] { sBut_C1Click(); });
    connect(sBut_C2, &QPushButton::clicked, this, [this] { sBut_C2Click(); });
    connect(sBut_C3, &QPushButton::clicked, this, [this] { sBut_C3Click(); });
    connect(sBut_C4, &QPushButton::clicked, this, [this] { sBut_C4Click(); });

    // The add dialog is a child of the stock panel, so it can only be visible while sPanFrmC is
    // shown.
    sPanFrm_CA = form::dialogPanel(sPanFrmC, QStringLiteral("sPanFrm_CA"));
    auto* grid = new QGridLayout(sPanFrm_CA);
    // The std::tie order must match the tuple order of meterRows: number, model, reading, digits,
    // initial date, calibration, maker.
    std::tie(sEdit_CA1, sCmbBox_CA1, sEdit_CA2, sEdit_CA3, sEdit_CA4, sEdit_CA5, sEdit_CA6) =
        meterRows(grid, QStringLiteral("CA"), QStringLiteral("编号前缀："), QStringLiteral("示数位数："));
    sEdit_CA7 = form::labelledEdit(grid, 7, QStringLiteral("开始表号"), QStringLiteral("sEdit_CA7"));
    sEdit_CA8 = form::labelledEdit(grid, 8, QStringLiteral("添加表数"), QStringLiteral("sEdit_CA8"));
    // The latest-calibration box is read-only here, and the count box is centred.
    sEdit_CA5->setReadOnly(true);
    sEdit_CA8->setAlignment(Qt::AlignCenter);
    // Only the digits, calibration, start number and count boxes go through useKeyFilter; the
    // number, reading, initial date and maker boxes do not.
    for (QLineEdit* box : {sEdit_CA3, sEdit_CA5, sEdit_CA7, sEdit_CA8})
        useKeyFilter(box);
    // dialogButtons returns {confirm, close}, so sBut_CA2 becomes the Add button and sBut_CA1
    // becomes Close.
    std::tie(sBut_CA2, sBut_CA1) = dialogButtons(grid, 9, QStringLiteral("sBut_CA2"), QStringLiteral("添加"),
                                                 QStringLiteral("sBut_CA1"), &TFrm_MTRM::sBut_CA2Click,
                                                 &TFrm_MTRM::sBut_CA1Click);
}

// Lays out the seven meter rows shared by the add and edit dialogs and returns their widgets in
// row order. The edits are named "sEdit_" plus the dialog tag plus an index that skips the combo
// row. For "CA", row 0 is sEdit_CA1, row 1 is the combo sCmbBox_CA1, row 2 is sEdit_CA2, and so on
// to row 6, which is sEdit_CA6.
std::tuple<QLineEdit*, QComboBox*, QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*, QLineEdit*>
TFrm_MTRM::meterRows(QGridLayout* grid, const QString& dialog, const QString& numberCaption, const QString& digitsCaption)
{
    const QString edit = QStringLiteral("sEdit_") + dialog;
    auto box = [&](int row, const QString& caption, int index) {
        return form::labelledEdit(grid, row, caption, edit + QString::number(index));
    };
    QLineEdit* number = box(0, numberCaption, 1);
    QComboBox* model =
        form::labelledCombo(grid, 1, QStringLiteral("规格型号："), QStringLiteral("sCmbBox_") + dialog + QStringLiteral("1"), true);
    QLineEdit* reading = box(2, QStringLiteral("初始示数："), 2);
    QLineEdit* digits = box(3, digitsCaption, 3);
    QLineEdit* initialDate = box(4, QStringLiteral("初始日期："), 4);
    QLineEdit* calibration = box(5, QStringLiteral("最近校验："), 5);
    // The maker row is created inside the braced return list, which is evaluated left to right, so
    // it is still added last, on row 6.
    return {number, model, reading, digits, initialDate, calibration, box(6, QStringLiteral("生产厂家："), 6)};
}

// Adds a confirm button and a Close button on one grid row and binds each to a member function of
// this window. Both buttons are parented to the grid's parent widget, so the grid must already be
// installed on its dialog before this is called.
std::pair<QPushButton*, QPushButton*> TFrm_MTRM::dialogButtons(QGridLayout* grid, int row, const QString& confirmName,
                                                              const QString& confirmCaption, const QString& closeName,
                                                              void (TFrm_MTRM::*onConfirm)(),
                                                              void (TFrm_MTRM::*onClose)())
{
    QWidget* dialog = grid->parentWidget();
    auto* confirm = form::button(dialog, confirmName, confirmCaption, true);
    auto* close = form::button(dialog, closeName, QStringLiteral("关闭"), true);
    grid->addWidget(confirm, row, 0);
    grid->addWidget(close, row, 1);
    connect(confirm, &QPushButton::clicked, this, [this, onConfirm] { (this->*onConfirm)(); });
    connect(close, &QPushButton::clicked, this, [this, onClose] { (this->*onClose)(); });
    return {confirm, close};
}

// Opens the intake module. It checks the admin right, hides the current panel, loads the model
// list into both the add and edit combos, caps the text lengths, logs the entry, loads the stock
// list and then shows the panel. A failed read or log returns early, with the earlier panel
// already hidden.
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
        // The blocker keeps the combo's change signals quiet while it is cleared and refilled; it
        // is released at the end of each pass.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(models);
    }
    // Each text box takes no more than its column holds.
    const QString table = QStringLiteral("E_水表信息");
    // lineEdit() returns a box only for an editable combo, so both model combos must be editable
    // for these limits to apply.
    for (const auto& [box, column] : {std::pair{sEdit_CA1, "水表编号"}, std::pair{sCmbBox_CA1->lineEdit(), "规格型号"},
                                      std::pair{sEdit_CA6, "生产厂家"}, std::pair{sCmbBox_CC1->lineEdit(), "规格型号"},
                                      std::pair{sEdit_CC6, "生产厂家"}})
        fields::limitToColumn(box, *SharedConnection, table, QString::fromUtf8(column));
    if (!report(logOperation(*SharedConnection, OperatorName, QStringLiteral("进入水表管理->新表入库系统")), nullptr))
        return;
    openStockList();
    // CurrentPanel is recorded so that sBut_D5Click and the next module can hide this panel.
    CurrentPanel = sPanFrmC;
    fillClientArea(sPanFrmC);
    sPanFrmC->setTitle(QStringLiteral("添加新表"));
    setStatusText(2, QStringLiteral("工作模块:新表入库"));
    sPanFrmC->show();
}

// Resets the add dialog for a new batch and opens it. The count box (sEdit_CA8) is not cleared, so
// it keeps the last value entered.
void TFrm_MTRM::sBut_C1Click()
{
    for (QLineEdit* box : {sEdit_CA1, sEdit_CA2, sEdit_CA3, sEdit_CA4, sEdit_CA5, sEdit_CA6, sEdit_CA7})
        box->clear();
    sCmbBox_CA1->setEditText(QString());
    sBut_CA2->setText(QStringLiteral("添加"));
    sMCalendar_CA->setSelectedDate(QDate::currentDate());
    openSubPanel(sPanFrm_CA, QStringLiteral("添加水表"));
    sEdit_CA1->setFocus(Qt::OtherFocusReason);
}

void TFrm_MTRM::sBut_CA1Click() { closeSubPanel(); }

// Collects every field, trimmed, together with the operator and today's date, and hands validation
// and the insert to intakeMeters. On a refusal, the message is shown over the dialog and the
// dialog stays open with its input so the clerk can correct it. On success, the grid is reloaded
// and the dialog closes.
void TFrm_MTRM::sBut_CA2Click()
{
    const IntakeInput in{trimBlanks(sEdit_CA1->text()), trimBlanks(sCmbBox_CA1->currentText()),
                         trimBlanks(sEdit_CA2->text()), trimBlanks(sEdit_CA3->text()),
                         trimBlanks(sEdit_CA4->text()), trimBlanks(sEdit_CA5->text()),
                         trimBlanks(sEdit_CA6->text()), trimBlanks(sEdit_CA7->text()),
                         trimBlanks(sEdit_CA8->text()), OperatorName,
                         today()};
    if (!report(intakeMeters(*SharedConnection, in), sPanFrm_CA))
        return;
    openStockList();
    closeSubPanel();
}
