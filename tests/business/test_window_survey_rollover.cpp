// The relocation and suspension surveys in the window: a reading below the carried one asks the reading
// grid's rollover question, "否" its default; "否" leaves the order and the form as they were, "是" prices the
// water over the meter's largest reading.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "carried_rows.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class SurveyRollover : public BusinessWindowTest {
protected:
    // Customer 100001 on meter W1 (largest reading 999) carried at 100, with a relocation and a suspension
    // waiting for their surveys (older data: one of each).
    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addOrder("KE-100001-1", "100001", "6", "W1");
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values ('W1', 'DN15', '在用', 999)"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100001', '张三')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量) values ('100001', 'W1', '居民', 0)"));
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费) values ('居民', 2, 1)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
        sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values ('100001', 'W1', 100)"));
        sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表性质) values ('M2', '一级总表')"));
        sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2)"));
        sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 申请种类, 执行情况, 水表编号) "
                           "values ('KE-100001-2', '100001', '移表', '待勘查', 'W1')"));
        sql(QStringLiteral("insert into O_E暂停营业 (传票号, 用户编号, 申请种类, 执行情况, 水表编号) "
                           "values ('KE-100001-3', '100001', '暂停', '待勘查', 'W1')"));
    }
};

TEST_P(SurveyRollover, ReadingBelowTheCarriedOneAsksTheRolloverQuestion)
{
    const QString question = reading::customerRolloverQuestion(QStringLiteral("张三"));
    struct Case {
        const char* table;
        void (TFrm_BUSM::*open)();
        const char* step;
        const char* orders;
        const char* reading;
        const char* submit;
        std::function<void(TFrm_BUSM&)> fill;
    };
    const Case cases[] = {
        {"O_D移表营业", &TFrm_BUSM::bsSkinButton11Click, "sButJ3", "sCmbBoxJ31", "sEditJ32", "sButJ33",
         [](TFrm_BUSM& w) {
             w.control<QComboBox>("sCmbBoxJ34")->setCurrentIndex(0);
             w.control<QLineEdit>("sEditJ35")->setText(QStringLiteral("1"));
             w.control<QPushButton>("sButJ32")->click();
             w.control<QComboBox>("sCmbBoxJ32")->setCurrentIndex(0);
             w.control<QLineEdit>("sEditJ34")->setText(QStringLiteral("5"));
         }},
        {"O_E暂停营业", &TFrm_BUSM::bsSkinButton12Click, "sButK3", "sCmbBoxK31", "sEditK32", "sButK32",
         [](TFrm_BUSM& w) { w.control<QComboBox>("sCmbBoxK32")->setEditText(QStringLiteral("老张")); }},
    };
    auto w = openWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        ((*w).*c.open)();
        w->control<QPushButton>(QString::fromUtf8(c.step))->click();
        w->control<QComboBox>(QString::fromUtf8(c.orders))->setCurrentIndex(0);
        c.fill(*w);
        w->control<QLineEdit>(QString::fromUtf8(c.reading))->setText(QStringLiteral("90"));
        // Unanswered, the question takes its default "否", as Enter does.
        messages().clear();
        w->control<QPushButton>(QString::fromUtf8(c.submit))->click();
        EXPECT_EQ(messages().texts(), QStringList{question});
        EXPECT_EQ(messages().last().buttons, MsgButtons::YesNoDefaultNo);
        EXPECT_EQ(count(table, "执行情况='待勘查' and 水表示数 is null"), 1);
        messages().clear();
        messages().answerNext(true);
        w->control<QPushButton>(QString::fromUtf8(c.submit))->click();
        EXPECT_EQ(messages().texts(), QStringList{question});
        // d = 999 + 90 − 100 = 989: 989 × 2 + 1 + 989 × 10 × 0.01.
        EXPECT_EQ(count(table, "执行情况='待缴费' and 水表示数=90 and 应缴水费=2077.9"), 1);
    }
}

}  // namespace

QUORVEL_DB_TEST(SurveyRollover);
