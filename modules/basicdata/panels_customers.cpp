// Customers with their reading order, and materials.
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

#include "customers.h"
#include "form_kit.h"
#include "datb_window.h"
#include "list_model.h"
#include "materials.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::datb;

namespace {
// The modify and renumber buttons both show this when the grid holds no searched customer.
const QString kNoCustomer = QStringLiteral("你还没有把要修改的用户提取出来,请先查找确认要修改的用户!");
}  // namespace

// ---- Customers ------------------------------------------------------------------------------------------

void TFRM_DATB::buildCustomers()
{
    sDBGridC = listPanel(&sPanFrmC, "sPanFrmC", "用户信息管理", "sDBGridC", false,
                         {DATB_BUTTON(sButC1, "用户查看"), DATB_BUTTON(sButC2, "信息修改"),
                          DATB_BUTTON(sButC3, "序号修改")});
    connect(sDBGridC, &QTableView::doubleClicked, this, &TFRM_DATB::sDBGridCDblClick);

    form::Form search = dialogForm(&sPanFrmCA, sPanFrmC, "sPanFrmCA");
    sCmbBoxCA1 = dialogCombo(sPanFrmCA, "sCmbBoxCA1", false);
    sCmbBoxCA2 = dialogCombo(sPanFrmCA, "sCmbBoxCA2", false);
    QStringList books;
    // The book combo always offers the fixed books 1 to 10.
    for (int i = 1; i <= 10; ++i) books << QString::number(i);
    form::fillCombo(sCmbBoxCA2, books);
    search.row(QStringLiteral("总表名称:"), sCmbBoxCA1);
    search.row(QStringLiteral("所属账本:"), sCmbBoxCA2);
    sPageControlCA1 = new QTabWidget(sPanFrmCA);
    sPageControlCA1->setObjectName(QStringLiteral("sPageControlCA1"));
    // Each entry holds a tab title, the label beside its box, and the box's object name. The tab
    // index is later cast to CustomerPage, so this order must match that enum's order.
    const char* pages[5][3] = {{"用户编号", "输入用户编号", "sEditCA1"},
                               {"户主姓名", "输入户主姓名", "sEditCA2"},
                               {"联系人", "输入联系人", "sEditCA3"},
                               {"水表编号", "输入水表编号", "sEditCA4"},
                               {"本组序号", "输入本组序号", "sEditCA5"}};
    // These are the same boxes in the same order as the pages, so page i owns box i.
    QLineEdit** boxes[5] = {&sEditCA1, &sEditCA2, &sEditCA3, &sEditCA4, &sEditCA5};
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(sPageControlCA1);
        auto* line = new QHBoxLayout(page);
        line->addWidget(new QLabel(QString::fromUtf8(pages[i][1]), page));
        *boxes[i] = form::edit(page, QString::fromUtf8(pages[i][2]));
        line->addWidget(*boxes[i]);
        sPageControlCA1->addTab(page, QString::fromUtf8(pages[i][0]));
    }
    // The dialog first opens on the 联系人 tab (index 2).
    sPageControlCA1->setCurrentIndex(2);  // 联系人
    search.wide(sPageControlCA1);
    dialogButtons(search, sPanFrmCA, DATB_BUTTON(sButCA2, "确定"), &sButCA1, "sButCA1");

    form::Form modify = dialogForm(&sPanFrmCB, sPanFrmC, "sPanFrmCB",
                                   {DATB_BOX(sEditCB1, "用户编号:"), DATB_BOX(sEditCB2, "用户姓名:"),
                                    DATB_BOX(sEditCB3, "联系人:"), DATB_BOX(sEditCB4, "联系电话:"),
                                    DATB_BOX(sCmbBoxCB1, "用户性质"), DATB_BOX(sCmbBoxCB2, "用水性质:"),
                                    DATB_BOX(sEditCB5, "最小需量"), DATB_BOX(sEditCB6, "所属账本"),
                                    DATB_BOX(sEditCB7, "家庭住址:")});
    form::fillCombo(sCmbBoxCB1, {QStringLiteral("个人用户"), QStringLiteral("单位用户")});
    dialogButtons(modify, sPanFrmCB, DATB_BUTTON(sButCB2, "确定"), &sButCB1, "sButCB1");

    form::Form order = dialogForm(&sPanFrmCC, sPanFrmC, "sPanFrmCC",
                                  {DATB_BOX(sEditCC1, "用户编号:"), DATB_BOX(sEditCC2, "用户姓名:"),
                                   DATB_BOX(sEditCC3, "所属总表:"), DATB_BOX(sEditCC4, "原序号"),
                                   DATB_BOX(sEditCC5, "新序号")});
    // Only the new sequence number is typed; the other boxes mirror the grid row.
    for (QLineEdit* e : {sEditCC1, sEditCC2, sEditCC3, sEditCC4}) e->setReadOnly(true);
    installNumericFilter(sEditCC5);
    dialogButtons(order, sPanFrmCC, DATB_BUTTON(sButCC2, "确定"), &sButCC1, "sButCC1");
}

void TFRM_DATB::bsSkinButton3Click()
{
    // The panel opens on an empty customer list, and every time it opens the 用水性质 combo of the
    // modify dialog is refilled from B_用水性质.
    openMainPanel({sPanFrmC, QStringLiteral("用户信息管理"), QStringLiteral("工作模块:用户信息"),
                   QStringLiteral("进入基础数据用户信息模块"), sDBGridC, emptyCustomerList(), 10, [this] {
                       form::fillCombo(sCmbBoxCB2,
                                     columnValues(*SharedConnection,
                                                  QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"),
                                                  QStringLiteral("用水性质")));
                   }});
}

void TFRM_DATB::sButC1Click()
{
    if (!connected()) return;
    closeSubPanel();
    sDBGridC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The master-meter names are reread on each search; if they can't be read, the dialog stays
    // closed.
    if (!form::readOrShow([this] {
            form::fillCombo(sCmbBoxCA1, columnValues(*SharedConnection,
                                                     QStringLiteral("select 总表名称 from D_总表信息 order by 总表名称"),
                                                     QStringLiteral("总表名称")));
        }))
        return;
    if (!showList(sDBGridC, emptyCustomerList())) return;
    // Only the text boxes are cleared, so the chosen master meter, book and tab survive between
    // searches.
    for (QLineEdit* e : {sEditCA1, sEditCA2, sEditCA3, sEditCA4, sEditCA5}) e->clear();
    openDialog(sPanFrmCA, QStringLiteral("用户查看"));  // the book and the page stay as they were left
}

void TFRM_DATB::sButCA2Click()
{
    if (!connected()) return;
    // The search uses only the box on the visible tab; the other tabs' boxes are ignored.
    const int page = sPageControlCA1->currentIndex();
    QLineEdit* boxes[5] = {sEditCA1, sEditCA2, sEditCA3, sEditCA4, sEditCA5};
    const CustomerSearch search{trimBlanks(sCmbBoxCA1->currentText()), trimBlanks(sCmbBoxCA2->currentText()),
                                static_cast<CustomerPage>(page), trimBlanks(boxes[page]->text())};
    ListQuery list;
    Notice refusal;
    if (!customerSearchList(search, &list, &refusal)) {
        Messages::show(refusal.caption, refusal.text, refusal.icon);
        return;
    }
    if (!showList(sDBGridC, list)) return;
    // The dialog closes only after the result list has been shown.
    closeSubPanel();
}

void TFRM_DATB::sButC2Click()
{
    // A customer is only selectable once the grid shows DataSource1 with at least one row, that
    // is, a search result.
    if (sDBGridC->model() != DataSource1 || DataSource1->rowCount() == 0) {
        Messages::info(QStringLiteral("提示"), kNoCustomer);
        return;
    }
    closeSubPanel();
    auto text = [this](const char* column) { return current(sDBGridC, QString::fromUtf8(column)); };
    sEditCB1->setText(text("用户编号"));
    // The number and meter the row had are kept apart from the editable boxes, so the save can
    // still find the customer if the number box is changed.
    loadedCustomer_ = text("用户编号");
    loadedMeter_ = text("水表编号");
    sEditCB2->setText(text("户主姓名"));
    sEditCB3->setText(text("联系人"));
    sEditCB4->setText(text("联系电话"));
    sCmbBoxCB1->setEditText(text("用户性质"));
    sCmbBoxCB2->setEditText(text("用水性质"));
    sEditCB5->setText(text("最小需量"));
    sEditCB6->setText(text("所属账本"));
    sEditCB7->setText(text("家庭住址"));
    // This snapshot is taken after the boxes were filled, so the save gets what the dialog showed
    // alongside what it holds on confirming.
    loadedCustomerBoxes_ = customerBoxes();
    openDialog(sPanFrmCB, QStringLiteral("信息修改"));
}

CustomerInput TFRM_DATB::customerBoxes() const
{
    // The braces fill CustomerInput in order, so this order must follow the struct's field order.
    return {trimBlanks(sEditCB1->text()),          trimBlanks(sEditCB2->text()),
            trimBlanks(sEditCB3->text()),          trimBlanks(sEditCB4->text()),
            trimBlanks(sCmbBoxCB1->currentText()), trimBlanks(sCmbBoxCB2->currentText()),
            trimBlanks(sEditCB5->text()),          trimBlanks(sEditCB6->text()),
            trimBlanks(sEditCB7->text())};
}

void TFRM_DATB::sDBGridCDblClick()
{
    // A double-click opens the modify dialog only while the search dialog is open.
    if (CurrentSubPanel == sPanFrmCA) sButC2Click();
}

void TFRM_DATB::sButCB2Click()
{
    if (!connected()) return;
    if (!Messages::ask(QStringLiteral("提示"), QStringLiteral("你确实要保存该用户的信息吗?"))) return;
    const CustomerInput in = customerBoxes();
    const Result r = saveCustomer(*SharedConnection, loadedCustomer_, loadedMeter_, loadedCustomerBoxes_, in);
    // On failure the dialog stays open with what was typed. On success the grid lists the customer
    // under its possibly new number before the dialog closes and the result is reported.
    if (!r.done) return report(r);
    showList(sDBGridC, customerListFor(in.number));
    closeSubPanel();
    report(r);
}

void TFRM_DATB::sButC3Click()
{
    if (sDBGridC->model() != DataSource1 || DataSource1->rowCount() == 0) {
        Messages::info(QStringLiteral("提示"), kNoCustomer);
        return;
    }
    closeSubPanel();
    sEditCC1->setText(current(sDBGridC, QStringLiteral("用户编号")));
    sEditCC2->setText(current(sDBGridC, QStringLiteral("户主姓名")));
    sEditCC3->setText(current(sDBGridC, QStringLiteral("总表名称")));
    sEditCC4->setText(current(sDBGridC, QStringLiteral("本组序号")));
    sEditCC5->clear();
    openDialog(sPanFrmCC, QStringLiteral("序号修改"));
}

void TFRM_DATB::sButCC2Click()
{
    if (!connected()) return;
    const QString number = trimBlanks(sEditCC1->text());
    // The new sequence number is applied within the master meter the row belongs to, as shown in
    // sEditCC3.
    const Result r = renumberCustomer(*SharedConnection, number, trimBlanks(sEditCC3->text()),
                                      trimBlanks(sEditCC5->text()));
    // On failure the dialog stays open; success closes it with no message.
    if (!r.done) return report(r);
    showList(sDBGridC, customerListFor(number, false));
    closeSubPanel();
}

// ---- Materials ------------------------------------------------------------------------------------------

void TFRM_DATB::buildMaterials()
{
    sDBGridD = listPanel(&sPanFrmD, "sPanFrmD", "材料信息管理", "sDBGridD", true,
                         {DATB_BUTTON(bsSkinSpeedButton2, "添加材料"), DATB_BUTTON(bsSkinSpeedButton3, "修改材料"),
                          DATB_BUTTON(bsSkinSpeedButton4, "删除材料")});

    form::Form form = dialogForm(&sPanFrmDA, sPanFrmD, "sPanFrmDA",
                                 {DATB_BOX(sEditDA1, "名称："), DATB_BOX(sEditDA2, "规格："),
                                  DATB_BOX(sEditDA3, "单价：")});
    dialogButtons(form, sPanFrmDA, DATB_BUTTON(sButDA2, "添加"), &sButDA1, "sButDA1");

    form::Form removal = dialogForm(&sPanFrmDB, sPanFrmD, "sPanFrmDB",
                                    {DATB_BOX(sEditDB1, "名称："), DATB_BOX(sEditDB2, "规格：")});
    dialogButtons(removal, sPanFrmDB, DATB_BUTTON(sButDB2, "删除"), &sButDB1, "sButDB1");
}

void TFRM_DATB::bsSkinButton6Click()
{
    openMainPanel({sPanFrmD, QStringLiteral("材料信息管理"), QStringLiteral("工作模块:材料信息"),
                   QStringLiteral("进入基础数据材料信息模块"), sDBGridD, materialList(), 10, {}});
}

void TFRM_DATB::bsSkinSpeedButton2Click()
{
    // The kAdd text set on the button is what sButDA2Click later tests to choose adding.
    openDialog(sPanFrmDA, QStringLiteral("添加材料"), sButDA2, kAdd, {sEditDA1, sEditDA2, sEditDA3});
    sEditDA1->setReadOnly(false);
}

void TFRM_DATB::bsSkinSpeedButton3Click()
{
    // The name box is made read-only here because the pair's name cannot change. The loaded 规格 is
    // kept so the modify can find the row even if its box is edited.
    openDialog(sPanFrmDA, QStringLiteral(" 修改材料"), sButDA2, kModify);
    sEditDA1->setText(current(sDBGridD, QStringLiteral("材料")));
    loadedMaterialSpec_ = current(sDBGridD, QStringLiteral("规格"));
    sEditDA2->setText(loadedMaterialSpec_);
    sEditDA3->setText(current(sDBGridD, QStringLiteral("单价")));
    sEditDA1->setReadOnly(true);
}

void TFRM_DATB::sButDA2Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(sEditDA1->text());
    const QString spec = trimBlanks(sEditDA2->text());
    const QString price = trimBlanks(sEditDA3->text());
    // The button's caption, set by the opening handler, tells adding from modifying.
    if (sButDA2->text() == kAdd) {
        const Result r = addMaterial(*SharedConnection, name, spec, price);
        // A refused value keeps what was typed, as the other dialogs do; only a duplicate empties the boxes.
        if (!r.error.isEmpty() || (r.refused && !r.duplicate)) return report(r);
        report(r);
        showList(sDBGridD, materialList(), 15);
        for (QLineEdit* e : {sEditDA1, sEditDA2, sEditDA3}) e->clear();
        // A duplicate also empties the boxes, but focus returns to the name box only after a real
        // insert.
        if (r.done) sEditDA1->setFocus();
        return;
    }
    const Result r = modifyMaterial(*SharedConnection, name, loadedMaterialSpec_, spec, price);
    // A failed modify reports and leaves the dialog open for another try.
    if (!r.done) return report(r);
    showList(sDBGridD, materialList());
    closeSubPanel();
}

void TFRM_DATB::bsSkinSpeedButton4Click()
{
    openDialog(sPanFrmDB, QStringLiteral("确认删除材料"));
    sEditDB1->setText(current(sDBGridD, QStringLiteral("材料")));
    sEditDB2->setText(current(sDBGridD, QStringLiteral("规格")));
}

void TFRM_DATB::sButDB2Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(sEditDB1->text());
    const QString spec = trimBlanks(sEditDB2->text());
    // Empty halves are refused before the confirmation is asked.
    const Notice refusal = materialDeletionRefusal(name, spec);
    // The comma form lets a void call be returned from this void handler.
    if (!refusal.empty()) return Messages::show(refusal.caption, refusal.text, refusal.icon), void();
    if (Messages::ask(QStringLiteral("客户申请提示提示"), QStringLiteral("数据删除不可回复,你确实要删除该员工的信息吗?"))) {
        const Result r = deleteMaterial(*SharedConnection, name, spec);
        // Success simply reloads the list; only a failure is reported.
        if (r.done)
            showList(sDBGridD, materialList());
        else
            report(r);
    }
    // The dialog closes whether the delete was declined, failed or done.
    closeSubPanel();
}
