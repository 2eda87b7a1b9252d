// Work orders of customers with two meters, open in every state of every counter business, carried to their
// archive through the window's steps: each step form and list shows the meter the order names, read-only;
// an order that names none (left open by the version before orders named their meter) is given one at the
// step that first acts on it, from the customer's meters (a resumption takes the customer's one suspended
// meter without a question); and only that meter's rows change.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <functional>

#include "paged_rows.h"
#include "schema.h"
#include "shared_steps.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// One order: its customer, the meter it acts on (B), the customer's other meter (A) and a stock meter (N).
struct Order {
    QString customer, number, a, b, n;
};

using Fill = std::function<void(TFrm_BUSM&, const Order&)>;

void setText(TFrm_BUSM& w, const QString& name, const QString& text)
{
    if (auto* c = w.control<QComboBox>(name))
        c->setEditText(text);
    else if (auto* e = w.control<QLineEdit>(name))
        e->setText(text);
    else if (auto* m = w.control<QPlainTextEdit>(name))
        m->setPlainText(text);
    else
        FAIL() << name.toStdString();
}

// The step's inputs as literals.
Fill typed(std::initializer_list<std::pair<const char*, const char*>> inputs)
{
    const QList<std::pair<const char*, const char*>> list(inputs);
    return [list](TFrm_BUSM& w, const Order&) {
        for (const auto& [name, text] : list)
            setText(w, QString::fromUtf8(name), QString::fromUtf8(text));
    };
}

// One step sub-panel: the state it takes an order from, the tool bar button that opens it, its order combo,
// meter box and submit button, whether it acts on the meter, and its other inputs.
struct StepForm {
    QString state, button, orders, meter, submit;
    bool chooses;
    Fill fill;
};

// A rows' condition that must hold for exactly one row once the order is archived; `of` names what the one
// value bound is: 'c' the customer, 'b' the order's meter, 'n' the stock meter.
struct Effect {
    const char* table;
    const char* where;
    char of;
};

struct Business {
    const char* name;
    void (TFrm_BUSM::*open)();
    const char* table;
    const char* numberColumn;
    const char* stateColumn;
    const char* meterColumn;  // where the order names its meter
    const char* listColumn;   // the lists' column that shows it
    const char* archived;
    QList<StepForm> steps;    // from the first open state to the archive
    QList<Effect> effects;
    bool resumes = false;     // acts on the customer's suspended meter, B here, without a question
};

StepForm archive(const char* state, const char* button, const char* step)
{
    const QString s = QString::fromUtf8(step);
    const QString decision = QStringLiteral("sCmbBox") + s + QLatin1Char('2');
    const QString remark = QStringLiteral("sMemo") + s + QLatin1Char('1');
    return {QString::fromUtf8(state), QString::fromUtf8(button), QStringLiteral("sCmbBox") + s + QLatin1Char('1'),
            QStringLiteral("sCmbBox") + s + QLatin1Char('3'), QStringLiteral("sBut") + s + QLatin1Char('2'), true,
            [decision, remark](TFrm_BUSM& w, const Order&) {
                setText(w, decision, QStringLiteral("同意"));
                setText(w, remark, QStringLiteral("好"));
            }};
}

const QList<Business>& businesses()
{
    static const QList<Business> list{
        {"meter fault",
         &TFrm_BUSM::bsSkinButton6Click,
         "O_F故障营业",
         "传票号",
         "执行情况",
         "原表编号",
         "原表编号",
         "已入库",
         {{"待勘查", "sBut3", "sCmbBoxE31", "sCmbBoxE33", "sButE32", false, typed({{"sEditE32", "3"}, {"sCmbBoxE32", "老张"}})},
          {"待缴费", "sBut4", "sCmbBoxE41", "sCmbBoxE42", "sButE42", false, typed({{"sEditE42", "10"}, {"sEditE43", "5"}})},
          {"待施工", "sBut5", "sCmbBoxE51", "sCmbBoxE54", "sButE52", true,
           [](TFrm_BUSM& w, const Order& o) {
               setText(w, QStringLiteral("sCmbBoxE52"), o.n);
               typed({{"sEditE52", "0"}, {"sCmbBoxE53", "老李"}})(w, o);
           }},
          archive("待入库", "sBut6", "E6")},
         {{"G_抄表信息", "水表编号=? and 总表名称='M1' and 本组序号=2", 'n'},
          {"K_水表示数", "水表编号=? and 水表示数=0 and 贴补水量=3", 'n'},
          {"E_水表信息", "水表编号=? and 水表状态='在用'", 'n'},
          {"E_水表信息", "水表编号=? and 水表状态='待校'", 'b'}}},
        {"sewage credit",
         &TFrm_BUSM::bsSkinButton7Click,
         "O_A排污营业",
         "传票号",
         "执行情况",
         "水表编号",
         "水表编号",
         "已入库",
         {{"待勘查", "sButF3", "sCmbBoxF31", "sCmbBoxF33", "sButF32", true,
           typed({{"sEditF32", "10"}, {"sEditF33", "15"}, {"sCmbBoxF32", "老张"}})},
          archive("待入库", "sButF4", "F4")},
         {{"K_水表示数", "水表编号=? and 水表示数=500 and 贴补水量=5 and 贴补核减=1", 'b'}}},
        {"closing",
         &TFrm_BUSM::bsSkinButton10Click,
         "O_C销户营业",
         "传票号",
         "执行情况",
         "水表编号",
         "水表编号",
         "已入库",
         {{"待勘查", "sButI3", "sCmbBoxI31", "sCmbBoxI33", "sButI32", true,
           typed({{"sEditI32", "510"}, {"sEditI33", "20"}, {"sCmbBoxI32", "老张"}})},
          {"待施工", "sButI4", "sCmbBoxI41", "sCmbBoxI43", "sButI42", false, typed({{"sCmbBoxI42", "老李"}})},
          archive("待入库", "sButI5", "I5")},
         {{"G_抄表信息", "用户编号=? and 水表编号='销户' and 本组序号=2", 'c'}, {"E_水表信息", "水表编号=? and 水表状态='待校'", 'b'}}},
        {"relocation",
         &TFrm_BUSM::bsSkinButton11Click,
         "O_D移表营业",
         "传票号",
         "执行情况",
         "水表编号",
         "水表编号",
         "已入库",
         {{"待勘查", "sButJ3", "sCmbBoxJ31", "sCmbBoxJ35", "sButJ33", true,
           [](TFrm_BUSM& w, const Order&) {
               w.control<QComboBox>("sCmbBoxJ34")->setCurrentIndex(0);
               typed({{"sEditJ35", "1"}})(w, {});
               w.control<QPushButton>("sButJ32")->click();
               typed({{"sEditJ32", "520"}, {"sCmbBoxJ32", "M2"}, {"sEditJ33", "B9"}, {"sEditJ34", "4"},
                      {"sCmbBoxJ33", "老张"}})(w, {});
           }},
          {"待缴费", "sButJ4", "sCmbBoxJ41", "sCmbBoxJ42", "sButJ42", false, typed({})},
          {"待施工", "sButJ5", "sCmbBoxJ51", "sCmbBoxJ53", "sButJ52", false, typed({{"sCmbBoxJ52", "老李"}})},
          archive("待入库", "sButJ6", "J6")},
         {{"G_抄表信息", "水表编号=? and 总表名称='M2' and 所属账本='B9' and 本组序号=4", 'b'},
          {"K_水表示数", "水表编号=? and 水表示数=520", 'b'}}},
        {"suspension",
         &TFrm_BUSM::bsSkinButton12Click,
         "O_E暂停营业",
         "传票号",
         "执行情况",
         "水表编号",
         "水表编号",
         "已入库",
         {{"待勘查", "sButK3", "sCmbBoxK31", "sCmbBoxK33", "sButK32", true, typed({{"sEditK32", "530"}, {"sCmbBoxK32", "老张"}})},
          {"待缴费", "sButK4", "sCmbBoxK41", "sCmbBoxK42", "sButK42", false, typed({{"sEditK42", "20"}})},
          {"待施工", "sButK5", "sCmbBoxK51", "sCmbBoxK53", "sButK52", false, typed({{"sCmbBoxK52", "老李"}})},
          archive("待入库", "sButK6", "K6")},
         {{"G_抄表信息", "水表编号=? and 用户状态='暂停'", 'b'},
          {"K_水表示数", "水表编号=? and 水表示数=530", 'b'},
          {"E_水表信息", "水表编号=? and 水表状态='暂停'", 'b'}}},
        {"resumption",
         &TFrm_BUSM::bsSkinButton15Click,
         "O_G暂停恢复",
         "传票编号",
         "传票状态",
         "原表编号",
         "水表编号",
         "5",
         {{"1", "sButL3", "sCmbBoxL31", "sCmbBoxL33", "sButL32", false, typed({{"sCmbBoxL32", "老张"}, {"sMemoL31", "可以"}})},
          {"2", "sButL4", "sCmbBoxL41", "sCmbBoxL42", "bsSkinButton23", false, typed({{"sEditL42", "10"}})},
          {"3", "sButL5", "sCmbBoxL51", "sCmbBoxL54", "sButL52", false,
           [](TFrm_BUSM& w, const Order& o) {
               typed({{"sCmbBoxL52", "老李"}, {"sMemoL51", "装"}})(w, o);
               setText(w, QStringLiteral("sCmbBoxL53"), o.b);
           }},
          archive("4", "sButL6", "L6")},
         {{"G_抄表信息", "水表编号=? and 用户状态='正常'", 'b'}, {"E_水表信息", "水表编号=? and 水表状态='在用'", 'b'}},
         true},
    };
    return list;
}

class OrderMeterWindow : public BusinessWindowTest {
protected:
    // A plant as the version before orders named their meter left it.
    int plantVersion() const override { return 6; }

    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const Business& b : businesses())
            sql(QStringLiteral("alter table %1 drop column %2").arg(QString::fromUtf8(b.table), QString::fromUtf8(b.meterColumn)));
        for (const char* master : {"M1", "M2"})
            sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表性质) values (?, '一级总表')"), {QString::fromUtf8(master)});
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('居民', 2, 0.5, 0)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
        sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2)"));
    }

    // The customer of one case with meters A (carried 100) and B (carried 500) and a stock meter N; its order
    // of `business` waits in the state of step `from`, with what the steps before it stored.
    Order addCase(int index, const Business& business, int from)
    {
        const QString customer = QString::number(200100 + index);
        const Order o{customer, QStringLiteral("KE-%1-2").arg(customer), QLatin1Char('A') + customer,
                      QLatin1Char('B') + customer, QLatin1Char('N') + customer};
        const QString table = QString::fromUtf8(business.table);
        const bool fault = table == QStringLiteral("O_F故障营业");
        const bool resumption = table == QStringLiteral("O_G暂停恢复");
        const bool built = from == business.steps.size() - 1;  // waiting for the archive
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, '张三')"), {customer});
        for (const auto& [meter, position, reading] : {std::tuple{o.a, 1, 100}, {o.b, 2, 500}}) {
            const bool suspended = resumption && meter == o.b;
            const QString state = suspended ? QStringLiteral("暂停")
                                  : fault && built && meter == o.b ? QStringLiteral("待拆")
                                                                   : QStringLiteral("在用");
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'DN15', ?, 99999)"),
                {meter, state});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, "
                               "收费方式, 用户状态) values (?, ?, '居民', 0, 'M1', 'B1', ?, '用水量*用水单价', ?)"),
                {customer, meter, position, suspended ? QStringLiteral("暂停") : QStringLiteral("正常")});
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 累积欠费, 贴补水量, 贴补核减) "
                               "values (?, ?, ?, 0, 0, 0)"),
                {customer, meter, reading});
        }
        if (fault)
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'DN15', ?, 99999)"),
                {o.n, built ? QStringLiteral("已配") : QStringLiteral("正品")});
        const QString state = business.steps[from].state;
        const QVariantList head{o.number, customer, state};
        if (resumption) {
            sql(QStringLiteral("insert into O_G暂停恢复 (传票编号, 用户编号, 申请日期, 传票状态, 勘察人员, 勘察备注, 恢复费用, "
                               "施工人员, 水表编号, 施工备注) values (?, ?, '2010-08-01', ?, '老张', '可以', 10, '老李', ?, '装')"),
                head + QVariantList{built ? QVariant(o.b) : QVariant()});
            return o;
        }
        struct Columns {
            const char* table;
            const char* kind;
            const char* columns;
            const char* values;
        } const all[] = {
            {"O_F故障营业", "水表故障", "贴补水量, 应缴费用, 水表示数, 施工人员, 水表编号", "3, '10/5', 0, '老李', ?"},
            {"O_A排污营业", "排污", "开始示数, 结束示数, 是否核减, 勘查人员", "10, 15, 1, '老张'"},
            {"O_C销户营业", "销户", "水表示数, 应缴水费, 勘查人员, 施工人员", "510, 20, '老张', '老李'"},
            {"O_D移表营业", "移表", "水表示数, 材料清单, 总表名称, 所属账本, 账本序号, 勘查人员, 应缴水费, 应缴费用, 施工人员",
             "520, '水管-DN20(2*1=2)#', 'M2', 'B9', 4, '老张', 42.5, 0, '老李'"},
            {"O_E暂停营业", "暂停", "水表示数, 应缴水费, 其他费用, 勘查人员, 施工人员", "530, 63.5, 20, '老张', '老李'"},
        };
        for (const Columns& c : all) {
            if (table != QString::fromUtf8(c.table))
                continue;
            sql(QStringLiteral("insert into %1 (传票号, 用户编号, 执行情况, 申请日期, 户主姓名, 申请种类, 申请理由, %2) "
                               "values (?, ?, ?, '2010-08-01', '张三', '%3', '理由', %4)")
                    .arg(table, QString::fromUtf8(c.columns), QString::fromUtf8(c.kind), QString::fromUtf8(c.values)),
                fault ? head + QVariantList{built ? QVariant(o.n) : QVariant()} : head);
        }
        return o;
    }

    QString orderValue(const Business& business, const Order& o, const char* column)
    {
        return scalar(QStringLiteral("select %1 from %2 where 用户编号=?").arg(QString::fromUtf8(column), QString::fromUtf8(business.table)),
                      {o.customer})
            .toString();
    }

    // Every row of the other meter: register, carried, stock and log, a line each.
    std::string rowsOf(const QString& meter)
    {
        QStringList lines;
        for (const char* table : {"G_抄表信息", "K_水表示数", "E_水表信息", "E_水表日志"})
            for (const QStringList& row :
                 selectRows(conn(), QStringLiteral("select * from %1 where 水表编号=?").arg(QString::fromUtf8(table)), {meter}))
                lines << QString::fromUtf8(table) + QLatin1Char(':') + row.join(QLatin1Char('|'));
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    std::string messageTexts() { return messages().texts().join(QLatin1Char('|')).toStdString(); }

    // The meter the list shows for the order (the first of its rows).
    QString listedMeter(TFrm_BUSM& w, const Business& business, const Order& o)
    {
        PagedListModel* model = w.listQuery();
        const int number = model->record().indexOf(QString::fromUtf8(business.numberColumn));
        const int meter = model->record().indexOf(QString::fromUtf8(business.listColumn));
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->data(model->index(r, number)).toString() == o.number)
                return meter < 0 ? QStringLiteral("<no column>") : model->data(model->index(r, meter)).toString();
        return QStringLiteral("<not listed>");
    }

    // Carries the order through each step from `from` to its archive, as a clerk would.
    void carry(TFrm_BUSM& w, const Business& business, const Order& o, int from)
    {
        for (int i = from; i < business.steps.size(); ++i) {
            const StepForm& step = business.steps[i];
            SCOPED_TRACE(step.button.toStdString());
            messages().clear();
            w.control<QPushButton>(step.button)->click();
            auto* orders = w.control<QComboBox>(step.orders);
            auto* meter = w.control<QComboBox>(step.meter);
            ASSERT_NE(meter, nullptr);
            const int index = orders->findText(o.number);
            ASSERT_GE(index, 0);
            orders->setCurrentIndex(index);
            // The meter the order acts on is settled: it names it, or it resumes the only suspended one.
            const bool settled = !orderValue(business, o, business.meterColumn).isEmpty() || business.resumes;
            if (settled) {
                EXPECT_EQ(meter->currentText().toStdString(), o.b.toStdString());
                EXPECT_FALSE(meter->isEnabled());
                EXPECT_EQ(listedMeter(w, business, o).toStdString(), o.b.toStdString());
            } else if (step.chooses) {
                EXPECT_TRUE(meter->isEnabled());
                EXPECT_EQ(meter->count(), 2);
                EXPECT_EQ((meter->itemText(0) + QLatin1Char('|') + meter->itemText(1)).toStdString(),
                          (o.a + QLatin1Char('|') + o.b).toStdString());
                EXPECT_EQ(meter->currentText().toStdString(), "");
            } else {
                EXPECT_FALSE(meter->isEnabled());
                EXPECT_EQ(meter->currentText().toStdString(), "");
            }
            step.fill(w, o);
            const QString next = i + 1 < business.steps.size() ? business.steps[i + 1].state : QString::fromUtf8(business.archived);
            if (!settled && step.chooses) {
                // The step asks for the meter first and stays where it was.
                w.control<QPushButton>(step.submit)->click();
                EXPECT_EQ(messageTexts(), chooseMeterText().toStdString());
                EXPECT_EQ(orderValue(business, o, business.stateColumn).toStdString(), step.state.toStdString());
                messages().clear();
                meter->setCurrentIndex(meter->findText(o.b));
            }
            w.control<QPushButton>(step.submit)->click();
            EXPECT_EQ(messageTexts(), "");
            ASSERT_EQ(orderValue(business, o, business.stateColumn).toStdString(), next.toStdString());
        }
    }

    // Every business with an order in each of its open states; `named`: the orders name meter B as the
    // application now does, else none (the customers had two meters at the upgrade).
    void carryEveryOrder(bool named)
    {
        struct Case {
            const Business* business;
            int from;
            Order order;
        };
        QList<Case> cases;
        for (const Business& b : businesses())
            for (int from = 0; from < b.steps.size(); ++from)
                cases.append({&b, from, addCase(cases.size(), b, from)});
        QString error;
        ASSERT_TRUE(schema::upgrade(conn(), &error)) << error.toStdString();
        for (const Case& c : cases) {
            EXPECT_EQ(orderValue(*c.business, c.order, c.business->meterColumn).toStdString(), "") << c.order.number.toStdString();
            if (named)
                sql(QStringLiteral("update %1 set %2=? where 用户编号=?")
                        .arg(QString::fromUtf8(c.business->table), QString::fromUtf8(c.business->meterColumn)),
                    {c.order.b, c.order.customer});
        }
        auto w = openWindow();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.business->name) + " from " + c.business->steps[c.from].state.toStdString());
            const std::string other = rowsOf(c.order.a);
            (w.get()->*c.business->open)();
            carry(*w, *c.business, c.order, c.from);
            EXPECT_EQ(orderValue(*c.business, c.order, c.business->meterColumn).toStdString(), c.order.b.toStdString());
            EXPECT_EQ(rowsOf(c.order.a), other);
            for (const Effect& e : c.business->effects) {
                const QString value = e.of == 'c' ? c.order.customer : e.of == 'b' ? c.order.b : c.order.n;
                EXPECT_EQ(count(QString::fromUtf8(e.table), QString::fromUtf8(e.where), {value}), 1) << e.table << " " << e.where;
            }
        }
    }
};

TEST_P(OrderMeterWindow, OrdersOpenAtTheUpgradeAreGivenTheirMeterWhereItIsFirstNeeded)
{
    carryEveryOrder(false);
}

TEST_P(OrderMeterWindow, EveryStepShowsTheMeterTheOrderNames)
{
    carryEveryOrder(true);
}

}  // namespace

QUORVEL_DB_TEST(OrderMeterWindow);
