/*
 * Builds a master-meter window: the constructor creates the shared list model MainQuery and then
 * five business panels, each a row of step buttons over a grid bound to MainQuery, with hidden
 * group-box dialogs for the steps. openBusiness picks the business's panel and grid into
 * currentMain_ and currentGrid_, logs the operation and lists its first table. A step goes through
 * beginStep, which records the dialog in CurrentSubPanel, then fills lists and combos, then
 * showStep. A submit ends in finishStep, which shows the outcome and, when it is done, lists again
 * and closes the dialog. Controls are found by object name throughout, so the names the build
 * helpers give are what the handlers rely on.
 */
#include "inrb_window.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "form_kit.h"
#include "grid_delegate.h"
#include "inrb_list_model.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "sewage.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {

// Caption of every information box this file shows.
const QString kHint = QStringLiteral("提示");

}  // namespace

// The frame is named TFrm_INRB and declares a query named MainQuery.
TFrm_INRB::TFrm_INRB(QWidget* parent)
    : quorvel::ModuleWindow(FrameLayout::of(QStringLiteral("TFrm_INRB"), QStringLiteral("Quorvel-----内部业务管理"))
                                .queries(QStringLiteral("MainQuery"), QString())
                                .skinBesideProgram(),
                            parent)
{
    // The model must exist before the build calls, because buildMainPanel binds each grid to
    // MainQuery and would otherwise bind a null model.
    MainQuery = new InrbListModel(this);
    MainQuery->setObjectName(QStringLiteral("MainQuery"));
    buildInstallation();
    buildSewage();
    buildClosing();
    buildSplit();
    buildFault();
}

TFrm_INRB::~TFrm_INRB() = default;

void TFrm_INRB::beforeEmployeeRead()
{
    // The prefix is later passed to voucherNumber when an application dialog proposes its voucher
    // number.
    OrderPrefix = QStringLiteral("KE");
    // limitBoxes dereferences SharedConnection, so both registering the model and limiting the
    // boxes wait for a connection.
    if (SharedConnection) {
        SharedConnection->registerModel(MainQuery);
        limitBoxes();
    }
}

void TFrm_INRB::limitBoxes()
{
    // One box, by object name, and the table column whose size limits its text.
    struct Limit {
        const char* box;
        const char* table;
        const char* column;
    };
    // The search value is one of D_总表信息's three keys, all of one size.
    const Limit limits[] = {{"sEditCA3", "Q_总表申请", "总表名称"}, {"sEditCA4", "Q_总表申请", "总表别名"},
                            {"sEditCA5", "Q_总表申请", "安装地址"}, {"sEditCB1", "Q_总表申请", "水损定额"},
                            {"sEditDA1", "D_总表信息", "总表名称"}, {"sEditEA1", "D_总表信息", "总表名称"},
                            {"sEditGA1", "D_总表信息", "总表名称"}, {"sEditCA1", "Q_总表申请", "申请时间"}};
    // Boxes are looked up by object name, so this relies on the dialogs having been built already.
    for (const Limit& l : limits)
        fields::limitToColumn(control<QLineEdit>(QString::fromUtf8(l.box)), *SharedConnection, QString::fromUtf8(l.table),
                              QString::fromUtf8(l.column));
    // The application boxes of the businesses that start from a found master meter.
    const std::pair<QString, QString> applications[] = {{QStringLiteral("D"), QStringLiteral("R_D总表排污")},
                                                        {QStringLiteral("E"), QStringLiteral("R_B总表销户")},
                                                        {QStringLiteral("G"), QStringLiteral("R_C总表故障")}};
    // Same order as the application dialog's boxes B1 to B4 and as the labels in
    // buildApplicationDialog.
    const QString columns[] = {QStringLiteral("传票编号"), QStringLiteral("申请日期"), QStringLiteral("总表名称"),
                               QStringLiteral("总表别名")};
    // For example, code "D" with i = 0 limits sEditDB1 to the column 传票编号 of R_D总表排污.
    for (const auto& [code, table] : applications)
        for (int i = 0; i < 4; ++i)
            fields::limitToColumn(control<QLineEdit>(QStringLiteral("sEdit%1B%2").arg(code).arg(i + 1)), *SharedConnection,
                                  table, columns[i]);
}

// findChild searches recursively and returns nullptr when no child carries the name.
QGroupBox* TFrm_INRB::panel(const QString& name) const { return findChild<QGroupBox*>(name); }
QTableView* TFrm_INRB::grid(const QString& name) const { return findChild<QTableView*>(name); }

// ---- building ----

QGroupBox* TFrm_INRB::buildMainPanel(const QString& code, std::initializer_list<StepButton> steps, bool editable,
                                     void (TFrm_INRB::*doubleClick)())
{
    // The panel is named sPanFrm<code>, so panel(), openBusiness and setGridEditable can find it
    // by name.
    QGroupBox* box = form::mainPanel(clientArea(), QStringLiteral("sPanFrm") + code);
    auto* column = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout;
    int n = 0;
    for (const StepButton& step : steps) {
        ++n;
        // A step without its own name is numbered by its position, so code "C" with an unnamed
        // third step gives sButC3.
        const QString name = step.name ? QString::fromLatin1(step.name) : QStringLiteral("sBut%1%2").arg(code).arg(n);
        QPushButton* b = form::button(box, name, QString::fromUtf8(step.caption), true);
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, step.click);
    }
    bar->addStretch();
    column->addLayout(bar);
    const QString gridName = QStringLiteral("sDBGrid") + code;
    // Every business grid shows the one shared MainQuery, so listing for one business replaces
    // what the others show.
    QTableView* view = form::grid(box, gridName, MainQuery);
    new GridDelegate(view);  // the grid may be made editable later
    column->addWidget(view);
    // setGridEditable finds the grid by name, so the view must already carry gridName.
    setGridEditable(gridName, editable);
    // The double-click handler is optional; businesses without one ignore double clicks on the
    // list.
    if (doubleClick)
        connect(view, &QTableView::doubleClicked, this, doubleClick);
    return box;
}

void TFrm_INRB::addBusinessButton(const QString& name, const QString& caption, void (TFrm_INRB::*click)())
{
    // addFunctionButton creates the button, and the connection then finds it again by the same
    // name.
    addFunctionButton(name, caption);
    connect(control<QPushButton>(name), &QPushButton::clicked, this, click);
}

QGroupBox* TFrm_INRB::buildDialog(QGroupBox* mainPanel, const QString& name, const QString& caption)
{
    // Each dialog is a child of its business's main panel, so showStep centres it inside that
    // panel.
    auto* d = new QGroupBox(caption, mainPanel);
    d->setObjectName(name);
    // Auto-fill paints the dialog's own background so the grid underneath does not show through.
    d->setAutoFillBackground(true);
    new QFormLayout(d);
    // Dialogs start hidden; only showStep makes one visible.
    d->hide();
    return d;
}

void TFrm_INRB::addRow(QGroupBox* dialog, const QString& label, QWidget* field)
{
    // The cast assumes the QFormLayout installed by buildDialog; a dialog with any other layout
    // cannot go through these helpers.
    static_cast<QFormLayout*>(dialog->layout())->addRow(label, field);
}

QLineEdit* TFrm_INRB::addEdit(QGroupBox* dialog, const QString& name, const QString& label)
{
    QLineEdit* e = form::edit(dialog, name);
    addRow(dialog, label, e);
    return e;
}

QLineEdit* TFrm_INRB::addDateBox(QGroupBox* dialog, const QString& name, const QString& label)
{
    QLineEdit* box = addEdit(dialog, name, label);
    // The mask's date separators are the system's: dates are stored as yyyy-MM-dd.
    box->setInputMask(QStringLiteral("0000-99-99; "));
    auto* calendar = new QCalendarWidget(box);
    calendar->setObjectName(name + QStringLiteral("Calendar"));
    calendar->setWindowFlags(Qt::Popup);
    // A drop-down arrow at the box's right end opens the calendar.
    QAction* drop = box->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, [box, calendar] {
        // Only text that strictDate accepts preselects the calendar; otherwise the calendar keeps
        // its previous selection.
        if (const auto shown = fields::strictDate(box->displayText()))
            calendar->setSelectedDate(*shown);
        // The calendar is a popup window, so it is placed in global coordinates just below the
        // box.
        calendar->move(box->mapToGlobal(QPoint(0, box->height())));
        calendar->show();
    });
    connect(calendar, &QCalendarWidget::clicked, this, [box, calendar](QDate date) {
        // Writing yyyy-MM-dd fits the mask, so a picked date fills every position.
        box->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
        calendar->hide();
    });
    return box;
}

QComboBox* TFrm_INRB::addCombo(QGroupBox* dialog, const QString& name, const QString& label)
{
    QComboBox* c = form::combo(dialog, name, false, 16);  // a drop-down list without typing
    addRow(dialog, label, c);
    return c;
}

QPlainTextEdit* TFrm_INRB::addMemo(QGroupBox* dialog, const QString& name, const QString& label)
{
    QPlainTextEdit* m = form::memo(dialog, name);
    // A fixed height of 80 pixels keeps the memo from stretching the dialog's form layout.
    m->setFixedHeight(80);
    addRow(dialog, label, m);
    return m;
}

void TFrm_INRB::addButtons(QGroupBox* dialog, const QString& submitName, const QString& submitCaption,
                           const QString& closeName, void (TFrm_INRB::*submit)())
{
    auto* row = new QHBoxLayout;
    QPushButton* ok = form::button(dialog, submitName, submitCaption, true);
    QPushButton* close = form::button(dialog, closeName, QStringLiteral("关闭"), true);
    row->addWidget(ok);
    row->addWidget(close);
    // The buttons form the last row of the dialog's form layout.
    static_cast<QFormLayout*>(dialog->layout())->addRow(row);
    connect(ok, &QPushButton::clicked, this, submit);
    // closeSubPanel hides whatever CurrentSubPanel names at click time, not necessarily this
    // dialog.
    connect(close, &QPushButton::clicked, this, &TFrm_INRB::closeSubPanel);
}

void TFrm_INRB::addVoucherCombo(QGroupBox* dialog, const QString& step, void (TFrm_INRB::*change)())
{
    // For step "DC" this makes sCmbBoxDC1, whose change handler sCmbBoxDC1Change writes the alias
    // into sEditDC1, created just below.
    connect(addCombo(dialog, QStringLiteral("sCmbBox%1").arg(step) + QLatin1Char('1'), QStringLiteral("传票号")),
            &QComboBox::currentIndexChanged, this, change);
    addEdit(dialog, QStringLiteral("sEdit%1").arg(step) + QLatin1Char('1'), QStringLiteral("总表别名"));
}

QGroupBox* TFrm_INRB::buildStepDialog(QGroupBox* mainPanel, const QString& code, const QString& caption,
                                      void (TFrm_INRB::*voucherChange)(), std::initializer_list<Box> boxes,
                                      const QString& submitCaption, void (TFrm_INRB::*submit)())
{
    QGroupBox* d = buildDialog(mainPanel, QStringLiteral("sPanFrm") + code, caption);
    if (voucherChange)
        addVoucherCombo(d, code, voucherChange);
    for (const Box& box : boxes) {
        const QString name = QString::fromLatin1(box.name);
        const QString label = QString::fromUtf8(box.label);
        // The prefix decides the widget: "sDateEditC1" becomes a date box, and a name with no
        // known prefix becomes a plain edit.
        if (name.startsWith(QLatin1String("sCmbBox")))
            addCombo(d, name, label);
        else if (name.startsWith(QLatin1String("sMemo")))
            addMemo(d, name, label);
        else if (name.startsWith(QLatin1String("sDateEdit")))
            addDateBox(d, name, label);
        else if (name.startsWith(QLatin1String("sCheckBox")))
            addRow(d, QString(), form::named(new QCheckBox(label, d), name));
        else
            addEdit(d, name, label);
    }
    // Submit is sBut<code>2 and close is sBut<code>1, so for code "CC" these are sButCC2 and
    // sButCC1.
    addButtons(d, QStringLiteral("sBut%1").arg(code) + QLatin1Char('2'), submitCaption,
               QStringLiteral("sBut%1").arg(code) + QLatin1Char('1'), submit);
    return d;
}

void TFrm_INRB::buildSearchDialog(QGroupBox* mainPanel, const QString& code, void (TFrm_INRB::*find)())
{
    // search() reads sCmbBox<code>A1, sEdit<code>A1 and sRadioButton<code>A1 by these exact names.
    QGroupBox* d = buildDialog(mainPanel, QStringLiteral("sPanFrm%1A").arg(code), QStringLiteral("总表查找"));
    QComboBox* column = addCombo(d, QStringLiteral("sCmbBox%1A1").arg(code), QStringLiteral("查找项目"));
    column->addItems(searchColumns());
    addEdit(d, QStringLiteral("sEdit%1A1").arg(code), QStringLiteral("查找内容"));
    const auto [exact, fuzzy] =
        form::searchModes(d, QStringLiteral("sRadioButton%1A1").arg(code), QStringLiteral("sRadioButton%1A2").arg(code));
    auto* radios = new QHBoxLayout;
    radios->addWidget(exact);
    radios->addWidget(fuzzy);
    static_cast<QFormLayout*>(d->layout())->addRow(radios);
    addButtons(d, QStringLiteral("sBut%1A2").arg(code), QStringLiteral("查找"), QStringLiteral("sBut%1A1").arg(code), find);
}

void TFrm_INRB::buildApplicationDialog(QGroupBox* mainPanel, const QString& code, const QString& caption,
                                       const QString& memoLabel, const QString& submitCaption,
                                       void (TFrm_INRB::*submit)())
{
    QGroupBox* b = buildDialog(mainPanel, QStringLiteral("sPanFrm%1B").arg(code), caption);
    const QString labels[] = {QStringLiteral("传票编号"), QStringLiteral("申请日期"), QStringLiteral("总表名称"),
                              QStringLiteral("总表别名")};
    // Boxes sEdit<code>B1 to B4, in the order applicationInput reads them and openApplication
    // fills them.
    for (int i = 0; i < 4; ++i)
        addEdit(b, QStringLiteral("sEdit%1B%2").arg(code).arg(i + 1), labels[i]);
    addMemo(b, QStringLiteral("sMemo%1B1").arg(code), memoLabel);
    addButtons(b, QStringLiteral("sBut%1B2").arg(code), submitCaption, QStringLiteral("sBut%1B1").arg(code), submit);
}

// ---- schemes ----

bool TFrm_INRB::connectedOrTell()
{
    if (isConnected())
        return true;
    Messages::info(kHint, QStringLiteral("你还没有登陆，请先登陆！"));
    return false;
}

bool TFrm_INRB::rightOrTell(Right right)
{
    if (hasRight(right))
        return true;
    Messages::info(kHint, QStringLiteral("你没有权限进行此操作!"));
    return false;
}

bool TFrm_INRB::list(const QString& table, const ListSelect& select)
{
    try {
        // A DbError from opening is caught here and shown, so callers only see false.
        MainQuery->open(SharedConnection, table, select);
        // Hiding runs after each successful open, because a new list can place the id column
        // elsewhere.
        hideIds();
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}

bool TFrm_INRB::relist(const QString& table, const ListSelect& select, const EditRule* edits, int chars)
{
    if (!list(table, select))
        return false;
    if (edits)
        MainQuery->allowEdits(*edits);
    setColumnWidths(chars);
    return true;
}

// The dialog stays open when the outcome is not done, so the clerk can correct the input.
void TFrm_INRB::finishStep(const Outcome& outcome, const QString& table, const ListSelect& select, const EditRule* edits)
{
    if (!finish(outcome))
        return;
    // The result of relist is not checked: the dialog closes even when the new list fails to open.
    relist(table, select, edits);
    closeSubPanel();
}

void TFrm_INRB::setColumnWidths(int chars)
{
    if (!currentGrid_)
        return;
    // For example, an average character width of 7 pixels and 10 characters gives 7 × 10 + 8 = 78
    // pixels; column 0 keeps its own width.
    const int w = currentGrid_->fontMetrics().averageCharWidth() * chars + 8;
    for (int c = 1; c < MainQuery->columnCount(); ++c)
        currentGrid_->setColumnWidth(c, w);
    hideIds();
}

void TFrm_INRB::hideIds()
{
    if (!currentGrid_)
        return;
    for (int c = 0; c < MainQuery->columnCount(); ++c)
        currentGrid_->setColumnHidden(c, MainQuery->headerData(c, Qt::Horizontal).toString() == QLatin1String("id"));
}

void TFrm_INRB::setGridEditable(const QString& gridName, bool editable)
{
    if (QTableView* g = grid(gridName))
        g->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
}

void TFrm_INRB::openBusiness(const QString& code, const QString& logText, const QString& listTable,
                             const QString& firstList, const QString& caption)
{
    if (!connectedOrTell())
        return;
    // The previous business's panel is hidden before the new one is chosen.
    if (CurrentPanel)
        CurrentPanel->hide();
    currentMain_ = panel(QStringLiteral("sPanFrm") + code);
    currentGrid_ = grid(QStringLiteral("sDBGrid") + code);
    // The model is set again on the chosen grid before listing.
    currentGrid_->setModel(MainQuery);
    const QString name = OperatorName;
    // If writing the log fails, nothing is listed, but currentMain_ and currentGrid_ already point
    // at the new business while CurrentPanel still names the old, hidden panel.
    if (!SharedConnection->runStepOrReport([&](Step& s) { writeOperationLog(s, name, logText); }))
        return;
    if (!list(listTable, firstList))
        return;
    setColumnWidths(10);
    // CurrentPanel changes only after the log and the first list have both succeeded.
    CurrentPanel = currentMain_;
    fillClientArea(currentMain_);
    currentMain_->setTitle(caption);
    setStatusText(2, QStringLiteral("工作模块:") + caption);
    currentMain_->show();
}

void TFrm_INRB::beginStep(const QString& dialogName)
{
    // Only one step dialog is up at a time; the previous one is hidden before the new one is
    // recorded.
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
    // An unknown name leaves CurrentSubPanel null, and showStep then does nothing.
    CurrentSubPanel = panel(dialogName);
}

void TFrm_INRB::showStep(const QString& caption, bool showPanel)
{
    auto* d = qobject_cast<QGroupBox*>(CurrentSubPanel);
    if (!d)
        return;
    d->setTitle(caption);
    d->adjustSize();
    if (QWidget* host = d->parentWidget())
        d->move(host->width() / 2 - d->width() / 2, host->height() / 2 - d->height() / 2);
    if (showPanel && CurrentPanel)
        CurrentPanel->show();
    d->show();
    // Raising keeps the dialog above the grid, which is a sibling in the same panel.
    d->raise();
}

void TFrm_INRB::closeSubPanel()
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
}

bool TFrm_INRB::fillLookup(const QString& comboName, const QString& sql)
{
    try {
        form::fillCombo(control<QComboBox>(comboName), lookupTexts(*SharedConnection, sql), true);
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}

void TFrm_INRB::fillVouchers(QComboBox* combo, const QString& table, const QString& state)
{
    // Blocking signals keeps clearing and refilling from firing currentIndexChanged, and with it
    // the alias read-back; the blocker lasts until the function returns, so it also covers the
    // reset to -1.
    const QSignalBlocker block(combo);
    combo->clear();
    try {
        for (const Choice& c : vouchersInState(*SharedConnection, table, state))
            combo->addItem(c.number, c.id);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    // An empty result, or a failed query after its error box, leaves a single blank item.
    if (combo->count() == 0)
        combo->addItem(QString());
    // With no current item, chosenVoucher and text() both report that nothing is chosen until the
    // clerk picks an item.
    combo->setCurrentIndex(-1);
}

bool TFrm_INRB::listVouchers(const QString& table, const ListSelect& select, const QString& comboName,
                             const QString& state, const EditRule* edits, int chars)
{
    if (!list(table, select))
        return false;
    if (edits)
        MainQuery->allowEdits(*edits);
    fillVouchers(control<QComboBox>(comboName), table, state);
    setColumnWidths(chars);
    return true;
}

void TFrm_INRB::openVoucherStep(Right right, const QString& code, const QString& caption,
                                std::initializer_list<Lookup> lookups, const VoucherList& vouchers,
                                std::initializer_list<const char*> boxes, int chars)
{
    if (!rightOrTell(right))
        return;
    beginStep(QStringLiteral("sPanFrm") + code);
    // Any failing lookup stops the step with the dialog still hidden, although CurrentSubPanel
    // already names it.
    for (const Lookup& lookup : lookups)
        if (!fillLookup(lookup.combo, lookup.sql))
            return;
    if (!listVouchers(vouchers.table, vouchers.select(), QStringLiteral("sCmbBox%1").arg(code) + QLatin1Char('1'),
                      vouchers.state, vouchers.edits, chars))
        return;
    if (vouchers.edits)
        setGridEditable(QStringLiteral("sDBGrid") + code.left(1), true);
    clearBoxes(boxes);
    showStep(caption);
}

void TFrm_INRB::finishStep(const Outcome& outcome, const VoucherList& vouchers)
{
    finishStep(outcome, vouchers.table, vouchers.select(), vouchers.edits);
}

bool TFrm_INRB::openListStep(Right right, const QString& dialogName, const QString& table, const ListSelect& select)
{
    if (!rightOrTell(right))
        return false;
    // Showing the dialog is left to the caller once this returns true.
    beginStep(dialogName);
    if (!list(table, select))
        return false;
    setColumnWidths(10);
    return true;
}

void TFrm_INRB::clearBoxes(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        QObject* box = findChild<QObject*>(QString::fromLatin1(name));
        // Names that match neither an edit nor a memo, including missing ones, are skipped.
        if (auto* e = qobject_cast<QLineEdit*>(box))
            e->clear();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(box))
            m->clear();
    }
}

Choice TFrm_INRB::chosenVoucher(QComboBox* combo) const
{
    // Index -1 means nothing was chosen and gives a default Choice.
    if (!combo || combo->currentIndex() < 0)
        return {};
    // Picking the blank placeholder item gives id 0, because its data is empty, and an empty
    // number.
    return {combo->currentData().toLongLong(), trimBlanks(combo->currentText())};
}

Choice TFrm_INRB::chosenVoucher(const QString& comboName) const { return chosenVoucher(control<QComboBox>(comboName)); }

// Gives the trimmed text of an edit, combo or memo; an unchosen combo, another kind of control or
// a missing name gives an empty string.
QString TFrm_INRB::text(const QString& controlName) const
{
    QObject* o = findChild<QObject*>(controlName);
    if (auto* e = qobject_cast<QLineEdit*>(o))
        return trimBlanks(e->text());
    if (auto* c = qobject_cast<QComboBox*>(o))
        return c->currentIndex() < 0 ? QString() : trimBlanks(c->currentText());
    if (auto* m = qobject_cast<QPlainTextEdit*>(o))
        return trimBlanks(m->toPlainText());
    return QString();
}

void TFrm_INRB::aliasReadBack(const QString& comboName, const QString& editName)
{
    auto* combo = control<QComboBox>(comboName);
    // A missing combo reads as empty text, and a missing edit leaves nothing to write.
    if (auto* e = control<QLineEdit>(editName))
        e->setText(aliasFromVoucher(combo ? combo->currentText() : QString()));
}

// Each handler pairs a step's voucher combo with the alias box that addVoucherCombo puts under it.
void TFrm_INRB::sCmbBoxDC1Change() { aliasReadBack(QStringLiteral("sCmbBoxDC1"), QStringLiteral("sEditDC1")); }
void TFrm_INRB::sCmbBoxDD1Change() { aliasReadBack(QStringLiteral("sCmbBoxDD1"), QStringLiteral("sEditDD1")); }
void TFrm_INRB::sCmbBoxEC1Change() { aliasReadBack(QStringLiteral("sCmbBoxEC1"), QStringLiteral("sEditEC1")); }
void TFrm_INRB::sCmbBoxED1Change() { aliasReadBack(QStringLiteral("sCmbBoxED1"), QStringLiteral("sEditED1")); }
void TFrm_INRB::sCmbBoxGC1Change() { aliasReadBack(QStringLiteral("sCmbBoxGC1"), QStringLiteral("sEditGC1")); }
void TFrm_INRB::sCmbBoxGD1Change() { aliasReadBack(QStringLiteral("sCmbBoxGD1"), QStringLiteral("sEditGD1")); }
void TFrm_INRB::sCmbBoxGE1Change() { aliasReadBack(QStringLiteral("sCmbBoxGE1"), QStringLiteral("sEditGE1")); }

bool TFrm_INRB::finish(const Outcome& outcome)
{
    // The outcome is always shown, whether or not it is done.
    outcome.show();
    return outcome.done();
}

// ---- master-meter search and application dialog ----

void TFrm_INRB::openSearch(const QString& code, const QString& caption)
{
    beginStep(QStringLiteral("sPanFrm%1A").arg(code));
    // Only the value box is emptied; the chosen column and the exact or fuzzy choice are kept from
    // the last search.
    control<QLineEdit>(QStringLiteral("sEdit%1A1").arg(code))->clear();
    showStep(caption);
}

void TFrm_INRB::applyOnDoubleClick(const QString& code, void (TFrm_INRB::*apply)())
{
    // The double click counts only while the search dialog is the open step; otherwise it is
    // ignored.
    if (CurrentSubPanel == panel(QStringLiteral("sPanFrm%1A").arg(code)))
        (this->*apply)();
}

MasterApplication TFrm_INRB::applicationInput(const QString& code) const
{
    const auto box = [&](int i) { return text(QStringLiteral("sEdit%1B%2").arg(code).arg(i)); };
    // Voucher number, date, name and alias from B1 to B4, then the memo, passed in that order.
    return {box(1), box(2), box(3), box(4), text(QStringLiteral("sMemo%1B1").arg(code))};
}

void TFrm_INRB::search(const QString& code, bool everyColumn)
{
    const QString column = text(QStringLiteral("sCmbBox%1A1").arg(code));
    const QString value = text(QStringLiteral("sEdit%1A1").arg(code));
    // Both the search column and the value are required; an unchosen column reads as empty through
    // text().
    if (column.isEmpty() || value.isEmpty()) {
        Messages::info(kHint, QStringLiteral("原用户信息没有输入完整，请检查并输入完整!"));
        return;
    }
    // The first radio button selects an exact match, the second a fuzzy one.
    const bool exact = control<QRadioButton>(QStringLiteral("sRadioButton%1A1").arg(code))->isChecked();
    const auto select = masterMeterSearch(SharedConnection->dialect(), column, value, exact, everyColumn);
    // When masterMeterSearch returns nothing, the search stops without a message and the dialog
    // stays open.
    if (!select)
        return;
    if (!list(QStringLiteral("D_总表信息"), {select->sql, select->params}))
        return;
    setColumnWidths(10);
    // The search dialog closes only after a successful list, so a failed search can be changed and
    // run again.
    closeSubPanel();
}

void TFrm_INRB::openApplication(const QString& code, const QString& notConfirmed, const QString& caption)
{
    if (!rightOrTell(Right::Applicant))
        return;
    // The application proceeds only while the search dialog is still the open step; otherwise the
    // caller's notConfirmed text is shown.
    if (CurrentSubPanel != panel(QStringLiteral("sPanFrm%1A").arg(code))) {
        Messages::info(kHint, notConfirmed);
        return;
    }
    // The search dialog is closed here, and CurrentSubPanel is set directly because it is already
    // hidden.
    closeSubPanel();
    CurrentSubPanel = panel(QStringLiteral("sPanFrm%1B").arg(code));
    const int row = form::currentRow(currentGrid_);
    const QString name = MainQuery->text(row, QStringLiteral("总表名称"));
    const QString alias = MainQuery->text(row, QStringLiteral("总表别名"));
    // The proposed voucher number comes from OrderPrefix and the alias of the current row.
    control<QLineEdit>(QStringLiteral("sEdit%1B1").arg(code))->setText(voucherNumber(OrderPrefix, alias));
    control<QLineEdit>(QStringLiteral("sEdit%1B2").arg(code))->setText(todayText());
    control<QLineEdit>(QStringLiteral("sEdit%1B3").arg(code))->setText(name);
    control<QLineEdit>(QStringLiteral("sEdit%1B4").arg(code))->setText(alias);
    // Without an alias the boxes are filled but the dialog is not shown, and a double click no
    // longer applies because the search dialog is closed.
    if (alias.isEmpty())
        return;
    control<QPlainTextEdit>(QStringLiteral("sMemo%1B1").arg(code))->clear();
    // Passing false leaves the business panel as it is and only shows the dialog.
    showStep(caption, false);
}
