#pragma once
#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>

#include "meter_fault.h"
#include "module_window.h"
#include "new_connection.h"
#include "shared_steps.h"
#include "quorvel/outcome.h"

class QPainter;
class QPrinter;
class QTableWidget;
class QVBoxLayout;
class QBoxLayout;

namespace quorvel::business {

// The choices of an archive's decision.
inline const QStringList kYesNo{QStringLiteral("同意"), QStringLiteral("不同意")};

// The material grids: titles in row 0, then `rows` more rows.
void resetMaterialGrid(QTableWidget* grid, int rows);
// A read-only material grid with its titles and one empty entry row.
QTableWidget* materialGrid(QWidget* parent, const QString& name);
// Calls `selected` with the row of every cell the clerk selects in the grid: the one clicked (the current
// one included) and the one the keys move to.
void onMaterialCellSelected(QTableWidget* grid, QObject* context, std::function<void(int row)> selected);
// The rows between the titles and the entry row.
QList<MaterialRow> materialRows(QTableWidget* grid);
// The row goes into the entry row and a new empty entry row follows.
void appendMaterial(QTableWidget* grid, const MaterialRow& row);
// The grid shows the rows below its titles (and an empty row after them).
void showMaterials(QTableWidget* grid, const QList<MaterialRow>& rows);
struct WorkOrderSheet;
class BatchModel;
class PickDelegate;
}

// A business panel on an existing customer: main panel, list grid and the customer search.
struct CustomerPanel {
    QString letter;  // "E", "F", ...
    QGroupBox* main = nullptr;
    QTableView* grid = nullptr;
    QGroupBox* search = nullptr;
    QComboBox* key = nullptr;
    QLineEdit* value = nullptr;
    QRadioButton* exact = nullptr;
    QRadioButton* fuzzy = nullptr;
    int searchWidth = 15;
    // The meters the application offers: a suspension's in service, a resumption's suspended.
    quorvel::business::MeterChoice meterChoice = quorvel::business::MeterChoice::Any;
};

// Runs a survey that prices the meter's water (`survey(rollover, question)`). A reading below the meter's
// latest one asks the reading grid's rollover question: "是" runs it again priced over the meter's largest
// reading; "否" leaves everything as it was (nullopt).
std::optional<quorvel::Outcome> askRollover(const std::function<quorvel::Outcome(bool, bool*)>& survey);

// One control of a step sub-panel.
struct FormField {
    enum Kind { Edit, Combo, PickCombo, Memo, Check };
    const char* label;
    const char* name;
    Kind kind = Edit;
    QStringList items = {};
};
struct FormButton {
    const char* name;
    const char* caption;
    std::function<void()> handler;
};

// The customer-business window: the counter businesses as numbered work orders.
class TFrm_BUSM : public quorvel::ModuleWindow {
    Q_OBJECT
public:
    explicit TFrm_BUSM(QWidget* parent = nullptr);

    // The modal preview of a printout (tests replace it): `paint` draws the page on a printer whose page
    // layout is `page`.
    using PreviewRunner = std::function<void(const QString& jobName, const QPageLayout& page,
                                             const std::function<void(QPrinter&)>& paint)>;
    static PreviewRunner& previewRunner();

    // The captions and texts of the messages the panels share.
    static inline const QString kNoRight = QStringLiteral("你没有此操作权限!");

    QString OrderPrefix;  // work-order prefix, two letters without "-"
    int SelectedMaterialRow = 0;
    // A survey opens on an empty material grid with no row selected.
    void startSurveyMaterials(QTableWidget* grid);
    // Today's date text; today unless set (tests).
    QString Today;
    QString today() const;

    // Shared steps of the panels.
    bool openMainPanel(QGroupBox* panel, QTableView* grid, const QString& caption, const QString& operation,
                       const QString& status, const quorvel::business::ListSource& firstList, bool log = true);
    void openSubPanel(QGroupBox* panel, const QString& caption);
    void closeSubPanel();
    void closeMainPanel();
    void CentreSubPanel(QWidget* panel);
    bool fillList(QTableView* grid, const QString& sql, const QVariantList& params = {}, int width = 10);
    // A list that can hold a whole register: its rows come in pages as the grid scrolls.
    bool fillPagedList(QTableView* grid, const quorvel::PagedSelect& select, int width = 10);
    // Either of the two above.
    bool fillList(QTableView* grid, const quorvel::business::ListSource& list, int width = 10);
    // Opens the list query with `open` and shows it in `grid`; a failure is shown and leaves false.
    bool openList(QTableView* grid, int width, const std::function<void()>& open);
    void showList(QTableView* grid, int width);
    bool FillComboFromQuery(QComboBox* box, const QString& sql, const QVariantList& params = {});
    bool connectionOpen();
    bool rightGranted(quorvel::Right right, const QString& caption, const QString& text);
    bool batchStageRight(int stage);

    // A control of the window by its name (the business panels' many step controls are reached so).
    template <class T>
    T* control(const QString& name) const
    {
        return findChild<T*>(name);
    }
    QGroupBox* buildForm(QWidget* parent, const QString& name, int width, int height, const QList<FormField>& fields,
                         const QList<FormButton>& buttons);
    // Push buttons in a row, each clicking its handler.
    void addButtons(QWidget* parent, QBoxLayout* row, const QList<FormButton>& buttons);
    // The column layout of a main panel, a row of its tool buttons on top (pushed left).
    QVBoxLayout* toolPanel(QGroupBox* panel, const QList<FormButton>& tools);
    void buildCustomerPanel(CustomerPanel& panel, const QString& letter, const QList<FormButton>& tools);
    // Shared steps of the customer businesses.
    void openCustomerSearch(CustomerPanel& panel, const QString& caption, bool resetRadio, bool emptyList,
                            int emptyWidth = 10);
    // The same over the sub-panel left open.
    void showCustomerSearch(CustomerPanel& panel, const QString& caption, bool resetRadio, bool emptyList,
                            int emptyWidth = 10);
    void runCustomerSearch(CustomerPanel& panel);
    // The customer of the list's current row; empty when none.
    QString currentListText(QTableView* grid, const QString& column) const;
    // Checks that the search sub-panel was the last shown, numbers the business and lists the customer's
    // register row. Returns false when nothing opens.
    bool beginApplication(CustomerPanel& panel, QString* customer, QString* number, bool listCustomer = true,
                          bool showStored = false);
    // Runs the step opener: right, combos, list into the work-order combo, cleared inputs, sub-panel.
    // False when the sub-panel does not open.
    bool openStep(CustomerPanel& panel, quorvel::Right right, const QString& subPanel, const QString& caption,
                  const QString& listSql, const QString& orderCombo, const QList<std::pair<QString, QString>>& staff,
                  const QStringList& clear, const QString& orderColumn = QStringLiteral("传票号"), bool reshowMain = false);
    // The archive step (sPanFrm<step>): its order combo, customer, decision and remark start empty.
    void openArchiveStep(CustomerPanel& panel, const QString& step, const QString& caption, const QString& listSql,
                         const QString& orderColumn = QStringLiteral("传票号"), bool reshowMain = false);
    // The construction step (sPanFrm<step>): the fitters in its second combo; order, fitter and customer empty.
    void openConstructionStep(CustomerPanel& panel, const QString& step, const QString& caption, const QString& listSql,
                              bool reshowMain = false);
    // Empties the named combos, line edits and memos.
    void clearControls(const QStringList& names);
    // Refuses (with the message) when the customer search was not the last sub-panel shown.
    bool customerConfirmed(CustomerPanel& panel);
    // Numbers the application of the chosen customer and opens the panel's application sub-panel
    // (sPanFrm<letter>2) with number, customer and date filled and the kind (`kind`, else empty) and reason;
    // `kindTable`: the table whose 申请种类 column limits the kind box.
    void openApplication(CustomerPanel& panel, const QString& caption, const QString& kindTable = QString(),
                         const QString& kind = QString());
    // The application's meter combo `box` offers the `meters` it may name where there are several; its row
    // is hidden otherwise.
    void showMeterChoice(QGroupBox* subPanel, QComboBox* box, const QStringList& meters);
    // The owner's data of the list's current row.
    quorvel::business::OwnerData listedOwner(CustomerPanel& panel) const;
    // The archive sub-panel's input: `step` is the letter and digit of its controls ("E6": sCmbBoxE61 ...).
    quorvel::business::BusinessArchive archiveInput(const QString& step) const;
    QString textOf(const QString& name) const;
    QString textOf(const char* name) const { return textOf(QString::fromUtf8(name)); }
    // A step sub-panel sPanFrm<step> with its buttons sBut<step>2 (`caption`, runs `submit`) and sBut<step>1 (closes).
    QGroupBox* buildStepForm(CustomerPanel& panel, const QString& step, int width, int height, const QList<FormField>& fields,
                             const char* caption, std::function<void()> submit);
    // The application sub-panel sPanFrm<letter>2 of a business whose work orders carry the owner's data: the
    // kind box offers `kind`; the button stores the application through `apply` and lists `list`.
    void buildApplicationForm(CustomerPanel& panel, FormField::Kind kindBox, const QString& kind,
                              quorvel::Outcome (*apply)(quorvel::Connection&, const quorvel::business::FaultApplication&),
                              const quorvel::business::ListSource& list);
    // The construction sub-panel sPanFrm<step>: order combo, customer, the order's meter and fitter; the
    // button runs `build`.
    void buildConstructionForm(CustomerPanel& panel, const QString& step, int height,
                               quorvel::Outcome (*build)(quorvel::Connection&, const QString& orderNo, const QString& fitter,
                                                         const QVariant& rowId),
                               const QString& listSql, const quorvel::business::OrderMeterColumn& meter);
    // Opens a business's main panel on its first list, logging "进入业务管理-><system>".
    void openBusiness(CustomerPanel& panel, const QString& caption, const QString& system,
                      const quorvel::business::ListSource& firstList);
    // The archive sub-panel of a business (sPanFrm<step>): order combo, customer, the order's meter (a
    // business whose orders name one: `meter`), decision, remark and the buttons sBut<step>2 (`caption`:
    // runs `archive`, then lists `listSql`) and sBut<step>1 (closes).
    void buildArchiveForm(CustomerPanel& panel, const QString& step, const char* caption,
                          quorvel::Outcome (*archive)(quorvel::Connection&, const quorvel::business::BusinessArchive&),
                          const QString& listSql, const quorvel::business::OrderMeterColumn* meter = nullptr);
    // A step form's meter box (`box`, labelled with the column) shows the meter of the order chosen in
    // `orders`, read-only. Where the order must still be given one of its customer's several meters, a step
    // that acts on the meter (`chooses`) offers those the business can act on; another shows none.
    void linkOrderMeter(QComboBox* orders, QComboBox* box, const quorvel::business::OrderMeterColumn& where, bool chooses);
    static QByteArray meterLabel(const quorvel::business::OrderMeterColumn& where);
    // Each step's order combo (sCmbBox<letter><step>1) shows its customer in sEdit<letter><step>1.
    void linkOrderCombos(CustomerPanel& panel, std::initializer_list<const char*> steps);
    // A double-click on the list, while the customer search is the sub-panel shown, clicks `button`.
    void applyOnDoubleClick(CustomerPanel& panel, const QString& button);
    bool rightOrRefuse(quorvel::Right right);
    // Fills the step's work-order combo from its list and shows the list; wires nothing.
    bool fillStepList(CustomerPanel& panel, QComboBox* orders, const QString& sql, const QString& orderColumn = QStringLiteral("传票号"));
    void linkOrderCombo(QComboBox* orders, QLineEdit* customer);
    void finishStep(const quorvel::Outcome& outcome, CustomerPanel& panel, const quorvel::business::ListSource& list);
    // Shows the outcome; when done, shows `list` and closes the sub-panel. False when not done.
    bool finishStep(const quorvel::Outcome& outcome, QTableView* grid, const quorvel::business::ListSource& list);

    // 故障管理 (sPanFrmE) and 排污管理 (sPanFrmF).
    void bsSkinButton6Click();
    void bsSkinButton7Click();
    CustomerPanel panelE;
    CustomerPanel panelF;
    // 过户更名 (sPanFrmH) and 销户管理 (sPanFrmI).
    void bsSkinButton9Click();
    void bsSkinButton10Click();
    CustomerPanel panelH;
    CustomerPanel panelI;
    // 暂停管理 (sPanFrmK) and 暂停恢复 (sPanFrmL).
    void bsSkinButton12Click();
    void bsSkinButton15Click();
    CustomerPanel panelK;
    CustomerPanel panelL;
    // 信息修改 (sPanFrmM).
    void bsSkinButton16Click();
    void sGrid_M1DblClick();
    void setSurveyMode(bool on);
    bool surveyMode() const;
    CustomerPanel panelM;
    // 移表管理 (sPanFrmJ).
    void bsSkinButton11Click();
    CustomerPanel panelJ;
    // 批量换表 (sPanFrmG).
    void bsSkinButton8Click();
    void sButG1Click();
    void sButG12Click();
    void sButG4Click();
    void sButG2Click();
    void sButG3Click();
    void sDBGridG1KeyPress();  // Enter
    void showMeterChangeList(const QString& sql, int editable);
    QGroupBox* sPanFrmG = nullptr;
    QTableView* sDBGridG1 = nullptr;
    QGroupBox* sPanFrmG1 = nullptr;
    QComboBox* sCmbBoxG11 = nullptr;
    quorvel::business::BatchModel* meterChangeModel = nullptr;
    quorvel::business::PickDelegate* meterChangePicks = nullptr;
    // 序号调整 (sPanFrmN).
    void bsSkinButton17Click();
    void sBut_N1Click();
    void sBut_N11Click();
    void sGrid_NRowMoved(int from, int to);
    void sGrid_NClick(int row);
    void bsSkinButton18Click();
    void sBut_N2Click();
    QGroupBox* sPanFrmN = nullptr;
    QTableWidget* sGrid_N = nullptr;
    QGroupBox* sPanFrm_N1 = nullptr;
    QComboBox* sCmbBox_N11 = nullptr;
    QGroupBox* sPanFrm_N2 = nullptr;
    QLineEdit* sEdit_N21 = nullptr;
    QLineEdit* sEdit_N22 = nullptr;

    // The new-connection printout.
    // The row printed is `rowId` when valid, else the first of the number.
    void PrintConnectionWorkOrder(const QString& orderNo, const QString& stage, bool payment, bool construction,
                                  bool archive, const QVariant& rowId = QVariant());

    // 业务新装 (sPanFrmC).
    void bsSkinButton4Click();
    void bsSkinSpeedButton1Click();
    void sButC12Click();
    void bsSkinSpeedButton2Click();
    void sButC22Click();
    void sButC21Click();
    void sStringGridC21SelectCell(int row);
    void sButC24Click();
    void bsSkinSpeedButton3Click();
    void sButC34Click();
    void sButC37Click();
    void sButC36Click();
    void sButC32Click();
    void bsSkinSpeedButton4Click();
    void sButC42Click();
    void sButC41Click();
    void bsSkinSpeedButton5Click();
    void sButC52Click();

    // 批量新装 (sPanFrmD).
    void bsSkinButton5Click();
    void sND11Click();
    void sND12Click();
    void sND13Click();
    void sND21Click();
    void sND22Click();
    void N29Click();
    void N32Click();
    void N45Click();
    void N47Click();
    void N48Click();
    void N50Click();
    void sButD12Click();
    void sButD11Click();
    void sDBGridD1KeyPress();  // Enter

    // 业务新装.
    QGroupBox* sPanFrmC = nullptr;
    QTableView* sDBGridC1 = nullptr;
    QGroupBox* sPanFrmC1 = nullptr;
    QLineEdit* sEditC11 = nullptr;
    QLineEdit* sEditC12 = nullptr;
    QLineEdit* sEditC13 = nullptr;
    QLineEdit* sEditC14 = nullptr;
    QLineEdit* sEditC15 = nullptr;
    QLineEdit* sEditC16 = nullptr;
    QLineEdit* sEditC17 = nullptr;
    QComboBox* sCmbBoxC11 = nullptr;
    QComboBox* sCmbBoxC12 = nullptr;
    QComboBox* sCmbBoxC13 = nullptr;
    QGroupBox* sPanFrmC2 = nullptr;
    QComboBox* sCmbBoxC21 = nullptr;
    QComboBox* sCmbBoxC22 = nullptr;
    QComboBox* sCmbBoxC23 = nullptr;
    QLineEdit* sEditC21 = nullptr;
    QLineEdit* sEditC22 = nullptr;
    QComboBox* sCmbBoxC24 = nullptr;
    QLineEdit* sEditC23 = nullptr;
    QComboBox* sCmbBoxC25 = nullptr;
    QComboBox* sCmbBoxC26 = nullptr;
    QPlainTextEdit* sMemoC21 = nullptr;
    QComboBox* sCmbBoxC27 = nullptr;
    QLineEdit* sEditC24 = nullptr;
    QTableWidget* sStringGridC21 = nullptr;
    QGroupBox* sPanFrmC3 = nullptr;
    QComboBox* sCmbBoxC31 = nullptr;
    QLineEdit* sEditC31 = nullptr;
    QLineEdit* sEditC32 = nullptr;
    QLineEdit* sEditC33 = nullptr;
    QLineEdit* sEditC34 = nullptr;
    QTableWidget* sStringGridC31 = nullptr;
    QGroupBox* sPanFrmC4 = nullptr;
    QComboBox* sCmbBoxC41 = nullptr;
    QComboBox* sCmbBoxC42 = nullptr;
    QComboBox* sCmbBoxC43 = nullptr;
    QLineEdit* sEditC41 = nullptr;
    QPlainTextEdit* sMemoC41 = nullptr;
    QGroupBox* sPanFrmC5 = nullptr;
    QComboBox* sCmbBoxC51 = nullptr;
    QPlainTextEdit* sMemoC51 = nullptr;
    QPlainTextEdit* sMemoC52 = nullptr;

    // 批量新装.
    QGroupBox* sPanFrmD = nullptr;
    QTableView* sDBGridD1 = nullptr;
    QGroupBox* sPanFrmD1 = nullptr;
    QLineEdit* sEditD11 = nullptr;
    QLineEdit* sEditD12 = nullptr;
    QComboBox* sCmbBoxD11 = nullptr;
    QComboBox* sCmbBoxD12 = nullptr;
    quorvel::business::BatchModel* batchModel = nullptr;  // the batch grid's list (editable by stage)
    quorvel::business::PickDelegate* batchPicks = nullptr;

protected:
    void beforeEmployeeRead() override;

private:
    void buildConnectionPanel();
    void buildBatchPanel();
    void buildFaultPanel();
    void buildSewagePanel();
    void buildOwnerPanel();
    void buildClosingPanel();
    void buildSuspensionPanel();
    void buildResumptionPanel();
    void buildDataChangePanel();
    void buildReadingOrderPanel();
    void buildMeterChangePanel();
    void buildRelocationPanel();
    void resetOrderGrid(int customerRows);
    void fillOrderCombo(QComboBox* box, const QString& state);
    // Boxes take no more text than their columns hold.
    void limitBoxes(const QString& table, std::initializer_list<std::pair<QLineEdit*, const char*>> boxes);
    // The same by object name; an editable combo is limited through its line edit.
    void limitNamedBoxes(const QString& table, const QList<std::pair<QString, QString>>& boxes);
    QVariant chosenRow(QComboBox* box) const;
    // The boxes of the data-change application ("2") or survey ("3") take no more than their columns hold.
    void limitDataChangeBoxes(const QString& step);
    QVariant chosenRow(const QString& comboName) const;
    // The material choices "材料-规格/单价" of C_材料设置 ("-/" when there is none); false on a database error.
    bool fillMaterialCombo(QComboBox* box);
    // Deletes the material row last clicked after the question; `noneText` when none was clicked.
    void deleteChosenMaterial(QTableWidget* grid, const QString& noneText);
    // The right and the closed sub-panel every new-connection step starts with.
    bool enterConnectionStep();
    // The data-change request opened for its survey (invalid until one is opened).
    QVariant surveyedDataChange_;
    // Per order combo, what shows its order's meter again once the step refilled it.
    QHash<QComboBox*, std::function<void()>> orderMeterShows_;
    void showPaymentMaterials();
    // editable: 1 on, 0 off, -1 unchanged.
    void showBatchList(int stage, int editable);
    void submitBatch(int stage);
};
