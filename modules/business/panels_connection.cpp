// The single new connection (业务新装) and its printout.
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QVBoxLayout>

#include "form_kit.h"
#include "busm_window.h"
#include "quorvel/fields.h"
#include "new_connection.h"
#include "numbering.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "work_order_print.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

namespace {

// These overloads let the submit handlers read a combo box, a line edit or a memo with the same
// call.
QString text(QComboBox* box) { return box->currentText(); }
QString text(QLineEdit* box) { return box->text(); }
QString text(QPlainTextEdit* box) { return box->toPlainText(); }

// Adds the labelled row and hands the control back, so a field can be created, placed and stored
// in one expression.
template <class W>
W* labelled(QFormLayout* form, const QString& label, W* control)
{
    form->addRow(label, control);
    return control;
}

// Room for the titles, three materials and the empty row after them; a longer list scrolls.
constexpr int kMaterialGridRows = 5;

// A material grid asks for room for every column of its text and for kMaterialGridRows rows, in the
// font it has: its panel grows to that instead of hiding rows or columns behind scroll bars.
class MaterialGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    QSize minimumSizeHint() const override
    {
        // As wide as the columns will be once sized to their text (the header's share included), with
        // the vertical scroll bar's room kept, so that a longer list still shows every column.
        const int frame = 2 * frameWidth();
        int width = frame + verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < columnCount(); ++c)
            width += qBound(horizontalHeader()->minimumSectionSize(),
                            qMax(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c)),
                            horizontalHeader()->maximumSectionSize());
        // The height comes from row 0, the titles row, or from the header's hint if that is
        // larger. Example: 24 px rows and a 1 px frame give 2 + 5 × 24 = 122 px.
        const int row = qMax(sizeHintForRow(0), verticalHeader()->sectionSizeHint(0));
        return {width, frame + kMaterialGridRows * row};
    }
    // Preferred and minimum size are the same, so the layout gives the grid exactly the room it
    // asks for.
    QSize sizeHint() const override { return minimumSizeHint(); }
};

}  // namespace

// Builds a read-only material grid. Its rows are the titles in row 0, then one row per material,
// then one empty entry row at the end; materialRows and appendMaterial read and write it that way.
QTableWidget* quorvel::business::materialGrid(QWidget* parent, const QString& name)
{
    auto* grid = new MaterialGrid(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row 0 holds the titles: the toolkit's numbered headers would only stand above them.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);  // a row is one line high, whatever width its columns have yet
    // The layout asks again whenever the text or the font changes the columns.
    grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    resetMaterialGrid(grid, 1);
    return grid;
}

void quorvel::business::onMaterialCellSelected(QTableWidget* grid, QObject* context, std::function<void(int row)> selected)
{
    // A click on the current cell moves nothing, and a move by the keys is no click: each counts.
    QObject::connect(grid, &QTableWidget::cellClicked, context, [selected](int row, int) { selected(row); });
    // The current cell becomes (-1, -1) when it is cleared, as startSurveyMaterials does; that row
    // is skipped. A click that also moves the current cell calls selected twice with the same row.
    QObject::connect(grid, &QTableWidget::currentCellChanged, context, [selected](int row, int, int, int) {
        if (row >= 0)
            selected(row);
    });
}

// Leaves out row 0 (the titles) and the last row (the empty entry row). Example: with 5 rows it
// returns rows 1 to 3; with 2 or fewer rows it returns nothing.
QList<MaterialRow> quorvel::business::materialRows(QTableWidget* grid)
{
    QList<MaterialRow> rows;
    for (int r = 1; r < grid->rowCount() - 1; ++r)
        rows.append({cellText(grid, r, 0), cellText(grid, r, 1), cellText(grid, r, 2), cellText(grid, r, 3)});
    return rows;
}

// Columns 0 to 3 hold name, price, quantity and amount, the same order that materialRows reads
// back.
static void setMaterialRow(QTableWidget* grid, int r, const MaterialRow& row)
{
    setCell(grid, r, 0, row.name);
    setCell(grid, r, 1, row.price);
    setCell(grid, r, 2, row.quantity);
    setCell(grid, r, 3, row.amount);
}

// Writes the material into the empty last row and adds a new empty row after it. Example: 3 rows,
// so row 2 is filled and the count becomes 4.
void quorvel::business::appendMaterial(QTableWidget* grid, const MaterialRow& row)
{
    const int r = grid->rowCount() - 1;
    setMaterialRow(grid, r, row);
    grid->setRowCount(r + 2);
}

// The materials go into rows 1 onward, below the titles row.
void quorvel::business::showMaterials(QTableWidget* grid, const QList<MaterialRow>& rows)
{
    resetMaterialGrid(grid, rows.size() + 1);
    for (int i = 0; i < rows.size(); ++i)
        setMaterialRow(grid, i + 1, rows[i]);
}

// Refills the box with one entry per material, written as material-spec/price, with the price from
// Decimal at scale 2 and left blank when null. Signals are blocked while the box is refilled. It
// returns false only on a database error; an empty table gives a single "-/" entry.
bool TFrm_BUSM::fillMaterialCombo(QComboBox* box)
{
    const QSignalBlocker blocker(box);
    box->clear();
    try {
        QSqlQuery q = SharedConnection->exec(QStringLiteral("select 材料, 规格, 单价 from C_材料设置 order by id"));
        while (q.next())
            box->addItem(trimBlanks(q.value(0).toString()) + QLatin1Char('-') + trimBlanks(q.value(1).toString()) +
                         QLatin1Char('/') + (q.value(2).isNull() ? QString() : Decimal::fromVariant(q.value(2), 2).toString()));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
    if (box->count() == 0)
        box->addItem(QStringLiteral("-/"));
    return true;
}

void TFrm_BUSM::startSurveyMaterials(QTableWidget* grid)
{
    resetMaterialGrid(grid, 1);
    // A row chosen in an earlier survey names some other material in this one.
    grid->setCurrentCell(-1, -1);
    grid->clearSelection();
    // 0 means no material is chosen, since row 0 holds the titles.
    SelectedMaterialRow = 0;
}

// Asks first, then needs a chosen material row. It moves every later row one up over the chosen
// row, so the empty entry row also moves up, then drops the old last row. Example: 5 rows with row
// 2 chosen: row 3 goes to row 2, the empty row 4 goes to row 3, and 4 rows remain.
void TFrm_BUSM::deleteChosenMaterial(QTableWidget* grid, const QString& noneText)
{
    const bool yes = Messages::ask(QStringLiteral("客户申请提示"), QStringLiteral("数据删除不可回复,你确实要删除材料的信息吗?"));
    if (SelectedMaterialRow == 0) {
        Messages::info(kHint, noneText);
        return;
    }
    // The empty entry row (and any row past it) is not a material: deleting it would lose the entry row.
    const int last = grid->rowCount() - 1;
    if (!yes || SelectedMaterialRow >= last)
        return;
    for (int r = SelectedMaterialRow; r < last; ++r)
        for (int c = 0; c < 4; ++c)
            setCell(grid, r, c, cellText(grid, r + 1, c));
    grid->setRowCount(last);
}

// Each of the five step buttons passes through this check. It needs the applicant right and closes
// any open sub panel.
bool TFrm_BUSM::enterConnectionStep()
{
    if (!rightGranted(Right::Applicant, kHint, kNoRight))
        return false;
    closeSubPanel();
    return true;
}

// Builds the single connection panel: a tool column for the five stages and the overview grid
// sDBGridC1. Each stage has its own dialog panel, and the submit button of each stage carries the
// order on to the next one.
void TFrm_BUSM::buildConnectionPanel()
{
    sPanFrmC = mainPanel(clientArea(), QStringLiteral("sPanFrmC"));
    QVBoxLayout* layout = toolPanel(sPanFrmC, {{"bsSkinSpeedButton1", "用户申请", [this] { bsSkinSpeedButton1Click(); }},
                                               {"bsSkinSpeedButton2", "报装勘查", [this] { bsSkinSpeedButton2Click(); }},
                                               {"bsSkinSpeedButton3", "报装缴费", [this] { bsSkinSpeedButton3Click(); }},
                                               {"bsSkinSpeedButton4", "报装施工", [this] { bsSkinSpeedButton4Click(); }},
                                               {"bsSkinSpeedButton5", "检验归档", [this] { bsSkinSpeedButton5Click(); }},
                                               {"bsSkinSpeedButton6", "关闭", [this] { closeMainPanel(); }}});
    sDBGridC1 = grid(sPanFrmC, QStringLiteral("sDBGridC1"));
    layout->addWidget(sDBGridC1);


    // 用户申请.
    sPanFrmC1 = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmC1"), 449, 185);
    {
        auto* grid = new QGridLayout(sPanFrmC1);
        auto* left = new QFormLayout;
        auto* right = new QFormLayout;
        grid->addLayout(left, 0, 0);
        grid->addLayout(right, 0, 1);
        sEditC11 = labelled(left, QStringLiteral("申请日期："), edit(sPanFrmC1, QStringLiteral("sEditC11")));
        sEditC12 = labelled(left, QStringLiteral("传票号："), edit(sPanFrmC1, QStringLiteral("sEditC12")));
        sEditC13 = labelled(left, QStringLiteral("用户编号:"), edit(sPanFrmC1, QStringLiteral("sEditC13")));
        sEditC14 = labelled(left, QStringLiteral("户主姓名："), edit(sPanFrmC1, QStringLiteral("sEditC14")));
        sEditC15 = labelled(left, QStringLiteral("家庭住址："), edit(sPanFrmC1, QStringLiteral("sEditC15")));
        sEditC16 = labelled(right, QStringLiteral("联系人"), edit(sPanFrmC1, QStringLiteral("sEditC16")));
        sEditC17 = labelled(right, QStringLiteral("联系电话："), edit(sPanFrmC1, QStringLiteral("sEditC17")));
        sCmbBoxC11 = labelled(right, QStringLiteral("用水性质："), textCombo(sPanFrmC1, QStringLiteral("sCmbBoxC11"), true));
        sCmbBoxC12 = labelled(right, QStringLiteral("用户性质："),
                              textCombo(sPanFrmC1, QStringLiteral("sCmbBoxC12"), true,
                                        {QStringLiteral("集体用水"), QStringLiteral("个人用水")}));
        sCmbBoxC13 = labelled(right, QStringLiteral("收费方式"),
                              textCombo(sPanFrmC1, QStringLiteral("sCmbBoxC13"), true,
                                        {QStringLiteral("(基数+用水量)*用水单价"), QStringLiteral("用水量*用水单价"),
                                         QStringLiteral("基数*用水单价")}));
        auto* row = new QHBoxLayout;
        grid->addLayout(row, 1, 0, 1, 2);
        addButtons(sPanFrmC1, row, {{"sButC12", "提交勘查", [this] { sButC12Click(); }},
                                    {"sButC13", "关闭", [this] { closeSubPanel(); }}});
    }

    // 报装勘查.
    sPanFrmC2 = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmC2"), 449, 281);
    {
        auto* grid = new QGridLayout(sPanFrmC2);
        auto* left = new QFormLayout;
        auto* right = new QFormLayout;
        grid->addLayout(left, 0, 0);
        grid->addLayout(right, 0, 1);
        sCmbBoxC21 = labelled(left, QStringLiteral("传票号"), textCombo(sPanFrmC2, QStringLiteral("sCmbBoxC21"), true));
        sCmbBoxC22 = labelled(left, QStringLiteral("所属总表："), textCombo(sPanFrmC2, QStringLiteral("sCmbBoxC22"), false));
        sCmbBoxC23 = labelled(left, QStringLiteral("总表维护："), textCombo(sPanFrmC2, QStringLiteral("sCmbBoxC23"), false));
        sEditC21 = labelled(left, QStringLiteral("所属账本："), edit(sPanFrmC2, QStringLiteral("sEditC21")));
        sEditC22 = labelled(left, QStringLiteral("账本序号:"), edit(sPanFrmC2, QStringLiteral("sEditC22")));
        sCmbBoxC24 = labelled(right, QStringLiteral("水表口径："), textCombo(sPanFrmC2, QStringLiteral("sCmbBoxC24"), false));
        sEditC23 = labelled(right, QStringLiteral("最小需量:"), edit(sPanFrmC2, QStringLiteral("sEditC23")));
        sCmbBoxC25 = labelled(right, QStringLiteral("勘查结果："), textCombo(sPanFrmC2, QStringLiteral("sCmbBoxC25"), true, kYesNo));
        sCmbBoxC26 = labelled(right, QStringLiteral("勘查人员："), textCombo(sPanFrmC2, QStringLiteral("sCmbBoxC26"), true));
        sMemoC21 = labelled(right, QStringLiteral("勘查备注："), memo(sPanFrmC2, QStringLiteral("sMemoC21")));
        // The material choice and its quantity sit outside the forms, in their own row with the
        // add and delete buttons.
        sCmbBoxC27 = textCombo(sPanFrmC2, QStringLiteral("sCmbBoxC27"), true);
        sEditC24 = edit(sPanFrmC2, QStringLiteral("sEditC24"));
        auto* materialRow = new QHBoxLayout;
        grid->addLayout(materialRow, 1, 0, 1, 2);
        materialRow->addWidget(new QLabel(QStringLiteral("材料："), sPanFrmC2));
        materialRow->addWidget(sCmbBoxC27);
        materialRow->addWidget(new QLabel(QStringLiteral("数量："), sPanFrmC2));
        materialRow->addWidget(sEditC24);
        addButtons(sPanFrmC2, materialRow, {{"sButC22", "加入清单", [this] { sButC22Click(); }},
                                            {"sButC21", "删除所选", [this] { sButC21Click(); }}});
        sStringGridC21 = materialGrid(sPanFrmC2, QStringLiteral("sStringGridC21"));
        onMaterialCellSelected(sStringGridC21, this, [this](int row) { sStringGridC21SelectCell(row); });
        grid->addWidget(sStringGridC21, 2, 0, 1, 2);
        auto* row = new QHBoxLayout;
        grid->addLayout(row, 3, 0, 1, 2);
        addButtons(sPanFrmC2, row, {{"sButC24", "提交缴费", [this] { sButC24Click(); }},
                                    {"sButC25", "关闭", [this] { closeSubPanel(); }}});
    }

    // 报装缴费.
    sPanFrmC3 = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmC3"), 385, 249);
    {
        auto* grid = new QGridLayout(sPanFrmC3);
        grid->setAlignment(Qt::AlignTop);
        auto* form = new QFormLayout;
        grid->addLayout(form, 0, 0);
        sCmbBoxC31 = labelled(form, QStringLiteral("传票号："), textCombo(sPanFrmC3, QStringLiteral("sCmbBoxC31"), true));
        sEditC31 = labelled(form, QStringLiteral("开户费："), edit(sPanFrmC3, QStringLiteral("sEditC31"), true));
        sEditC32 = labelled(form, QStringLiteral("材料费："), edit(sPanFrmC3, QStringLiteral("sEditC32")));
        sEditC33 = labelled(form, QStringLiteral("其他："), edit(sPanFrmC3, QStringLiteral("sEditC33")));
        sEditC34 = labelled(form, QStringLiteral("预收水费"), edit(sPanFrmC3, QStringLiteral("sEditC34")));
        auto* buttons = new QVBoxLayout;
        grid->addLayout(buttons, 0, 1);
        addButtons(sPanFrmC3, buttons, {{"sButC34", "材料清单", [this] { sButC34Click(); }},
                                        {"sButC32", "提交施工", [this] { sButC32Click(); }},
                                        {"sButC31", "关闭", [this] { closeSubPanel(); }}});
        // The material grid and its buttons lie in the part below the fold. sButC34Click folds it
        // open and sButC36Click folds it shut.
        QWidget* below = partBelowFold(sPanFrmC3);
        grid->addWidget(below, 1, 0, 1, 2);
        auto* lowerRow = flush(new QHBoxLayout(below));
        lowerRow->setSpacing(grid->horizontalSpacing());
        sStringGridC31 = materialGrid(below, QStringLiteral("sStringGridC31"));
        lowerRow->addWidget(sStringGridC31);
        auto* lower = new QVBoxLayout;
        lowerRow->addLayout(lower);
        addButtons(below, lower, {{"sButC37", "结算材料费", [this] { sButC37Click(); }},
                                  {"sButC36", "关闭", [this] { sButC36Click(); }}});
    }

    // 报装施工.
    sPanFrmC4 = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmC4"), 377, 225);
    {
        auto* form = new QFormLayout(sPanFrmC4);
        sCmbBoxC41 = labelled(form, QStringLiteral("传票号："), textCombo(sPanFrmC4, QStringLiteral("sCmbBoxC41"), true));
        sCmbBoxC42 = labelled(form, QStringLiteral("水表编号"), textCombo(sPanFrmC4, QStringLiteral("sCmbBoxC42"), true));
        sCmbBoxC43 = labelled(form, QStringLiteral("施工人员"), textCombo(sPanFrmC4, QStringLiteral("sCmbBoxC43"), true));
        sEditC41 = labelled(form, QStringLiteral("施工日期"), edit(sPanFrmC4, QStringLiteral("sEditC41")));
        sEditC41->setPlaceholderText(QStringLiteral("(日期格式:如:2008-08-15)"));
        sEditC41->setToolTip(QStringLiteral("(日期格式:如:2008-08-15)"));
        sMemoC41 = labelled(form, QStringLiteral("施工备注"), memo(sPanFrmC4, QStringLiteral("sMemoC41")));
        auto* row = new QHBoxLayout;
        form->addRow(row);
        addButtons(sPanFrmC4, row, {{"sButC42", "提交归档", [this] { sButC42Click(); }},
                                    {"sButC41", "关闭", [this] { sButC41Click(); }}});
    }

    // 归档入库.
    sPanFrmC5 = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmC5"), 338, 209);
    {
        auto* form = new QFormLayout(sPanFrmC5);
        sCmbBoxC51 = labelled(form, QStringLiteral("传票号："), textCombo(sPanFrmC5, QStringLiteral("sCmbBoxC51"), true));
        sMemoC51 = labelled(form, QStringLiteral("用户评价："), memo(sPanFrmC5, QStringLiteral("sMemoC51")));
        sMemoC52 = labelled(form, QStringLiteral("验收备注："), memo(sPanFrmC5, QStringLiteral("sMemoC52")));
        auto* row = new QHBoxLayout;
        form->addRow(row);
        addButtons(sPanFrmC5, row, {{"sButC52", "归档入库", [this] { sButC52Click(); }},
                                    {"sButC51", "关闭", [this] { closeSubPanel(); }}});
    }
}

// Limits each box to its column of the table. The first database error stops the rest of the boxes
// and is shown.
void TFrm_BUSM::limitBoxes(const QString& table, std::initializer_list<std::pair<QLineEdit*, const char*>> boxes)
{
    try {
        for (const auto& [box, column] : boxes)
            fields::limitToColumn(box, *SharedConnection, table, QString::fromUtf8(column));
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

// Finds each control by object name; when no line edit has that name, a combo box's line edit is
// used. Names that match neither are skipped.
void TFrm_BUSM::limitNamedBoxes(const QString& table, const QList<std::pair<QString, QString>>& boxes)
{
    try {
        for (const auto& [name, column] : boxes) {
            QLineEdit* box = control<QLineEdit>(name);
            if (!box)
                if (auto* combo = control<QComboBox>(name))
                    box = combo->lineEdit();
            if (box)
                fields::limitToColumn(box, *SharedConnection, table, column);
        }
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

// Each item shows the trimmed order number and holds the row id as its data. With no orders a
// single empty item is added. Index -1 leaves nothing chosen until the user picks an order. After
// an error the box keeps whatever was added before it.
void TFrm_BUSM::fillOrderCombo(QComboBox* box, const QString& state)
{
    const QSignalBlocker blocker(box);
    box->clear();
    try {
        const auto orders = ordersInState(*SharedConnection, state);
        if (orders.isEmpty())
            box->addItem(QString());
        for (const auto& [number, id] : orders)
            box->addItem(trimBlanks(number), id);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    box->setCurrentIndex(-1);
}

QVariant TFrm_BUSM::chosenRow(QComboBox* box) const
{
    // Two orders may share a number: the row is the item chosen, not the first with its text.
    const int index = box->currentIndex();
    // Typed text that differs from the chosen item gives a null row. Example: "C001" chosen and
    // then edited to "C002" gives QVariant().
    return index >= 0 && box->itemText(index) == box->currentText() ? box->itemData(index) : QVariant();
}

QVariant TFrm_BUSM::chosenRow(const QString& comboName) const
{
    return chosenRow(control<QComboBox>(comboName));
}

// ---- opening the panel ----

void TFrm_BUSM::bsSkinButton4Click()
{
    // The meter model list is filled once, when the panel opens, and not again on each survey.
    if (!connectionOpen())
        return;
    FillComboFromQuery(sCmbBoxC24, QStringLiteral("select 水表型号 from E_水表型号 order by 水表型号"));
    openMainPanel(sPanFrmC, sDBGridC1, QStringLiteral("业务新装"), QStringLiteral("进入业务管理->业务新装系统"),
                  QStringLiteral("工作模块:业务新装"), overviewList());
}

// ---- application ----

void TFrm_BUSM::bsSkinSpeedButton1Click()
{
    // Proposes a customer number from the count of stored orders and an order number from the
    // prefix and that customer. Both are kept as properties so the submit can tell whether the
    // user changed them.
    if (!enterConnectionStep())
        return;
    FillComboFromQuery(sCmbBoxC11, QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"));
    if (!fillList(sDBGridC1, applicationList()))
        return;
    // The list shows its first rows only: the number comes from the count of every row of it.
    qlonglong listed = 0;
    if (!readOrShow([&] { listed = connectionOrderCount(*SharedConnection); }))
        return;
    sEditC11->setText(today());
    const QString customer = customerNumberFor(listed);
    sEditC12->setText(newConnectionOrderNumber(OrderPrefix, customer));
    sEditC13->setText(customer);
    for (QLineEdit* e : {sEditC14, sEditC15, sEditC16, sEditC17})
        e->clear();
    clearText(sCmbBoxC11);
    clearText(sCmbBoxC12);
    limitBoxes(QStringLiteral("F_报装申请"), {{sEditC12, "传票号"}, {sEditC13, "用户编号"}, {sEditC14, "申请户主"},
                                             {sEditC15, "家庭住址"}, {sEditC16, "联系人"}, {sEditC17, "联系电话"}});
    sPanFrmC1->setProperty("proposedOrder", sEditC12->text());
    sPanFrmC1->setProperty("proposedCustomer", sEditC13->text());
    openSubPanel(sPanFrmC1, QStringLiteral("用户申请"));
}

void TFrm_BUSM::sButC12Click()
{
    Application a{text(sEditC11), text(sEditC12), text(sEditC13), text(sEditC14), text(sEditC15),
                  text(sEditC16), text(sEditC17), text(sCmbBoxC11), text(sCmbBoxC12), text(sCmbBoxC13)};
    a.prefix = OrderPrefix;
    // renumber is true only when both proposed numbers were left unchanged.
    a.renumber = sEditC12->text() == sPanFrmC1->property("proposedOrder").toString() &&
                 sEditC13->text() == sPanFrmC1->property("proposedCustomer").toString();
    QString stored;
    QVariant storedRow;
    // stored receives the order number that was actually stored, and storedRow receives its row;
    // the printout below uses both.
    const Outcome outcome = submitApplication(*SharedConnection, a, &stored, &storedRow);
    outcome.show();
    if (!outcome.done())
        return;
    // Another desk stored an application since the numbers were proposed.
    if (stored != trimBlanks(a.orderNo))
        Messages::plain(QString::fromLatin1(Messages::kErrorCaption), storedNumberText(stored));
    fillList(sDBGridC1, applicationList());
    closeSubPanel();
    // The print question comes only after the list is refreshed and the dialog is closed.
    PrintConnectionWorkOrder(stored, QStringLiteral("新装勘察"), false, false, false, storedRow);
}

// ---- survey ----

void TFrm_BUSM::bsSkinSpeedButton2Click()
{
    // Orders in state "2" are offered. The panel does not open if the material list or the
    // overview list fails to load.
    if (!enterConnectionStep())
        return;
    FillComboFromQuery(sCmbBoxC23, QStringLiteral("select 职工姓名 from A_职工信息 where 总表维护='1'"));
    if (!fillMaterialCombo(sCmbBoxC27))
        return;
    startSurveyMaterials(sStringGridC21);
    fillOrderCombo(sCmbBoxC21, QStringLiteral("2"));
    FillComboFromQuery(sCmbBoxC22, QStringLiteral("select 总表名称 from D_总表信息 order by id"));
    FillComboFromQuery(sCmbBoxC26, QStringLiteral("select 职工姓名 from A_职工信息 where 勘察人员='1'"));
    if (!fillList(sDBGridC1, surveyListSql()))
        return;
    // The text is cleared after filling, so the lists keep their items but nothing is chosen.
    for (QComboBox* c : {sCmbBoxC21, sCmbBoxC22, sCmbBoxC23, sCmbBoxC24, sCmbBoxC25, sCmbBoxC26, sCmbBoxC27})
        clearText(c);
    for (QLineEdit* e : {sEditC21, sEditC22, sEditC23, sEditC24})
        e->clear();
    sMemoC21->clear();
    limitBoxes(QStringLiteral("F_报装申请"), {{sEditC21, "所属账本"}, {sEditC22, "账本序号"}, {sEditC23, "最小需量"}});
    openSubPanel(sPanFrmC2, QStringLiteral("报装勘查"));
}

// Parses the chosen material and the quantity. Bad input shows an error and leaves the grid as it
// was; good input is appended and both inputs are cleared.
void TFrm_BUSM::sButC22Click()
{
    const auto row = materialFromChoice(text(sCmbBoxC27), text(sEditC24));
    if (!row) {
        Messages::error(materialChoiceError(text(sCmbBoxC27), text(sEditC24)));
        return;
    }
    appendMaterial(sStringGridC21, *row);
    sEditC24->clear();
    clearText(sCmbBoxC27);
}

void TFrm_BUSM::sStringGridC21SelectCell(int row)
{
    // A selection made while another sub panel is current counts as no selection.
    SelectedMaterialRow = CurrentSubPanel == sPanFrmC2 ? row : 0;
}

void TFrm_BUSM::sButC21Click()
{
    deleteChosenMaterial(sStringGridC21, QStringLiteral("选择你要删除的材料!"));
}

// Collects the survey; rowId is null when the order number was typed rather than chosen. The
// printout flags grow by one per stage: survey passes true, false, false; payment true, true,
// false; construction all three true.
void TFrm_BUSM::sButC24Click()
{
    Survey s;
    s.rowId = chosenRow(sCmbBoxC21);
    s.orderNo = text(sCmbBoxC21);
    s.master = text(sCmbBoxC22);
    s.maintainer = text(sCmbBoxC23);
    s.book = text(sEditC21);
    s.position = text(sEditC22);
    s.model = text(sCmbBoxC24);
    s.minimum = text(sEditC23);
    s.result = text(sCmbBoxC25);
    s.surveyor = text(sCmbBoxC26);
    s.remark = text(sMemoC21);
    s.materials = materialRows(sStringGridC21);
    if (finishStep(submitSurvey(*SharedConnection, s), sDBGridC1, surveyListSql()))
        PrintConnectionWorkOrder(trimBlanks(s.orderNo), QStringLiteral("提交缴费"), true, false, false, s.rowId);
}

// ---- payment ----

void TFrm_BUSM::bsSkinSpeedButton3Click()
{
    if (!enterConnectionStep())
        return;
    // The opening fee is read first; if that read fails, nothing else is loaded.
    if (!readOrShow([&] { sEditC31->setText(openingFee(*SharedConnection)); }))
        return;
    fillOrderCombo(sCmbBoxC31, QStringLiteral("3"));
    if (!fillList(sDBGridC1, paymentListSql(), {}, 12))
        return;
    resetMaterialGrid(sStringGridC31, 1);
    clearText(sCmbBoxC31);
    for (QLineEdit* e : {sEditC32, sEditC33, sEditC34})
        e->clear();
    // fold runs before and after openSubPanel: the panel is placed with its lower part shown and
    // is left with that part folded away.
    fold(sPanFrmC3, true, 249);
    openSubPanel(sPanFrmC3, QStringLiteral("报装缴费"));
    fold(sPanFrmC3, false, 121);
}

void TFrm_BUSM::sButC34Click()
{
    // An order number is required. The stored list is read by the chosen row, which is null for
    // typed text.
    const QString number = trimBlanks(text(sCmbBoxC31));
    if (number.isEmpty()) {
        Messages::info(kHint, QStringLiteral("你还没有确认传票号,请选择传票号!"));
        return;
    }
    QString stored;
    if (!readOrShow([&] { stored = storedMaterialList(*SharedConnection, chosenRow(sCmbBoxC31)); }))
        return;
    showPaymentMaterials();
    showMaterials(sStringGridC31, parseMaterialList(stored));
    fillList(sDBGridC1, paymentListSql());
    fold(sPanFrmC3, true, 249);
}

void TFrm_BUSM::showPaymentMaterials()
{
    sStringGridC31->show();
}

void TFrm_BUSM::sButC37Click()
{
    // Sums the amount column. When no sum comes back, an error is shown and the material fee is
    // left as it was.
    const auto sum = sumMaterialAmounts(materialRows(sStringGridC31));
    if (!sum) {
        Messages::error(quorvel::notFloatText(QString()));
        return;
    }
    sEditC32->setText(generalNumber(*sum));
}

void TFrm_BUSM::sButC36Click()
{
    // Folds whatever sub panel is current; it does nothing when none is open.
    if (CurrentSubPanel)
        fold(CurrentSubPanel, false, 121);
}

void TFrm_BUSM::sButC32Click()
{
    Payment p;
    p.rowId = chosenRow(sCmbBoxC31);
    p.orderNo = text(sCmbBoxC31);
    p.openingFee = text(sEditC31);
    p.materialFee = text(sEditC32);
    p.otherFee = text(sEditC33);
    p.advance = text(sEditC34);
    p.operatorName = OperatorName;
    p.today = today();
    // An empty advance payment needs a confirmation; declining keeps the panel open with its
    // input.
    if (trimBlanks(p.advance).isEmpty() && !Messages::ask(QStringLiteral("报装缴费提示"), QStringLiteral("该户没有预交水费")))
        return;
    if (finishStep(submitPayment(*SharedConnection, p), sDBGridC1, paymentListSql()))
        PrintConnectionWorkOrder(trimBlanks(p.orderNo), QStringLiteral("提交施工"), true, true, false, p.rowId);
}

// ---- construction ----

void TFrm_BUSM::bsSkinSpeedButton4Click()
{
    if (!enterConnectionStep())
        return;
    fillOrderCombo(sCmbBoxC41, QStringLiteral("4"));
    FillComboFromQuery(sCmbBoxC42, QStringLiteral("select 水表编号 from E_水表信息 where 水表状态='正品' order by id"));
    FillComboFromQuery(sCmbBoxC43, QStringLiteral("select 职工姓名 from A_职工信息 where 施工人员='1'"));
    if (!fillList(sDBGridC1, constructionListSql()))
        return;
    for (QComboBox* c : {sCmbBoxC41, sCmbBoxC42, sCmbBoxC43})
        clearText(c);
    sEditC41->clear();
    sMemoC41->clear();
    openSubPanel(sPanFrmC4, QStringLiteral("报装施工"));
}

// After a successful submit, the list is refreshed with the post-submit query and the panel is
// hidden directly, without closeSubPanel.
void TFrm_BUSM::sButC42Click()
{
    Construction c;
    c.rowId = chosenRow(sCmbBoxC41);
    c.orderNo = text(sCmbBoxC41);
    c.meter = text(sCmbBoxC42);
    c.fitter = text(sCmbBoxC43);
    c.remark = text(sMemoC41);
    c.date = text(sEditC41);
    c.today = today();
    const Outcome outcome = submitConstruction(*SharedConnection, c);
    outcome.show();
    if (!outcome.done())
        return;
    fillList(sDBGridC1, constructionAfterSubmitSql());
    sPanFrmC4->hide();
    PrintConnectionWorkOrder(trimBlanks(c.orderNo), QStringLiteral("检验归档"), true, true, true, c.rowId);
}

void TFrm_BUSM::sButC41Click()
{
    sPanFrmC4->hide();
}

// ---- archiving ----

void TFrm_BUSM::bsSkinSpeedButton5Click()
{
    if (!enterConnectionStep())
        return;
    fillOrderCombo(sCmbBoxC51, QStringLiteral("5"));
    if (!fillList(sDBGridC1, archivingListSql()))
        return;
    clearText(sCmbBoxC51);
    sMemoC51->clear();
    sMemoC52->clear();
    openSubPanel(sPanFrmC5, QStringLiteral("归档入库"));
}

void TFrm_BUSM::sButC52Click()
{
    const Outcome outcome =
        submitArchiving(*SharedConnection, {text(sCmbBoxC51), text(sMemoC51), text(sMemoC52), today(), chosenRow(sCmbBoxC51)});
    outcome.show();
    // Only Refused and Failed keep the panel open; any other outcome refreshes the list and closes
    // it. This stage offers no printout.
    if (outcome.kind == Outcome::Kind::Refused || outcome.kind == Outcome::Kind::Failed)
        return;
    fillList(sDBGridC1, archivingListSql());
    closeSubPanel();
}

// ---- printout ----

void TFrm_BUSM::PrintConnectionWorkOrder(const QString& orderNo, const QString& stage, bool payment, bool construction,
                                         bool archive, const QVariant& rowId)
{
    if (!Messages::ask(kHint, QStringLiteral("你确实要打印报装勘察单?")))
        return;
    WorkOrderSheet sheet;
    if (!readOrShow([&] {
            sheet = loadWorkOrderSheet(*SharedConnection, WorkArea, orderNo, stage, payment, construction, archive, rowId);
        }))
        return;
    // The sheet is painted onto the printer by the runner that previewRunner returns.
    previewRunner()(QStringLiteral("workorder"), workOrderPage(), [&](QPrinter& printer) { paintWorkOrder(printer, sheet); });
}
