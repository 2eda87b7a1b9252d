/*
 * Builds the named Qt controls, panels and label/control rows that windows put together, plus a
 * month calendar that pops up for date line edits. DatePicker watches the application's focus
 * changes and, while its calendar is visible, every mouse press in the application, placing the
 * calendar beside the dialog of the box being edited and hiding it once the focus or a click
 * leaves the boxes and the calendar. The free builders each create one widget with its objectName
 * and a few fixed settings, refill combos with their signals blocked, or add rows to grid and box
 * layouts. Form keeps a running row counter over one grid layout, so rows stack in call order, and
 * buttons() closes the form by sizing its dialog. readOrShow and namesOrError turn a thrown error
 * into an error box and a failure result.
 */
#include "form_kit.h"

#include <algorithm>

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

namespace quorvel::form {

// The calendar is a child of `area` and starts hidden; the filter on it catches its Hide event,
// which clears the target and drops the application-wide filter.
DatePicker::DatePicker(QWidget* area, const QString& name) : QObject(area), calendar_(new QCalendarWidget(area)) {
    calendar_->setObjectName(name);
    calendar_->hide();
    calendar_->installEventFilter(this);
    // Activation is a double click or Enter on a day; pick() writes it and hides the calendar.
    QObject::connect(calendar_, &QCalendarWidget::activated, this, [this] { pick(); });
    // A single click writes the day too and leaves the calendar open, so that a double click still lands on it.
    QObject::connect(calendar_, &QCalendarWidget::clicked, this, [this] { write(); });
    // Wherever the focus goes, the calendar follows it: onto a date box, or away.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus reaching any registered box moves the calendar to that box, even when it is
        // already open for another one.
        if (auto* box = qobject_cast<QLineEdit*>(now); box && boxes_.contains(box)) {
            showFor(box);
        } else if (calendar_->isVisible() && !(now && (now == calendar_ || calendar_->isAncestorOf(now)))) {
            calendar_->hide();
        }
    });
}

void DatePicker::add(QLineEdit* box)
{
    boxes_ << box;
    // A click on the box that kept the focus after a pick opens the calendar again.
    box->installEventFilter(this);
}

void DatePicker::showFor(QLineEdit* box) {
    // The previous box's dialog keeps the filter, but eventFilter only re-places for the current
    // target's parent, so its moves are ignored.
    target_ = box;
    place(box);
    // It follows the dialog when the window is laid out again.
    box->parentWidget()->installEventFilter(this);
    calendar_->show();
    calendar_->raise();
    // A click that lands on no date box and not on the calendar hides it, focus or not.
    qApp->installEventFilter(this);
}

void DatePicker::write() {
    // Without a target (calendar hidden) a stray click writes nothing.
    if (!target_) return;
    target_->setText(dateText(calendar_->selectedDate()));
    // The keys go on in the box: hidden with the focus in it, the calendar would hand the focus on to
    // the next control of the window, outside the dialog.
    target_->setFocus(Qt::OtherFocusReason);
}

void DatePicker::pick() {
    write();
    calendar_->hide();
}

void DatePicker::place(QLineEdit* box) {
    QWidget* area = calendar_->parentWidget();
    QWidget* dialog = box->parentWidget();
    const QSize size = calendar_->sizeHint();
    // The dialog's rectangle in the area's coordinates, which the calendar must not overlap.
    const QRect taken(dialog->mapTo(area, QPoint(0, 0)), dialog->size());
    const QPoint at = box->mapTo(area, QPoint(0, 0));
    // The upper bound is kept at zero or more because std::clamp needs lo <= hi, which an area
    // shorter than the calendar would break; the same holds across below.
    const int level = std::clamp(at.y(), 0, std::max(0, area->height() - size.height()));
    const int across = std::clamp(at.x(), 0, std::max(0, area->width() - size.width()));
    // Right of the dialog, left of it, below it, above it: the first place that has room.
    for (const QPoint corner : {QPoint(taken.right() + 1, level), QPoint(taken.left() - size.width(), level),
                                QPoint(across, taken.bottom() + 1), QPoint(across, taken.top() - size.height())}) {
        const QRect place(corner, size);
        if (area->rect().contains(place) && !place.intersects(taken)) {
            calendar_->setGeometry(place);
            return;
        }
    }
    // When no side has room the calendar goes just under the box, even if that runs past the area
    // or over the dialog.
    calendar_->setGeometry(QRect(QPoint(at.x(), at.y() + box->height()), size));
}

// Works in global coordinates because the point comes from the application filter, whose watched
// object can be any widget.
bool DatePicker::holds(const QPoint& global) const {
    if (QRect(calendar_->mapToGlobal(QPoint(0, 0)), calendar_->size()).contains(global)) return true;
    for (const QLineEdit* box : boxes_)
        if (box->isVisible() && QRect(box->mapToGlobal(QPoint(0, 0)), box->size()).contains(global)) return true;
    return false;
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    // While hidden, presses arrive only through the boxes' and dialogs' own filters; this reopens
    // the calendar on a box that kept the focus after a pick, since no focus change happens then.
    if (event->type() == QEvent::MouseButtonPress && !calendar_->isVisible()) {
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && boxes_.contains(box) && box->hasFocus())
            showFor(box);
        // The box still gets its click.
        return false;
    }
    if (watched == calendar_ && event->type() == QEvent::Hide) {
        target_ = nullptr;
        qApp->removeEventFilter(this);
    } else if (target_ && watched == target_->parentWidget() &&
               (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        place(target_);
    } else if (event->type() == QEvent::MouseButtonPress && calendar_->isVisible() &&
               !holds(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())) {
        calendar_->hide();
    }
    // Events are only watched, never eaten.
    return false;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, bool autoDefault) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(autoDefault);
    return b;
}

QPushButton* tool(QGroupBox* panel, const QString& name, const QString& caption) {
    auto* b = button(panel, name, caption);
    // The tool row is found by name, the panel's objectName plus "Tools"; without one the button
    // stays a loose child of the panel.
    if (auto* tools = panel->findChild<QHBoxLayout*>(panel->objectName() + QStringLiteral("Tools"))) tools->addWidget(b);
    return b;
}

QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QPlainTextEdit* memo(QWidget* parent, const QString& name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    return m;
}

QComboBox* combo(QWidget* parent, const QString& name, bool editable, int characters,
                 QComboBox::InsertPolicy insert) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->setInsertPolicy(insert);
    c->setMinimumContentsLength(characters);
    return c;
}

QComboBox* textCombo(QWidget* parent, const QString& name, bool pickOnly, const QStringList& items) {
    // Editable with InsertAtBottom, so Enter appends the typed text to the list.
    auto* c = combo(parent, name, true, 10, QComboBox::InsertAtBottom);
    if (pickOnly) c->lineEdit()->setReadOnly(true);
    c->addItems(items);
    // Index -1 leaves nothing chosen and an empty text even when items were given.
    c->setCurrentIndex(-1);
    return c;
}

std::pair<QRadioButton*, QRadioButton*> searchModes(QWidget* parent, const QString& exactName, const QString& fuzzyName) {
    auto* exact = new QRadioButton(QStringLiteral("精确查找"), parent);
    exact->setObjectName(exactName);
    exact->setChecked(true);
    auto* fuzzy = new QRadioButton(QStringLiteral("模糊查找"), parent);
    fuzzy->setObjectName(fuzzyName);
    return {exact, fuzzy};
}

QTableView* grid(QWidget* parent, const QString& name, QAbstractItemModel* model) {
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    // A null model leaves the view without one, to be set later.
    if (model) g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

QTableWidget* stringGrid(QWidget* parent, const QString& name) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

void toolBar(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons) {
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : buttons) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);
}

QGroupBox* mainPanel(QWidget* parent, const QString& name) {
    auto* p = new QGroupBox(parent);
    p->setObjectName(name);
    p->hide();
    return p;
}

QGroupBox* dialogPanel(QWidget* parent, const QString& name) {
    auto* p = new QGroupBox(parent);
    p->setObjectName(name);
    // A filled background keeps the main panel beneath from showing through the dialog panel.
    p->setAutoFillBackground(true);
    p->hide();
    return p;
}

QGroupBox* dialogPanel(QWidget* parent, const QString& name, int width, int height) {
    QGroupBox* p = dialogPanel(parent, name);
    p->resize(width, height);
    return p;
}

namespace {

const QString kBelowFold = QStringLiteral("Below");

// Without this a panel given a fixed size squeezes its rows below what their text needs.
void holdContents(QWidget* panel) {
    if (QLayout* layout = panel->layout()) {
        // SetMinimumSize makes the widget's least size the layout's; activate() applies it at once
        // instead of at the next layout pass.
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        layout->activate();
    }
}

}  // namespace

void holdPanelContents(QWidget* root) {
    // Every page's caption shows whole: a tab bar is as wide as its tabs, not scrolled.
    for (QTabBar* tabs : root->findChildren<QTabBar*>()) {
        tabs->setUsesScrollButtons(false);
        tabs->setElideMode(Qt::ElideNone);
    }
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("sPanFrm"))) holdContents(w);
}

QWidget* partBelowFold(QWidget* panel) {
    auto* part = new QWidget(panel);
    part->setObjectName(panel->objectName() + kBelowFold);
    return part;
}

void fold(QWidget* panel, bool open, int height) {
    // Only a direct child is looked up, so a nested panel's own fold part is never toggled here.
    if (auto* part = panel->findChild<QWidget*>(panel->objectName() + kBelowFold, Qt::FindDirectChildrenOnly))
        part->setVisible(open);
    holdContents(panel);  // the panel's least size follows the part now, not at the next event
    // resize() is clamped by the least size just set, so a `height` smaller than the controls need
    // gives that least size instead.
    panel->resize(panel->width(), height);
}

void fillCombo(QComboBox* box, const QStringList& items, bool emptyEntry) {
    const QSignalBlocker blocker(box);
    box->clear();
    // Example: no items with `emptyEntry` set gives one blank entry; no items without it leaves
    // the combo empty.
    box->addItems(items.isEmpty() && emptyEntry ? QStringList{QString()} : items);
    box->setCurrentIndex(-1);
    // Index -1 alone does not clear an editable combo's typed text, so it is cleared explicitly.
    if (box->isEditable()) box->setEditText(QString());
}

void setItems(QComboBox* box, const QStringList& items) {
    const QSignalBlocker blocker(box);
    // Read before clear(), which would blank it.
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // Unlike refillKeepingText, the index is not reset, so after addItems the first item may be
    // current while the saved text is shown; on a non-editable combo setEditText has no effect.
    box->setEditText(text);
}

void clearText(QComboBox* box) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void setDisplayWidths(QTableView* grid, int characters) {
    // Example: a '0' 7 pixels wide and 10 characters give 7*10+8 = 78 pixels per column.
    const int width = grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters + 8;
    // Only the columns present now are sized; without a model nothing changes.
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) grid->setColumnWidth(c, width);
}

int currentRow(QTableView* grid) {
    const QModelIndex current = grid->currentIndex();
    if (current.isValid()) return current.row();
    // No current cell: row 0 when there are rows, -1 when the list is empty or has no model.
    return grid->model() && grid->model()->rowCount() > 0 ? 0 : -1;
}

int columnTitled(QTableView* grid, const QString& title) {
    QAbstractItemModel* model = grid->model();
    if (!model) return -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title) return c;
    return -1;
}

QStringList column(Connection& connection, const QString& sql, const QVariantList& params) {
    QStringList out;
    QSqlQuery q = connection.exec(sql, params);
    while (q.next()) out << q.value(0).toString();
    return out;
}

namespace {

QHBoxLayout* closingLine(QPushButton* confirm, QPushButton* close)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(12);  // inside a grid the style gives push buttons no gap: the two would touch
    line->addStretch(1);
    line->addWidget(confirm);
    line->addWidget(close);
    return line;
}

}  // namespace

// The grid becomes the dialog's layout, which buttons() relies on when it casts the grid's parent
// back to the dialog.
Form::Form(QGroupBox* dialog) : grid_(new QGridLayout(dialog)) { grid_->setContentsMargins(16, 24, 16, 12); }

void Form::row(const QString& label, QWidget* control, const QString& unit) {
    // Labels share the control's parent; column 2 holds the optional unit.
    grid_->addWidget(new QLabel(label, control->parentWidget()), rows_, 0);
    grid_->addWidget(control, rows_, 1);
    if (!unit.isEmpty()) grid_->addWidget(new QLabel(unit, control->parentWidget()), rows_, 2);
    ++rows_;
}

// A wide row spans all three columns of row(): label, control and unit.
void Form::wide(QWidget* control) { grid_->addWidget(control, rows_++, 0, 1, 3); }
void Form::wide(QLayout* layout) { grid_->addLayout(layout, rows_++, 0, 1, 3); }

void Form::buttons(QPushButton* confirm, QPushButton* close) {
    grid_->addLayout(closingLine(confirm, close), rows_++, 0, 1, 3);
    auto* dialog = static_cast<QWidget*>(grid_->parent());
    // The dialog gets its layout's size hint, but never less than 360x120.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(360, 120)));
}

void labelledRow(QGridLayout* grid, int row, const QString& label, QWidget* control) {
    grid->addWidget(new QLabel(label, control->parentWidget()), row, 0);
    grid->addWidget(control, row, 1);
}

QLineEdit* labelledEdit(QGridLayout* grid, int row, const QString& label, const QString& name) {
    // The grid must already be attached to a widget, whose children the label and edit become.
    auto* parent = grid->parentWidget();
    auto* e = edit(parent, name);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

QComboBox* labelledCombo(QGridLayout* grid, int row, const QString& label, const QString& name, bool editable) {
    auto* parent = grid->parentWidget();
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(c, row, 1);
    return c;
}

QString cellText(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

// Reads a window makes before it opens a panel.
bool readOrShow(const std::function<void()>& read) {
    try {
        // Only DbError is caught; any other exception passes on to the caller.
        read();
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
    return true;
}

// Tool-row builders of the query window's panels.
QComboBox* rowCombo(QBoxLayout* row, QWidget* parent, const QString& label, const QString& name, int stretch) {
    row->addWidget(new QLabel(label, parent));
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    // `stretch` 0 gives the combo no more than its share of the row.
    row->addWidget(c, stretch);
    return c;
}

}  // namespace quorvel::form

// Panel pieces built from lists: tool rows, list panels, labelled rows, closing buttons.
namespace quorvel::form {

void toolRow(QBoxLayout* layout, const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    // The stretch after the widgets pushes them to the left.
    row->addStretch(1);
    layout->addLayout(row);
}

QTableView* listPanel(QGroupBox* panel, const QList<QWidget*>& tools, const QString& gridName,
                      QAbstractItemModel* model)
{
    // The panel must not have a layout yet, since this one becomes its layout.
    auto* layout = new QVBoxLayout(panel);
    toolRow(layout, tools);
    QTableView* list = grid(panel, gridName, model);
    layout->addWidget(list, 1);
    return list;
}

void labelledRows(QGridLayout* grid, const QStringList& labels, const QList<QWidget*>& controls, int first)
{
    // Runs over the controls, so `labels` must hold at least as many entries.
    for (int i = 0; i < controls.size(); ++i)
        labelledRow(grid, first + i, labels[i], controls[i]);
}

void closingRow(QGridLayout* grid, int row, QPushButton* confirm, QPushButton* close)
{
    // Two columns wide, to match the label and control columns of labelledRow.
    grid->addLayout(closingLine(confirm, close), row, 0, 1, 2);
}

void closingRow(QBoxLayout* layout, QPushButton* confirm, QPushButton* close)
{
    layout->addLayout(closingLine(confirm, close));
}

void buttonRow(QGridLayout* grid, int row, QPushButton* left, QPushButton* right)
{
    grid->addWidget(left, row, 0);
    grid->addWidget(right, row, 1);
}

void refillKeepingText(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // Index -1 keeps any item from being chosen, so the saved text shows over an unselected list.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

bool allGiven(std::initializer_list<std::pair<QString, QString>> valuesAndMessages)
{
    for (const auto& [value, message] : valuesAndMessages) {
        // Pairs are checked in order and stop at the first empty value, so one message at most is
        // shown.
        if (value.isEmpty()) {
            Messages::info(kHint, message);
            return false;
        }
    }
    return true;
}

std::optional<QStringList> namesOrError(const std::function<QStringList()>& read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        // The exception text is taken as UTF-8 for the error box.
        Messages::error(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

}  // namespace quorvel::form
