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
const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");
const QString kNoCustomer = QStringLiteral("你还没有把要修改的用户提取出来,请先查找确认要修改的用户!");
}  // namespace

// ---- Customers ------------------------------------------------------------------------------------------

void TFRM_DATB::buildCustomers()
{
    sPanFrmC = mainPanel(QStringLiteral("sPanFrmC"), QStringLiteral("用户信息管理"));
    sButC1 = form::tool(sPanFrmC, QStringLiteral("sButC1"), QStringLiteral("用户查看"));
    sButC2 = form::tool(sPanFrmC, QStringLiteral("sButC2"), QStringLiteral("信息修改"));
    sButC3 = form::tool(sPanFrmC, QStringLiteral("sButC3"), QStringLiteral("序号修改"));
    sDBGridC = listGrid(sPanFrmC, QStringLiteral("sDBGridC"), false);

    sPanFrmCA = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmCA"));
    form::Form search(sPanFrmCA);
    sCmbBoxCA1 = form::combo(sPanFrmCA, QStringLiteral("sCmbBoxCA1"), false, 0);
    sCmbBoxCA1->setMinimumWidth(160);
    sCmbBoxCA2 = form::combo(sPanFrmCA, QStringLiteral("sCmbBoxCA2"), false, 0);
    sCmbBoxCA2->setMinimumWidth(160);
    QStringList books;
    for (int i = 1; i <= 10; ++i) books << QString::number(i);
    form::fillCombo(sCmbBoxCA2, books);
    search.row(QStringLiteral("总表名称:"), sCmbBoxCA1);
    search.row(QStringLiteral("所属账本:"), sCmbBoxCA2);
    sPageControlCA1 = new QTabWidget(sPanFrmCA);
    sPageControlCA1->setObjectName(QStringLiteral("sPageControlCA1"));
    const char* pages[5][3] = {{"用户编号", "输入用户编号", "sEditCA1"},
                               {"户主姓名", "输入户主姓名", "sEditCA2"},
                               {"联系人", "输入联系人", "sEditCA3"},
                               {"水表编号", "输入水表编号", "sEditCA4"},
                               {"本组序号", "输入本组序号", "sEditCA5"}};
    QLineEdit** boxes[5] = {&sEditCA1, &sEditCA2, &sEditCA3, &sEditCA4, &sEditCA5};
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(sPageControlCA1);
        auto* line = new QHBoxLayout(page);
        line->addWidget(new QLabel(QString::fromUtf8(pages[i][1]), page));
        *boxes[i] = form::edit(page, QString::fromUtf8(pages[i][2]));
        line->addWidget(*boxes[i]);
        sPageControlCA1->addTab(page, QString::fromUtf8(pages[i][0]));
    }
    sPageControlCA1->setCurrentIndex(2);  // 联系人
    search.wide(sPageControlCA1);
    sButCA2 = form::button(sPanFrmCA, QStringLiteral("sButCA2"), QStringLiteral("确定"));
    sButCA1 = form::button(sPanFrmCA, QStringLiteral("sButCA1"), QStringLiteral("关闭"));
    search.buttons(sButCA2, sButCA1);

    sPanFrmCB = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmCB"));
    form::Form modify(sPanFrmCB);
    sEditCB1 = form::edit(sPanFrmCB, QStringLiteral("sEditCB1"));
    sEditCB2 = form::edit(sPanFrmCB, QStringLiteral("sEditCB2"));
    sEditCB3 = form::edit(sPanFrmCB, QStringLiteral("sEditCB3"));
    sEditCB4 = form::edit(sPanFrmCB, QStringLiteral("sEditCB4"));
    sCmbBoxCB1 = form::combo(sPanFrmCB, QStringLiteral("sCmbBoxCB1"), true, 0);
    sCmbBoxCB1->setMinimumWidth(160);
    form::fillCombo(sCmbBoxCB1, {QStringLiteral("个人用户"), QStringLiteral("单位用户")});
    sCmbBoxCB2 = form::combo(sPanFrmCB, QStringLiteral("sCmbBoxCB2"), true, 0);
    sCmbBoxCB2->setMinimumWidth(160);
    sEditCB5 = form::edit(sPanFrmCB, QStringLiteral("sEditCB5"));
    sEditCB6 = form::edit(sPanFrmCB, QStringLiteral("sEditCB6"));
    sEditCB7 = form::edit(sPanFrmCB, QStringLiteral("sEditCB7"));
    modify.row(QStringLiteral("用户编号:"), sEditCB1);
    modify.row(QStringLiteral("用户姓名:"), sEditCB2);
    modify.row(QStringLiteral("联系人:"), sEditCB3);
    modify.row(QStringLiteral("联系电话:"), sEditCB4);
    modify.row(QStringLiteral("用户性质"), sCmbBoxCB1);
    modify.row(QStringLiteral("用水性质:"), sCmbBoxCB2);
    modify.row(QStringLiteral("最小需量"), sEditCB5);
    modify.row(QStringLiteral("所属账本"), sEditCB6);
    modify.row(QStringLiteral("家庭住址:"), sEditCB7);
    sButCB2 = form::button(sPanFrmCB, QStringLiteral("sButCB2"), QStringLiteral("确定"));
    sButCB1 = form::button(sPanFrmCB, QStringLiteral("sButCB1"), QStringLiteral("关闭"));
    modify.buttons(sButCB2, sButCB1);

    sPanFrmCC = dialogPanel(sPanFrmC, QStringLiteral("sPanFrmCC"));
    form::Form order(sPanFrmCC);
    sEditCC1 = form::edit(sPanFrmCC, QStringLiteral("sEditCC1"));
    sEditCC2 = form::edit(sPanFrmCC, QStringLiteral("sEditCC2"));
    sEditCC3 = form::edit(sPanFrmCC, QStringLiteral("sEditCC3"));
    sEditCC4 = form::edit(sPanFrmCC, QStringLiteral("sEditCC4"));
    for (QLineEdit* e : {sEditCC1, sEditCC2, sEditCC3, sEditCC4}) e->setReadOnly(true);
    sEditCC5 = form::edit(sPanFrmCC, QStringLiteral("sEditCC5"));
    installNumericFilter(sEditCC5);
    order.row(QStringLiteral("用户编号:"), sEditCC1);
    order.row(QStringLiteral("用户姓名:"), sEditCC2);
    order.row(QStringLiteral("所属总表:"), sEditCC3);
    order.row(QStringLiteral("原序号"), sEditCC4);
    order.row(QStringLiteral("新序号"), sEditCC5);
    sButCC2 = form::button(sPanFrmCC, QStringLiteral("sButCC2"), QStringLiteral("确定"));
    sButCC1 = form::button(sPanFrmCC, QStringLiteral("sButCC1"), QStringLiteral("关闭"));
    order.buttons(sButCC2, sButCC1);

    connect(sButC1, &QPushButton::clicked, this, &TFRM_DATB::sButC1Click);
    connect(sButC2, &QPushButton::clicked, this, &TFRM_DATB::sButC2Click);
    connect(sButC3, &QPushButton::clicked, this, &TFRM_DATB::sButC3Click);
    connect(sDBGridC, &QTableView::doubleClicked, this, &TFRM_DATB::sDBGridCDblClick);
    connect(sButCA2, &QPushButton::clicked, this, &TFRM_DATB::sButCA2Click);
    connect(sButCB2, &QPushButton::clicked, this, &TFRM_DATB::sButCB2Click);
    connect(sButCC2, &QPushButton::clicked, this, &TFRM_DATB::sButCC2Click);
    for (QPushButton* b : {sButCA1, sButCB1, sButCC1}) connect(b, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
}

void TFRM_DATB::bsSkinButton3Click()
{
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
    if (!form::readOrShow([this] {
            form::fillCombo(sCmbBoxCA1, columnValues(*SharedConnection,
                                                     QStringLiteral("select 总表名称 from D_总表信息 order by 总表名称"),
                                                     QStringLiteral("总表名称")));
        }))
        return;
    if (!showList(sDBGridC, emptyCustomerList())) return;
    for (QLineEdit* e : {sEditCA1, sEditCA2, sEditCA3, sEditCA4, sEditCA5}) e->clear();
    openDialog(sPanFrmCA, QStringLiteral("用户查看"));  // the book and the page stay as they were left
}

void TFRM_DATB::sButCA2Click()
{
    if (!connected()) return;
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
    closeSubPanel();
}

void TFRM_DATB::sButC2Click()
{
    if (sDBGridC->model() != DataSource1 || DataSource1->rowCount() == 0) {
        Messages::info(QStringLiteral("提示"), kNoCustomer);
        return;
    }
    closeSubPanel();
    auto text = [this](const char* column) { return current(sDBGridC, QString::fromUtf8(column)); };
    sEditCB1->setText(text("用户编号"));
    sEditCB2->setText(text("户主姓名"));
    sEditCB3->setText(text("联系人"));
    sEditCB4->setText(text("联系电话"));
    sCmbBoxCB1->setEditText(text("用户性质"));
    sCmbBoxCB2->setEditText(text("用水性质"));
    sEditCB5->setText(text("最小需量"));
    sEditCB6->setText(text("所属账本"));
    sEditCB7->setText(text("家庭住址"));
    openDialog(sPanFrmCB, QStringLiteral("信息修改"));
}

void TFRM_DATB::sDBGridCDblClick()
{
    if (CurrentSubPanel == sPanFrmCA) sButC2Click();
}

void TFRM_DATB::sButCB2Click()
{
    if (!connected()) return;
    if (!Messages::ask(QStringLiteral("提示"), QStringLiteral("你确实要保存该用户的信息吗?"))) return;
    const CustomerInput in{trimBlanks(sEditCB1->text()),          trimBlanks(sEditCB2->text()),
                           trimBlanks(sEditCB3->text()),          trimBlanks(sEditCB4->text()),
                           trimBlanks(sCmbBoxCB1->currentText()), trimBlanks(sCmbBoxCB2->currentText()),
                           trimBlanks(sEditCB5->text()),          trimBlanks(sEditCB6->text()),
                           trimBlanks(sEditCB7->text())};
    const Result r = saveCustomer(*SharedConnection, in);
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
    const Result r = renumberCustomer(*SharedConnection, number, trimBlanks(sEditCC3->text()),
                                      trimBlanks(sEditCC5->text()));
    if (!r.done) return report(r);
    showList(sDBGridC, customerListFor(number, false));
    closeSubPanel();
}

// ---- Materials ------------------------------------------------------------------------------------------

void TFRM_DATB::buildMaterials()
{
    sPanFrmD = mainPanel(QStringLiteral("sPanFrmD"), QStringLiteral("材料信息管理"));
    bsSkinSpeedButton2 = form::tool(sPanFrmD, QStringLiteral("bsSkinSpeedButton2"), QStringLiteral("添加材料"));
    bsSkinSpeedButton3 = form::tool(sPanFrmD, QStringLiteral("bsSkinSpeedButton3"), QStringLiteral("修改材料"));
    bsSkinSpeedButton4 = form::tool(sPanFrmD, QStringLiteral("bsSkinSpeedButton4"), QStringLiteral("删除材料"));
    sDBGridD = listGrid(sPanFrmD, QStringLiteral("sDBGridD"), true);

    sPanFrmDA = dialogPanel(sPanFrmD, QStringLiteral("sPanFrmDA"));
    form::Form form(sPanFrmDA);
    sEditDA1 = form::edit(sPanFrmDA, QStringLiteral("sEditDA1"));
    sEditDA2 = form::edit(sPanFrmDA, QStringLiteral("sEditDA2"));
    sEditDA3 = form::edit(sPanFrmDA, QStringLiteral("sEditDA3"));
    form.row(QStringLiteral("名称："), sEditDA1);
    form.row(QStringLiteral("规格："), sEditDA2);
    form.row(QStringLiteral("单价："), sEditDA3);
    sButDA2 = form::button(sPanFrmDA, QStringLiteral("sButDA2"), kAdd);
    sButDA1 = form::button(sPanFrmDA, QStringLiteral("sButDA1"), QStringLiteral("关闭"));
    form.buttons(sButDA2, sButDA1);

    sPanFrmDB = dialogPanel(sPanFrmD, QStringLiteral("sPanFrmDB"));
    form::Form removal(sPanFrmDB);
    sEditDB1 = form::edit(sPanFrmDB, QStringLiteral("sEditDB1"));
    sEditDB2 = form::edit(sPanFrmDB, QStringLiteral("sEditDB2"));
    removal.row(QStringLiteral("名称："), sEditDB1);
    removal.row(QStringLiteral("规格："), sEditDB2);
    sButDB2 = form::button(sPanFrmDB, QStringLiteral("sButDB2"), QStringLiteral("删除"));
    sButDB1 = form::button(sPanFrmDB, QStringLiteral("sButDB1"), QStringLiteral("关闭"));
    removal.buttons(sButDB2, sButDB1);

    connect(bsSkinSpeedButton2, &QPushButton::clicked, this, &TFRM_DATB::bsSkinSpeedButton2Click);
    connect(bsSkinSpeedButton3, &QPushButton::clicked, this, &TFRM_DATB::bsSkinSpeedButton3Click);
    connect(bsSkinSpeedButton4, &QPushButton::clicked, this, &TFRM_DATB::bsSkinSpeedButton4Click);
    connect(sButDA2, &QPushButton::clicked, this, &TFRM_DATB::sButDA2Click);
    connect(sButDB2, &QPushButton::clicked, this, &TFRM_DATB::sButDB2Click);
    connect(sButDA1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
    connect(sButDB1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
}

void TFRM_DATB::bsSkinButton6Click()
{
    openMainPanel({sPanFrmD, QStringLiteral("材料信息管理"), QStringLiteral("工作模块:材料信息"),
                   QStringLiteral("进入基础数据材料信息模块"), sDBGridD, materialList(), 10, {}});
}

void TFRM_DATB::bsSkinSpeedButton2Click()
{
    openDialog(sPanFrmDA, QStringLiteral("添加材料"));
    sButDA2->setText(kAdd);
    for (QLineEdit* e : {sEditDA1, sEditDA2, sEditDA3}) e->clear();
    sEditDA1->setReadOnly(false);
}

void TFRM_DATB::bsSkinSpeedButton3Click()
{
    openDialog(sPanFrmDA, QStringLiteral(" 修改材料"));
    sButDA2->setText(kModify);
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
    if (sButDA2->text() == kAdd) {
        const Result r = addMaterial(*SharedConnection, name, spec, price);
        if (!r.error.isEmpty()) return report(r);
        report(r);
        showList(sDBGridD, materialList(), 15);
        for (QLineEdit* e : {sEditDA1, sEditDA2, sEditDA3}) e->clear();
        if (r.done) sEditDA1->setFocus();
        return;
    }
    const Result r = modifyMaterial(*SharedConnection, name, loadedMaterialSpec_, spec, price);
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
    const Notice refusal = materialDeletionRefusal(name, spec);
    if (!refusal.empty()) return Messages::show(refusal.caption, refusal.text, refusal.icon), void();
    if (Messages::ask(QStringLiteral("客户申请提示提示"), QStringLiteral("数据删除不可回复,你确实要删除该员工的信息吗?"))) {
        const Result r = deleteMaterial(*SharedConnection, name, spec);
        if (r.done)
            showList(sDBGridD, materialList());
        else
            report(r);
    }
    closeSubPanel();
}
