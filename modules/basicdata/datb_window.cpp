/*
 * Builds and drives the basic-data window: the constructor makes the twelve function buttons, has
 * the build functions lay out the panels and dialogs, and wires the clicks. One shared list model,
 * DataSource1, feeds whichever grid is showing. showList binds a grid to it, and closeOnChange,
 * removeOnYes, showAdded and restoreRow read it again after a change and put the clerk back on a
 * row. CurrentPanel and CurrentSubPanel hold the one main panel and the one dialog open at a time.
 * openMainPanel checks the login and the admin right before anything else.
 */
#include "datb_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "form_kit.h"
#include "grid_delegate.h"
#include "list_model.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::datb;

namespace {

const char* const kTip = "提示";

}  // namespace

TFRM_DATB::TFRM_DATB(QWidget* parent)
    : quorvel::ModuleWindow(FrameLayout::of(QStringLiteral("TFRM_DATB"), QStringLiteral("Quorvel---基础数据管理"))
                                .frameButtons(4, 5, 8, 1, 2)
                                .queries(QStringLiteral("MainQuery"), QString()),
                            parent)
{
    // One model serves all grids, so a grid shows only the list last opened; current() and the
    // Kept handlers test grid->model() against it for that reason.
    DataSource1 = new ListModel(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The list read again after a typed cell leaves the clerk on the cell chosen, its row found again by its
    // id where the new key moved rows: the stored row when a key commits, the cell clicked when a click does.
    struct Kept {
        QPointer<QTableView> grid;
        QVariant id;
        int column = -1;
    };
    // Both lambdas below hold a copy of this pointer, so the record lives as long as the
    // connections do.
    auto kept = std::make_shared<Kept>();
    // Runs before the list is read again. It is cleared first so a grid kept from an earlier read
    // is never reused. A grid not built yet is null and skipped, and only a visible grid bound to
    // this model with a current cell is kept.
    connect(DataSource1, &ListModel::readingAgain, this, [this, kept] {
        *kept = {};
        for (QTableView* grid : {sDBGridD, sDBGridE, sDBGridF, sDBGridG, sDBGridH, sDBGridI})
            if (grid && grid->model() == DataSource1 && grid->isVisibleTo(this) && grid->currentIndex().isValid())
                *kept = {grid, DataSource1->rowId(grid->currentIndex().row()), grid->currentIndex().column()};
    });
    connect(DataSource1, &ListModel::readAgain, this, [this, kept](bool reordered) {
        // Without a new key the rows keep their order, and the grid its current row.
        if (!reordered || !kept->grid || kept->grid->model() != DataSource1 || !kept->id.isValid()) return;
        // Example: a new key typed in row 3 sorts that record to row 7; its id is found at row 7,
        // and the cell in row 7 and the kept column becomes current.
        const QModelIndex current = kept->grid->currentIndex();
        // When the grid already stands on the same id and column, the current index is left alone
        // and not set again.
        if (current.isValid() && current.column() == kept->column && DataSource1->rowId(current.row()) == kept->id) return;
        // A row below zero, meaning the id was not found in the new list, is not used, and the
        // grid stays where the model put it.
        const int row = DataSource1->findRow(kept->id);
        const QModelIndex cell = DataSource1->index(row, kept->column);
        if (row >= 0 && kept->grid->currentIndex() != cell) kept->grid->setCurrentIndex(cell);
    });

    bsSkinButton3 = addFunctionButton(QStringLiteral("bsSkinButton3"), QStringLiteral("用户信息"));
    bsSkinButton6 = addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("材料信息"));
    bsSkinButton7 = addFunctionButton(QStringLiteral("bsSkinButton7"), QStringLiteral("员工信息"));
    bsSkinButton9 = addFunctionButton(QStringLiteral("bsSkinButton9"), QStringLiteral("容量水费"));
    bsSkinButton10 = addFunctionButton(QStringLiteral("bsSkinButton10"), QStringLiteral("用水性质"));
    bsSkinButton11 = addFunctionButton(QStringLiteral("bsSkinButton11"), QStringLiteral("水表管理"));
    bsSkinButton17 = addFunctionButton(QStringLiteral("bsSkinButton17"), QStringLiteral("水表型号"));
    bsSkinButton12 = addFunctionButton(QStringLiteral("bsSkinButton12"), QStringLiteral("总表管理"));
    bsSkinButton13 = addFunctionButton(QStringLiteral("bsSkinButton13"), QStringLiteral("修改收费"));
    bsSkinButton14 = addFunctionButton(QStringLiteral("bsSkinButton14"), QStringLiteral("滞纳设置"));
    bsSkinButton15 = addFunctionButton(QStringLiteral("bsSkinButton15"), QStringLiteral("开户设置"));
    bsSkinButton16 = addFunctionButton(QStringLiteral("bsSkinButton16"), QStringLiteral("起收设置"));

    buildEmployees();
    buildUseTypes();
    buildCapacityFees();
    buildMeterModels();
    buildMeters();
    buildCustomers();
    buildMaterials();
    buildMasterMeters();
    buildChargeModes();
    buildFeeSettings();

    connect(bsSkinButton7, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton7Click);
    connect(bsSkinButton10, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton10Click);
    connect(bsSkinButton9, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton9Click);
    connect(bsSkinButton17, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton17Click);
    connect(bsSkinButton11, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton11Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton3Click);
    connect(bsSkinButton6, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton6Click);
    connect(bsSkinButton12, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton12Click);
    connect(bsSkinButton13, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton13Click);
    connect(bsSkinButton14, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton14Click);
    connect(bsSkinButton15, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton15Click);
    connect(bsSkinButton16, &QPushButton::clicked, this, &TFRM_DATB::bsSkinButton16Click);
}

bool TFRM_DATB::numericKeyAllowed(const QString& typed)
{
    // Example: a key with text "7" passes and one with "a" is swallowed; a text of two characters
    // is swallowed too.
    if (typed.size() != 1) return typed.isEmpty();  // keys without a character (arrows, Delete) pass
    const char16_t c = typed.at(0).unicode();
    return c == 8 || c == 0x2E || (c >= 0x30 && c <= 0x3B);
}

void TFRM_DATB::installNumericFilter(QLineEdit* box)
{
    // The window filters the box's events, and eventFilter tests key presses only on the boxes
    // listed here.
    numericBoxes_ << box;
    box->installEventFilter(this);
}

bool TFRM_DATB::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only key presses on a listed box are tested; other events and objects go straight to the
        // base filter.
        for (QLineEdit* box : numericBoxes_) {
            if (watched != box) continue;
            auto* key = static_cast<QKeyEvent*>(event);
            // Tab moves the focus before the box sees a character; it is no key of the box's own.
            if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) break;
            // Returning true swallows the key, so the box never sees it.
            if (!numericKeyAllowed(key->text())) return true;
        }
    }
    return ModuleWindow::eventFilter(watched, event);
}

bool TFRM_DATB::mayRunFunction()
{
    // The login is checked before the right, so a clerk who is not logged in sees only the login
    // message.
    if (!isConnected()) {
        Messages::info(QString::fromUtf8(kTip), QStringLiteral("你还没有登陆，请先登陆！"));
        return false;
    }
    if (!hasRight(Right::SystemAdmin)) {
        Messages::info(QString::fromUtf8(kTip), QStringLiteral("你不是系统管理员,没有操作权限！"));
        return false;
    }
    return true;
}

bool TFRM_DATB::connected()
{
    if (isConnected()) return true;
    Messages::info(QString::fromUtf8(kTip), QStringLiteral("你还没有登陆，请先登陆！"));
    return false;
}

bool TFRM_DATB::openMainPanel(const PanelOpening& opening)
{
    if (!mayRunFunction()) return false;
    // The previous panel is hidden before the steps below, so a failed step leaves no main panel
    // showing.
    if (CurrentPanel) CurrentPanel->hide();
    // prepare may throw; a false from readOrShow stops the opening.
    if (opening.prepare && !form::readOrShow(opening.prepare)) return false;
    if (!opening.logText.isEmpty()) {
        // The log row is written as a step on the shared connection; if that step fails, the panel
        // is not opened.
        if (!SharedConnection->runStepOrReport(
                [&](Step& step) { writeOperationLog(step, OperatorName, opening.logText); }))
            return false;
    }
    // A panel without a grid skips the list read.
    if (opening.grid && !showList(opening.grid, opening.list, opening.width)) return false;
    CurrentPanel = opening.panel;
    setStatusText(2, opening.status);
    fillClientArea(opening.panel);
    opening.panel->setTitle(opening.caption);
    opening.panel->show();
    opening.panel->raise();
    return true;
}

bool TFRM_DATB::showList(QTableView* grid, const ListQuery& list, int width)
{
    // The query is read into the shared model first; if the read fails, the grid keeps its old
    // model.
    if (!form::readOrShow([&] { DataSource1->open(SharedConnection, list); })) return false;
    // The model is set only when the grid shows another one, because setting it again would reset
    // the view's selection and current cell.
    if (grid->model() != DataSource1) grid->setModel(DataSource1);
    const int id = DataSource1->idColumn();
    // width counts average characters: 10 characters at 7 pixels each, plus the 8-pixel margin,
    // give 78 pixels, the same for every column.
    const int pixels = width * grid->fontMetrics().averageCharWidth() + 8;
    for (int c = 0; c < DataSource1->columnCount(); ++c) {
        grid->setColumnHidden(c, c == id);  // the surrogate key is never shown
        grid->setColumnWidth(c, pixels);
    }
    grid->setProperty("displayWidth", width);
    // The first row becomes current at a visible column: column 1 when the id is column 0,
    // otherwise column 0.
    if (DataSource1->rowCount() > 0) grid->setCurrentIndex(DataSource1->index(0, id == 0 ? 1 : 0));
    return true;
}

void TFRM_DATB::openDialog(QGroupBox* dialog, const QString& caption)
{
    // Text box limits are set again each time a dialog opens; without a connection nothing is
    // limited.
    limitTextBoxes();
    if (CurrentSubPanel) CurrentSubPanel->hide();
    CurrentSubPanel = dialog;
    dialog->setTitle(caption);
    // The dialog is centred on the current panel's size: an 800 by 600 panel and a 360 by 120
    // dialog move it to 220, 240.
    if (CurrentPanel)
        dialog->move(CurrentPanel->width() / 2 - dialog->width() / 2, CurrentPanel->height() / 2 - dialog->height() / 2);
    dialog->show();
    dialog->raise();
}

void TFRM_DATB::openDialog(QGroupBox* dialog, const QString& caption, QPushButton* confirm,
                            const QString& confirmCaption, std::initializer_list<QLineEdit*> cleared)
{
    openDialog(dialog, caption);
    confirm->setText(confirmCaption);
    // Only the boxes listed are emptied; the others keep whatever they showed last.
    for (QLineEdit* box : cleared) box->clear();
}

void TFRM_DATB::limitTextBoxes()
{
    if (!isConnected()) return;
    // An uneditable combo box has no line edit, so its row gets a null box and is skipped, just
    // like a control that has not been built.
    const auto comboBox = [](QComboBox* c) { return c ? c->lineEdit() : nullptr; };
    const struct {
        QLineEdit* box;
        const char* table;
        const char* column;
    } boxes[] = {
        {sEditEA1, "A_职工信息", "职工工号"},   {sEditEA2, "A_职工信息", "职工姓名"},
        {sEditEA3, "A_职工信息", "联系电话"},   {sEditEA5, "A_职工信息", "家庭住址"},   {sEditGA1, "B_用水性质", "用水性质"},
        {sEditGB2, "B_用水性质", "用水性质"},   {comboBox(sCmbBoxFA1), "I_容量水费", "用水性质"},
        {comboBox(sCmbBoxFA2), "I_容量水费", "水表型号"}, {sEdit_JA, "E_水表型号", "水表型号"},
        {sEditHA1, "E_水表信息", "水表编号"},   {comboBox(sCmbBoxHA1), "E_水表信息", "规格型号"},
        {comboBox(sCmbBoxHA2), "E_水表信息", "检修人员"}, {sEditHA4, "E_水表信息", "初始日期"},
        {sEditHA5, "E_水表信息", "最近校验"},   {sEditHA7, "E_水表信息", "生产厂家"},
        {sEditCB2, "H_用户信息", "户主姓名"},   {sEditCB3, "H_用户信息", "联系人"},
        {sEditCB4, "H_用户信息", "联系电话"},   {comboBox(sCmbBoxCB1), "G_抄表信息", "用户性质"},
        {comboBox(sCmbBoxCB2), "G_抄表信息", "用水性质"}, {sEditCB6, "G_抄表信息", "所属账本"},
        {sEditCB7, "H_用户信息", "家庭住址"},   {sEditDA1, "C_材料设置", "材料"},
        {sEditDA2, "C_材料设置", "规格"},       {sEditDB1, "C_材料设置", "材料"},
        {sEditDB2, "C_材料设置", "规格"},       {comboBox(sCmbBoxIA1), "D_总表信息", "水表编号"},
        {sEditIA1, "D_总表信息", "总表名称"},   {sEditIA2, "D_总表信息", "总表别名"},
        {comboBox(sCmbBoxIA2), "D_总表信息", "管理人员"}, {sEditIA4, "D_总表信息", "总表位置"},
        {comboBox(sCmbBox_KB1), "G_抄表信息", "收费方式"},
    };
    for (const auto& b : boxes)
        if (b.box)
            fields::limitToColumn(b.box, *SharedConnection, QString::fromUtf8(b.table), QString::fromUtf8(b.column));
}

void TFRM_DATB::closeSubPanel()
{
    if (CurrentSubPanel) CurrentSubPanel->hide();
}

void TFRM_DATB::report(const Result& result)
{
    // An error wins over a notice; a result with neither shows nothing.
    if (!result.error.isEmpty())
        Messages::error(result.error);
    else if (!result.notice.empty())
        Messages::show(result.notice.caption, result.notice.text, result.notice.icon);
}

int TFRM_DATB::currentRow(QTableView* grid) const
{
    const QModelIndex index = grid->currentIndex();
    // Row 0 is also returned when the grid has no current cell, including on an empty list.
    return index.isValid() ? index.row() : 0;
}

QString TFRM_DATB::current(QTableView* grid, const QString& column) const
{
    // A grid bound to another model, or to none, gives an empty string instead of text from the
    // shared model's unrelated list.
    if (grid->model() != DataSource1) return {};
    return DataSource1->text(currentRow(grid), column);
}

QGroupBox* TFRM_DATB::mainPanel(const QString& name, const QString& caption)
{
    auto* panel = new QGroupBox(caption, clientArea());
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    auto* tools = new QHBoxLayout;
    // The tool button builder and listGrid find the tool bar by this name, the panel name plus
    // "Tools".
    tools->setObjectName(name + QStringLiteral("Tools"));
    layout->addLayout(tools);
    // The panel stays hidden until openMainPanel shows it.
    panel->hide();
    return panel;
}

QTableView* TFRM_DATB::listGrid(QGroupBox* panel, const QString& name, bool editable)
{
    auto* grid = new QTableView(panel);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is left to the panels that open a dialog with it; typing or F2 edits a cell.
    grid->setEditTriggers(editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                         QAbstractItemView::SelectedClicked
                                   : QAbstractItemView::NoEditTriggers);
    // The delegate's parent is the grid, which owns it.
    if (editable) new GridDelegate(grid);
    // Stretch factor 1 gives the grid all the spare height under the tool bar.
    static_cast<QVBoxLayout*>(panel->layout())->addWidget(grid, 1);
    auto* tools = panel->findChild<QHBoxLayout*>(panel->objectName() + QStringLiteral("Tools"));
    // The stretch goes after the buttons already added and pushes them left; a button added after
    // this call would sit right of the stretch.
    if (tools) tools->addStretch(1);
    return grid;
}

QGroupBox* TFRM_DATB::dialogPanel(QGroupBox* owner, const QString& name)
{
    auto* dialog = new QGroupBox(owner);
    dialog->setObjectName(name);
    // The filled background lets the dialog cover the grid beneath it.
    dialog->setAutoFillBackground(true);
    dialog->hide();
    return dialog;
}

QTableView* TFRM_DATB::listPanel(QGroupBox** panel, const char* name, const char* caption, const char* gridName,
                                 bool editable, std::initializer_list<ButtonRow> tools)
{
    *panel = mainPanel(QString::fromLatin1(name), QString::fromUtf8(caption));
    // Buttons are made and connected in table order, before listGrid adds the tool bar's stretch.
    for (const ButtonRow& t : tools) {
        *t.button = form::tool(*panel, QString::fromLatin1(t.name), QString::fromUtf8(t.caption));
        connect(*t.button, &QPushButton::clicked, this, t.click);
    }
    return listGrid(*panel, QString::fromLatin1(gridName), editable);
}

QComboBox* TFRM_DATB::dialogCombo(QGroupBox* dialog, const char* name, bool editable)
{
    QComboBox* box = form::combo(dialog, QString::fromLatin1(name), editable, 0);
    box->setMinimumWidth(160);
    return box;
}

form::Form TFRM_DATB::dialogForm(QGroupBox** panel, QGroupBox* owner, const char* name,
                                 std::initializer_list<BoxRow> boxes)
{
    QGroupBox* dialog = *panel = dialogPanel(owner, QString::fromLatin1(name));
    form::Form form(dialog);
    for (const BoxRow& b : boxes) {
        QWidget* control = nullptr;
        // A row holds either a line edit or an editable combo box; the new control is stored
        // through the row's member pointer and then placed in the form.
        if (QLineEdit** const* edit = std::get_if<QLineEdit**>(&b.box))
            control = **edit = form::edit(dialog, QString::fromLatin1(b.name));
        else
            control = *std::get<QComboBox**>(b.box) = dialogCombo(dialog, b.name, true);
        // A null unit gives no unit label in the third column.
        form.row(QString::fromUtf8(b.caption), control, b.unit ? QString::fromUtf8(b.unit) : QString());
    }
    return form;
}

void TFRM_DATB::dialogButtons(form::Form& form, QGroupBox* dialog, const ButtonRow& confirm, QPushButton** closeButton,
                              const char* closeName, Handler close)
{
    *confirm.button = form::button(dialog, QString::fromLatin1(confirm.name), QString::fromUtf8(confirm.caption));
    *closeButton = form::button(dialog, QString::fromLatin1(closeName), QStringLiteral("关闭"));
    // Confirm and close are put right-aligned on the next row and the dialog is sized, so all box
    // rows must be added before this call.
    form.buttons(*confirm.button, *closeButton);
    connect(*confirm.button, &QPushButton::clicked, this, confirm.click);
    connect(*closeButton, &QPushButton::clicked, this, close);
}

void TFRM_DATB::searchRows(form::Form& form, QGroupBox* dialog, const SearchBoxes& boxes,
                            const std::array<const char*, 4>& names)
{
    *boxes.range = dialogCombo(dialog, names[0], false);
    *boxes.text = form::edit(dialog, QString::fromLatin1(names[1]));
    // The range box is built uneditable, so only its listed ranges can be chosen.
    form.row(QStringLiteral("查找范围"), *boxes.range);
    form.row(QStringLiteral("查找内容"), *boxes.text);
    auto* modes = new QHBoxLayout;
    std::tie(*boxes.exact, *boxes.fuzzy) =
        form::searchModes(dialog, QString::fromLatin1(names[2]), QString::fromLatin1(names[3]));
    // The exact and fuzzy choices share one row that spans all three columns.
    modes->addWidget(*boxes.exact);
    modes->addWidget(*boxes.fuzzy);
    form.wide(modes);
}

void TFRM_DATB::closeOnChange(const Result& result, QTableView* grid, const ListQuery& list, int row)
{
    // A change that did not commit is reported, and the dialog stays open.
    if (!result.done) return report(result);
    // The list the grid shows comes back at the clerk's row, read from that row's page.
    if (grid->model() == DataSource1 && DataSource1->showsPaged(list))
        form::readOrShow([&] { row = DataSource1->reopen(row); });
    else
        showList(grid, list);
    // row is the clerk's row, or the row reopen returned after a paged read; restoreRow clamps it
    // to the list.
    restoreRow(grid, row);
    // The dialog closes only after the list has been shown again.
    closeSubPanel();
}

void TFRM_DATB::removeOnYes(const QString& caption, const QString& question, const std::function<Result()>& remove,
                             QTableView* grid, const ListQuery& list)
{
    // Answering no leaves the list and the data as they are.
    if (!Messages::ask(caption, question)) return;
    const Result r = remove();
    if (!r.done) return report(r);
    // showList makes the first row current; the removed row's position is not restored.
    showList(grid, list);
}

bool TFRM_DATB::showAdded(const Result& result, QTableView* grid, const ListQuery& list)
{
    // A duplicate reads the list again even when the add is refused, so the clerk sees the row
    // that already exists.
    if (result.duplicate) showList(grid, list);
    if (!result.done) {
        report(result);
        return false;
    }
    showList(grid, list);
    return true;
}

void TFRM_DATB::restoreRow(QTableView* grid, int row)
{
    auto* model = grid->model();
    // A row past the pages read so far is read first.
    if (auto* paged = qobject_cast<PagedListModel*>(model)) paged->fetchUpTo(row + 1);
    if (!model || model->rowCount() == 0) return;
    // A row past the end is clamped to the last one: row 12 of a 10-row list becomes row 9.
    row = std::min(row, model->rowCount() - 1);
    // The current cell goes to the first visible column, because the id column may be hidden; with
    // every column hidden nothing is set.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) return grid->setCurrentIndex(model->index(row, c));
}
