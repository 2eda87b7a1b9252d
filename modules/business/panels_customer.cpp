// The machinery shared by the businesses on an existing customer: panels, customer search, numbering
// of the application, step lists and the work-order combos.
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "form_kit.h"
#include "busm_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "owner_change.h"
#include "shared_steps.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

// Builds a titled group-box sub-panel whose form layout gets one labelled row per field, in list
// order, and then a final row of buttons. A check field becomes a single check-box row that
// carries its own label. Field and button names are converted from UTF-8 as each widget is made,
// so the char pointers only need to live for this call.
QGroupBox* TFrm_BUSM::buildForm(QWidget* parent, const QString& name, int width, int height,
                                const QList<FormField>& fields, const QList<FormButton>& buttons)
{
    QGroupBox* panel = dialogPanel(parent, name, width, height);
    auto* form = new QFormLayout(panel);
    for (const FormField& f : fields) {
        const QString objectName = QString::fromUtf8(f.name);
        const QString label = QString::fromUtf8(f.label);
        QWidget* control = nullptr;
        // A check box is added as its own row and the loop continues, which skips the shared
        // addRow below. Every other kind goes on a label-plus-control row.
        switch (f.kind) {
        case FormField::Edit: control = edit(panel, objectName); break;
        case FormField::Combo: control = textCombo(panel, objectName, false, f.items); break;
        case FormField::PickCombo: control = textCombo(panel, objectName, true, f.items); break;
        case FormField::Memo: control = memo(panel, objectName); break;
        case FormField::Check: {
            auto* box = new QCheckBox(label, panel);
            box->setObjectName(objectName);
            form->addRow(box);
            continue;
        }
        }
        form->addRow(label, control);
    }
    // The button row is added after all fields, so with two fields it is row 2. buildCustomerPanel
    // and buildDataChangePanel insert their radio row at index 2 and rely on this.
    auto* row = new QHBoxLayout;
    form->addRow(row);
    addButtons(panel, row, buttons);
    return panel;
}

// Each handler is connected with this window as context, so clicks reach it only while the window
// exists. Buttons are added to the row in list order.
void TFrm_BUSM::addButtons(QWidget* parent, QBoxLayout* row, const QList<FormButton>& buttons)
{
    for (const FormButton& b : buttons) {
        auto* pb = button(parent, QString::fromUtf8(b.name), QString::fromUtf8(b.caption));
        connect(pb, &QPushButton::clicked, this, b.handler);
        row->addWidget(pb);
    }
}

// Lays the panel out vertically with the tool bar as its first item. The trailing stretch keeps
// the buttons packed to the left, and the caller adds the grid below.
QVBoxLayout* TFrm_BUSM::toolPanel(QGroupBox* panel, const QList<FormButton>& tools)
{
    auto* layout = new QVBoxLayout(panel);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    addButtons(panel, bar, tools);
    bar->addStretch();
    return layout;
}

// Every object name of the panel is built from letter, so a letter such as "X" yields sPanFrmX,
// sDBGridX1 and sPanFrmX1. The close button is appended after the given tools, so it sits last on
// the bar.
void TFrm_BUSM::buildCustomerPanel(CustomerPanel& panel, const QString& letter, const QList<FormButton>& tools)
{
    panel.letter = letter;
    panel.main = mainPanel(clientArea(), QStringLiteral("sPanFrm") + letter);
    // Kept as a local QByteArray because FormButton holds only a raw pointer; it stays valid until
    // toolPanel has made the button.
    const QByteArray closeName = (QLatin1String("sBut") + letter + QLatin1String("Close")).toUtf8();
    QList<FormButton> bar = tools;
    bar.append({closeName.constData(), "关闭", [this] { closeMainPanel(); }});
    QVBoxLayout* layout = toolPanel(panel.main, bar);
    panel.grid = grid(panel.main, QStringLiteral("sDBGrid") + letter + QStringLiteral("1"));
    layout->addWidget(panel.grid);

    // The confirm handler holds this pointer, so panel must stay at the same address for as long
    // as its search panel's buttons exist.
    CustomerPanel* p = &panel;
    // Fields and buttons are created unnamed and are renamed below with the panel's letter.
    panel.search = buildForm(panel.main, QStringLiteral("sPanFrm") + letter + QStringLiteral("1"), 320, 160,
                             {{"关键字:", "", FormField::PickCombo, searchKeys()}, {"查找值:", "", FormField::Edit}},
                             {{"", "用户确认", [this, p] { runCustomerSearch(*p); }},
                              {"", "关闭", [this] { closeSubPanel(); }}});
    // Names that carry the panel's letter.
    const auto combos = panel.search->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly);
    // Direct children only, so the line edit inside the editable key combo is not taken for the
    // value box.
    const auto edits = panel.search->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    panel.key = combos.value(0);
    panel.key->setObjectName(QStringLiteral("sCmbBox") + letter + QStringLiteral("11"));
    panel.value = edits.value(0);
    panel.value->setObjectName(QStringLiteral("sEdit") + letter + QStringLiteral("11"));
    const auto buttons = panel.search->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    // The confirm button was created first and gets suffix 12; the close button gets suffix 11.
    buttons.value(0)->setObjectName(QStringLiteral("sBut") + letter + QStringLiteral("12"));
    buttons.value(1)->setObjectName(QStringLiteral("sBut") + letter + QStringLiteral("11"));
    // Both radios share the search panel as parent, so Qt's auto-exclusivity makes checking one
    // uncheck the other. Exact is the default.
    panel.exact = new QRadioButton(QStringLiteral("精确查找"), panel.search);
    panel.exact->setObjectName(QStringLiteral("sCheckBox") + letter + QStringLiteral("11"));
    panel.fuzzy = new QRadioButton(QStringLiteral("模糊查找"), panel.search);
    panel.fuzzy->setObjectName(QStringLiteral("sCheckBox") + letter + QStringLiteral("12"));
    panel.exact->setChecked(true);
    auto* radios = new QHBoxLayout;
    radios->addWidget(panel.exact);
    radios->addWidget(panel.fuzzy);
    // Row 2 comes just after the key and value rows and before the button row, so the radios
    // appear above the buttons.
    static_cast<QFormLayout*>(panel.search->layout())->insertRow(2, radios);
}

bool TFrm_BUSM::rightOrRefuse(Right right)
{
    return rightGranted(right, kHint, QStringLiteral("你没有权限进行此操作!"));
}

// Closes whatever sub-panel is open first, so only the search panel shows.
void TFrm_BUSM::openCustomerSearch(CustomerPanel& panel, const QString& caption, bool resetRadio, bool emptyList,
                                   int emptyWidth)
{
    closeSubPanel();
    showCustomerSearch(panel, caption, resetRadio, emptyList, emptyWidth);
}

void TFrm_BUSM::showCustomerSearch(CustomerPanel& panel, const QString& caption, bool resetRadio, bool emptyList,
                                   int emptyWidth)
{
    // When asked, the grid is first emptied by loading the empty customer list. If that load
    // fails, nothing is cleared and the panel stays closed.
    if (emptyList && !fillPagedList(panel.grid, emptyCustomerList(), emptyWidth))
        return;
    clearText(panel.key);
    panel.value->clear();
    // Without resetRadio, the exact/fuzzy choice from the last search is kept.
    if (resetRadio)
        panel.exact->setChecked(true);
    openSubPanel(panel.search, caption);
}

void TFrm_BUSM::runCustomerSearch(CustomerPanel& panel)
{
    const QString key = trimBlanks(panel.key->currentText());
    const QString value = trimBlanks(panel.value->text());
    // Both values are trimmed first, so input made only of blanks counts as missing.
    if (key.isEmpty() || value.isEmpty()) {
        Messages::info(kHint, QStringLiteral("原用户信息没有输入完整，请检查并输入完整!"));
        return;
    }
    const auto query = customerSearchQuery(key, value, panel.exact->isChecked());
    // A key that customerSearchQuery cannot turn into a query gets the same incomplete-input
    // message.
    if (!query) {
        Messages::info(kHint, QStringLiteral("原用户信息没有输入完整，请检查并输入完整!"));
        return;
    }
    // The search panel is closed only after a successful load, so after a failed load the user can
    // correct the input and retry.
    if (!fillPagedList(panel.grid, query->paged, panel.searchWidth))
        return;
    closeSubPanel();
}

// Reads from the shared listQuery model rather than the grid's own model. It takes the grid's
// current row, or row 0 when there is no grid or no current index. For example, with three rows
// and no selection it returns the trimmed value from the first row. It returns an empty string
// when the list has no rows or lacks the column.
QString TFrm_BUSM::currentListText(QTableView* grid, const QString& column) const
{
    PagedListModel* model = listQuery();
    if (model->rowCount() == 0)
        return QString();
    const QModelIndex current = grid ? grid->currentIndex() : QModelIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int col = model->record().indexOf(column);
    if (col < 0)
        return QString();
    return trimBlanks(model->data(model->index(row, col)).toString());
}

// Runs survey once without confirmation; if survey does not set question, that first outcome is
// returned as is. Otherwise the user is asked with No as the default. No gives nullopt; Yes reruns
// survey with true and a null flag pointer and returns that second outcome.
std::optional<Outcome> askRollover(const std::function<Outcome(bool, bool*)>& survey)
{
    bool question = false;
    const Outcome first = survey(false, &question);
    if (!question)
        return first;
    if (!Messages::askDefaultNo(first.caption, first.text))
        return std::nullopt;
    return survey(true, nullptr);
}

// A customer counts as confirmed only while the panel's search sub-panel is the current one.
bool TFrm_BUSM::customerConfirmed(CustomerPanel& panel)
{
    if (CurrentSubPanel == panel.search)
        return true;
    Messages::info(kHint, QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
    return false;
}

// Reads the customer number from the grid's current row and, on success, writes the next business
// order number for that customer into number. An empty customer returns false without a message. A
// database exception or a not-ok result shows the error and returns false. customer is written
// before these checks, so it may hold a value even when false is returned. With listCustomer, the
// grid is reloaded with that one customer's row and the result of that load is returned.
bool TFrm_BUSM::beginApplication(CustomerPanel& panel, QString* customer, QString* number, bool listCustomer,
                                 bool showStored)
{
    closeSubPanel();
    if (!customerConfirmed(panel))
        return false;
    *customer = currentListText(panel.grid, QStringLiteral("用户编号"));
    if (customer->isEmpty())
        return false;
    NextNumber next;
    try {
        // With showStored, the customer's stored order number is shown before the new one is
        // drawn. This happens inside the same try, so its database errors are caught too.
        if (showStored)
            Messages::plain(QString::fromLatin1(Messages::kErrorCaption), storedOrderNo(*SharedConnection, *customer));
        next = nextBusinessOrderNo(*SharedConnection, OrderPrefix, *customer);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
    if (!next.ok) {
        Messages::error(next.error);
        return false;
    }
    *number = next.number;
    if (!listCustomer)
        return true;
    return fillPagedList(panel.grid, PagedSelect::wholeTable(QStringLiteral("H_用户信息"), QStringLiteral("用户编号=?"), {*customer}));
}

// Tries combo, line edit and plain text edit in that order; a name matching none of them yields an
// empty string.
QString TFrm_BUSM::textOf(const QString& name) const
{
    if (auto* c = control<QComboBox>(name))
        return c->currentText();
    if (auto* e = control<QLineEdit>(name))
        return e->text();
    if (auto* m = control<QPlainTextEdit>(name))
        return m->toPlainText();
    return QString();
}

// The application sub-panel is named from the panel letter plus '2'. For example, letter "X" gives
// step "X2", number box sEditX21, customer box sEditX22 and date box sEditX23. The panel opens
// only after both the order number and the customer's meters were read; either failure returns
// with no sub-panel shown.
void TFrm_BUSM::openApplication(CustomerPanel& panel, const QString& caption, const QString& kindTable, const QString& kind)
{
    QString customer, number;
    if (!beginApplication(panel, &customer, &number))
        return;
    const QString step = panel.letter + QLatin1Char('2');
    control<QLineEdit>(QStringLiteral("sEdit") + step + QLatin1Char('1'))->setText(number);
    control<QLineEdit>(QStringLiteral("sEdit") + step + QLatin1Char('2'))->setText(customer);
    control<QLineEdit>(QStringLiteral("sEdit") + step + QLatin1Char('3'))->setText(today());
    auto* kindBox = control<QComboBox>(QStringLiteral("sCmbBox") + step + QLatin1Char('1'));
    // An empty kind clears the box; otherwise the given kind is written as its text.
    if (kind.isEmpty())
        clearText(kindBox);
    else
        kindBox->setEditText(kind);
    control<QPlainTextEdit>(QStringLiteral("sMemo") + step + QLatin1Char('1'))->clear();
    // Limits apply only when a table is given and the kind box is editable, since limitBoxes works
    // on its line edit.
    if (!kindTable.isEmpty() && kindBox->lineEdit())
        limitBoxes(kindTable, {{kindBox->lineEdit(), "申请种类"}});
    QStringList meters;
    if (!readOrShow([&] { meters = applicationMeters(*SharedConnection, customer, panel.meterChoice); }))
        return;
    auto* sub = control<QGroupBox>(QStringLiteral("sPanFrm") + step);
    showMeterChoice(sub, control<QComboBox>(QStringLiteral("sCmbBox") + step + QLatin1Char('2')), meters);
    openSubPanel(sub, caption);
}

void TFrm_BUSM::showMeterChoice(QGroupBox* subPanel, QComboBox* box, const QStringList& meters)
{
    // Only where there are several is one named; an order takes the only one itself.
    const bool several = meters.size() > 1;
    // Example: with three meters the box gets all three and its row is shown; with one meter or
    // none the box is emptied and its row hidden.
    fillCombo(box, several ? meters : QStringList());
    qobject_cast<QFormLayout*>(subPanel->layout())->setRowVisible(box, several);
    // The panel only grows, to its size hint, when the row appears and does not fit. It is never
    // shrunk here.
    if (several && subPanel->height() < subPanel->sizeHint().height())
        subPanel->resize(subPanel->width(), subPanel->sizeHint().height());
}

// Owner fields come from the customer row currently selected in the grid, in the order name,
// contact, phone, address.
OwnerData TFrm_BUSM::listedOwner(CustomerPanel& panel) const
{
    return {currentListText(panel.grid, QStringLiteral("户主姓名")), currentListText(panel.grid, QStringLiteral("联系人")),
            currentListText(panel.grid, QStringLiteral("联系电话")), currentListText(panel.grid, QStringLiteral("家庭住址"))};
}

// Reads a step's archive fields by their names. The order combo supplies both its text and the row
// id stored on the chosen item, so the exact order is archived even when two orders share a
// number.
BusinessArchive TFrm_BUSM::archiveInput(const QString& step) const
{
    const QString orders = QStringLiteral("sCmbBox") + step + QLatin1Char('1');
    return {textOf(orders),
            textOf(QStringLiteral("sEdit") + step + QLatin1Char('1')),
            textOf(QStringLiteral("sCmbBox") + step + QLatin1Char('2')),
            textOf(QStringLiteral("sMemo") + step + QLatin1Char('1')),
            today(),
            chosenRow(control<QComboBox>(orders)),
            textOf(QStringLiteral("sCmbBox") + step + QLatin1Char('3'))};
}

// The submit button gets suffix 2 and the close button suffix 1 of the step. Their names live as
// local QByteArrays until buildForm has used them.
QGroupBox* TFrm_BUSM::buildStepForm(CustomerPanel& panel, const QString& step, int width, int height,
                                    const QList<FormField>& fields, const char* caption, std::function<void()> submit)
{
    const QByteArray run = (QLatin1String("sBut") + step + QLatin1Char('2')).toUtf8();
    const QByteArray close = (QLatin1String("sBut") + step + QLatin1Char('1')).toUtf8();
    return buildForm(panel.main, QLatin1String("sPanFrm") + step, width, height, fields,
                     {{run.constData(), caption, std::move(submit)}, {close.constData(), "关闭", [this] { closeSubPanel(); }}});
}

void TFrm_BUSM::buildApplicationForm(CustomerPanel& panel, FormField::Kind kindBox, const QString& kind,
                                     Outcome (*apply)(Connection&, const FaultApplication&), const ListSource& list)
{
    const QString step = panel.letter + QLatin1Char('2');
    // Names are built as QByteArrays and captured by value in the submit handler, so the handler
    // still has them after this function returns.
    const auto name = [&step](const char* prefix, char n) { return (QLatin1String(prefix) + step + QLatin1Char(n)).toUtf8(); };
    const QByteArray number = name("sEdit", '1'), customer = name("sEdit", '2'), date = name("sEdit", '3'),
                     kindName = name("sCmbBox", '1'), meter = name("sCmbBox", '2'), reason = name("sMemo", '1');
    buildStepForm(panel, step, 360, 260,
                  {{"传票号:", number.constData()}, {"用户编号:", customer.constData()},
                   {"水表编号:", meter.constData(), FormField::PickCombo}, {"申请日期:", date.constData()},
                   {"申请种类:", kindName.constData(), kindBox, {kind}}, {"申请理由:", reason.constData(), FormField::Memo}},
                  "提交勘查", [this, &panel, number, customer, date, kindName, meter, reason, apply, list] {
                      // Every field is read when the button is clicked, and the owner data comes
                      // from the grid row selected at that time.
                      const FaultApplication a{textOf(number.constData()), textOf(customer.constData()),
                                               textOf(date.constData()),   textOf(kindName.constData()),
                                               textOf(reason.constData()), listedOwner(panel),
                                               textOf(meter.constData())};
                      finishStep(apply(*SharedConnection, a), panel, list);
                  });
    // Starts with no meters, so the meter row stays hidden until openApplication fills it.
    showMeterChoice(control<QGroupBox>(QLatin1String("sPanFrm") + step), control<QComboBox>(QString::fromUtf8(meter)), {});
}

void TFrm_BUSM::buildConstructionForm(CustomerPanel& panel, const QString& step, int height,
                                      Outcome (*build)(Connection&, const QString&, const QString&, const QVariant&),
                                      const QString& listSql, const OrderMeterColumn& meter)
{
    // Same numbering as the other step forms: orders combo suffix 1, customer edit 1, fitter combo
    // 2, meter combo 3.
    const QByteArray orders = (QLatin1String("sCmbBox") + step + QLatin1Char('1')).toUtf8();
    const QByteArray customer = (QLatin1String("sEdit") + step + QLatin1Char('1')).toUtf8();
    const QByteArray fitter = (QLatin1String("sCmbBox") + step + QLatin1Char('2')).toUtf8();
    const QByteArray meterBox = (QLatin1String("sCmbBox") + step + QLatin1Char('3')).toUtf8();
    buildStepForm(panel, step, 320, height,
                  {{"传票号:", orders.constData(), FormField::PickCombo}, {"用户编号:", customer.constData()},
                   {meterLabel(meter).constData(), meterBox.constData(), FormField::PickCombo},
                   {"施工人员:", fitter.constData(), FormField::PickCombo}},
                  "提交归档", [this, &panel, orders, fitter, build, listSql] {
                      // The order is passed both as text and as the row id stored on its combo
                      // item.
                      finishStep(build(*SharedConnection, textOf(orders.constData()), textOf(fitter.constData()),
                                       chosenRow(QString::fromUtf8(orders))),
                                 panel, listSql);
                  });
    // The construction does not act on the meter: the archive asks for it where the order names none.
    linkOrderMeter(control<QComboBox>(QString::fromUtf8(orders)), control<QComboBox>(QString::fromUtf8(meterBox)), meter, false);
}

void TFrm_BUSM::openBusiness(CustomerPanel& panel, const QString& caption, const QString& system,
                             const ListSource& firstList)
{
    // The status texts carry the caption and the system name.
    openMainPanel(panel.main, panel.grid, caption, QStringLiteral("进入业务管理->") + system,
                  QStringLiteral("工作模块:") + caption, firstList);
}

void TFrm_BUSM::buildArchiveForm(CustomerPanel& panel, const QString& step, const char* caption,
                                 Outcome (*archive)(Connection&, const BusinessArchive&), const QString& listSql,
                                 const OrderMeterColumn* meter)
{
    const QByteArray orders = (QLatin1String("sCmbBox") + step + QLatin1Char('1')).toUtf8();
    const QByteArray customer = (QLatin1String("sEdit") + step + QLatin1Char('1')).toUtf8();
    const QByteArray decision = (QLatin1String("sCmbBox") + step + QLatin1Char('2')).toUtf8();
    const QByteArray meterBox = (QLatin1String("sCmbBox") + step + QLatin1Char('3')).toUtf8();
    const QByteArray remark = (QLatin1String("sMemo") + step + QLatin1Char('1')).toUtf8();
    QList<FormField> fields{{"传票号:", orders.constData(), FormField::PickCombo}, {"用户编号:", customer.constData()}};
    // The label bytes are held here so the pointer stored in the meter field stays valid while
    // buildStepForm runs. Without a meter, no meter row is added and the panel is 30 lower.
    const QByteArray label = meter ? meterLabel(*meter) : QByteArray();
    if (meter)
        fields << FormField{label.constData(), meterBox.constData(), FormField::PickCombo};
    fields << FormField{"执行情况:", decision.constData(), FormField::PickCombo, kYesNo}
           << FormField{"执行说明:", remark.constData(), FormField::Memo};
    buildStepForm(panel, step, 320, meter ? 260 : 230, fields, caption, [this, &panel, step, archive, listSql] {
        finishStep(archive(*SharedConnection, archiveInput(step)), panel, listSql);
    });
    // Here the meter box may offer the order's choices, unlike the construction form.
    if (meter)
        linkOrderMeter(control<QComboBox>(QString::fromUtf8(orders)), control<QComboBox>(QString::fromUtf8(meterBox)), *meter,
                       true);
}

// Labels the meter row with its column name plus a colon, e.g. column "水表编号" gives "水表编号:".
QByteArray TFrm_BUSM::meterLabel(const OrderMeterColumn& where)
{
    return (where.column + QLatin1Char(':')).toUtf8();
}

void TFrm_BUSM::linkOrderMeter(QComboBox* orders, QComboBox* box, const OrderMeterColumn& where, bool chooses)
{
    // Shared view logic. It reads the chosen order's meter data only when the item carries a
    // non-null row id and the shared connection is open; otherwise the view stays
    // default-constructed.
    auto show = [this, orders, box, where, chooses] {
        OrderMeterView view;
        const QVariant id = chosenRow(orders);
        if (id.isValid() && !id.isNull() && SharedConnection && SharedConnection->isOpen())
            readOrShow([&] { view = orderMeterView(*SharedConnection, where, id); });
        // Choices are offered, and the box enabled, only when chooses is set and the view lists
        // some. Otherwise the box holds just the order's own meter, selected with signals blocked,
        // and is disabled.
        const bool offer = chooses && !view.choices.isEmpty();
        fillCombo(box, offer ? view.choices : QStringList{view.meter});
        if (!offer) {
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(0);
        }
        box->setEnabled(offer);
    };
    // Stored per orders combo so that fillStepList can rerun it after refilling the combo under a
    // signal blocker, when currentIndexChanged does not fire.
    orderMeterShows_.insert(orders, show);
    connect(orders, &QComboBox::currentIndexChanged, this, show);
    // Run once now so the meter box matches the combo before any change.
    show();
}

// For each suffix n, pairs the order combo sCmbBox<letter>n with the customer edit sEdit<letter>n.
void TFrm_BUSM::linkOrderCombos(CustomerPanel& panel, std::initializer_list<const char*> steps)
{
    for (const char* n : steps)
        linkOrderCombo(control<QComboBox>(QStringLiteral("sCmbBox") + panel.letter + QLatin1String(n)),
                       control<QLineEdit>(QStringLiteral("sEdit") + panel.letter + QLatin1String(n)));
}

void TFrm_BUSM::applyOnDoubleClick(CustomerPanel& panel, const QString& button)
{
    // The panel is captured by reference. The double-click acts only while its search sub-panel is
    // open, and then clicks the named button as the user would.
    connect(panel.grid, &QTableView::doubleClicked, this, [this, &panel, button] {
        if (CurrentSubPanel == panel.search)
            control<QPushButton>(button)->click();
    });
}

// Archive steps need the master-meter keeper right and fill no staff combos. They clear the order,
// decision, customer and remark controls before opening.
void TFrm_BUSM::openArchiveStep(CustomerPanel& panel, const QString& step, const QString& caption, const QString& listSql,
                                const QString& orderColumn, bool reshowMain)
{
    const QString orders = QLatin1String("sCmbBox") + step + QLatin1Char('1');
    openStep(panel, Right::MasterMeterKeeper, QLatin1String("sPanFrm") + step, caption, listSql, orders, {},
             {orders, QLatin1String("sCmbBox") + step + QLatin1Char('2'), QLatin1String("sEdit") + step + QLatin1Char('1'),
              QLatin1String("sMemo") + step + QLatin1Char('1')},
             orderColumn, reshowMain);
}

// Construction steps need the builder right, refill the fitter combo from the staff query and list
// orders by the 传票号 column.
void TFrm_BUSM::openConstructionStep(CustomerPanel& panel, const QString& step, const QString& caption,
                                     const QString& listSql, bool reshowMain)
{
    const QString orders = QLatin1String("sCmbBox") + step + QLatin1Char('1');
    const QString fitter = QLatin1String("sCmbBox") + step + QLatin1Char('2');
    openStep(panel, Right::Builder, QLatin1String("sPanFrm") + step, caption, listSql, orders,
             {{fitter, staffSql(QStringLiteral("施工人员"))}}, {orders, fitter, QLatin1String("sEdit") + step + QLatin1Char('1')},
             QStringLiteral("传票号"), reshowMain);
}

// Names that match no combo, line edit or plain text edit are skipped.
void TFrm_BUSM::clearControls(const QStringList& names)
{
    for (const QString& name : names) {
        if (auto* c = control<QComboBox>(name))
            clearText(c);
        else if (auto* e = control<QLineEdit>(name))
            e->clear();
        else if (auto* m = control<QPlainTextEdit>(name))
            m->clear();
    }
}

// Order matters here. The right is checked before anything changes. Then the open sub-panel is
// closed and the staff combos and the list are refilled; only after that are the inputs cleared
// and the sub-panel opened. A failed list load returns false with no sub-panel open.
bool TFrm_BUSM::openStep(CustomerPanel& panel, Right right, const QString& subPanel, const QString& caption,
                         const QString& listSql, const QString& orderCombo, const QList<std::pair<QString, QString>>& staff,
                         const QStringList& clear, const QString& orderColumn, bool reshowMain)
{
    if (!rightOrRefuse(right))
        return false;
    closeSubPanel();
    if (reshowMain) {
        panel.main->hide();
        panel.main->show();
    }
    for (const auto& [combo, sql] : staff)
        FillComboFromQuery(control<QComboBox>(combo), sql);
    if (!fillStepList(panel, control<QComboBox>(orderCombo), listSql, orderColumn))
        return false;
    clearControls(clear);
    openSubPanel(control<QGroupBox>(subPanel), caption);
    return true;
}

// Loads the grid with sql, then fills the order combo from the same result. Each item shows the
// trimmed order-column value and carries the row id, or a null value when the result has no row-id
// column. An empty result gives one blank item, and the combo ends with no current item.
bool TFrm_BUSM::fillStepList(CustomerPanel& panel, QComboBox* orders, const QString& sql, const QString& orderColumn)
{
    if (!fillList(panel.grid, sql))
        return false;
    // Blocks the combo's signals for the rest of the call so the customer and meter handlers do
    // not fire once per added item. The meter view is rerun explicitly afterwards.
    const QSignalBlocker blocker(orders);
    orders->clear();
    PagedListModel* model = listQuery();
    const int col = model->record().indexOf(orderColumn);
    const int idCol = model->record().indexOf(QLatin1String(kOrderRowColumn));
    if (model->rowCount() == 0)
        orders->addItem(QString());
    // Each item carries its row: two orders may share a number.
    for (int r = 0; r < model->rowCount(); ++r)
        orders->addItem(trimBlanks(model->data(model->index(r, col)).toString()),
                        idCol < 0 ? QVariant() : model->data(model->index(r, idCol)));
    // No order is preselected, so the user must choose one.
    orders->setCurrentIndex(-1);
    if (const auto show = orderMeterShows_.value(orders))
        show();
    return true;
}

void TFrm_BUSM::linkOrderCombo(QComboBox* orders, QLineEdit* customer)
{
    // The customer shown is the order's; the step takes it from the order, so the box is not typed in.
    customer->setReadOnly(true);
    // Each change of order text sets the customer box from orderCustomerNo of that text.
    connect(orders, &QComboBox::currentTextChanged, this,
            [customer](const QString& text) { customer->setText(orderCustomerNo(text)); });
}

void TFrm_BUSM::finishStep(const Outcome& outcome, CustomerPanel& panel, const ListSource& list)
{
    finishStep(outcome, panel.grid, list);
}

// The outcome is always shown. Only when it is done are the list reloaded and the sub-panel
// closed, so a refused step leaves the form open for correction.
bool TFrm_BUSM::finishStep(const Outcome& outcome, QTableView* grid, const ListSource& list)
{
    outcome.show();
    if (!outcome.done())
        return false;
    fillList(grid, list);
    closeSubPanel();
    return true;
}
