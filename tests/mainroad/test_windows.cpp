// The console, logged in on the demo plant, opens the real module libraries of basic data, reading and
// finance; each window reads the employee and shows the plant's data.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "console_window.h"
#include "mainroad_fixture.h"
#include "plans.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Takes its plant database, connection and messages() from MainRoadTest; the empty body only gives
// this parameterised suite its own name.
class MainRoadWindows : public MainRoadTest {};

}  // namespace

TEST_P(MainRoadWindows, ModuleWindowsOpenOnThePlantWithTheEmployee)
{
    // A reading plan for months 3 to 4 is generated first, so the reading and finance windows have
    // exactly one plan to list; both of those cases expect this plan's name.
    reading::GenerationInput in;
    in.name = QStringLiteral("2010N3_2010N4");
    in.date = QStringLiteral("2010-04-28");
    in.masters = masters;
    in.startMonth = QStringLiteral("3");
    in.endMonth = QStringLiteral("4");
    ASSERT_TRUE(reading::generatePlan(conn(), in).written);

    // The employee, number and work area are set directly on the console's login state after
    // connecting, and each window's status panels must echo the employee and the area.
    launcher::TFRM_SOFTKZT console;
    console.setModuleFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    ASSERT_TRUE(console.connection().connectStep(plantDb()));
    console.loginState().OperatorName = kEmployee;
    console.loginState().EmployeeNo = kEmployeeNo;
    console.loginState().WorkArea = QStringLiteral("一水厂");
    console.show();

    // The window's first list of plant data, after pressing its function button.
    const auto gridRows = [](QWidget* w, const char* grid) {
        // Gives -1 when the grid or its model is missing, so an absent grid fails the comparison
        // instead of passing as an empty list.
        auto* view = w->findChild<QTableView*>(QString::fromLatin1(grid));
        return view && view->model() ? view->model()->rowCount() : -1;
    };
    // Each case holds the console's module button, the object name of the window it opens, the
    // function button to press there, a reader of what the window then shows, and the list that
    // reader must return.
    const struct {
        int button;
        const char* window;
        const char* function;
        std::function<QStringList(QWidget*)> shows;
        QStringList expected;
    } cases[] = {
        {0, "TFRM_DATB", "bsSkinButton12",
         [&](QWidget* w) { return QStringList{QString::number(gridRows(w, "sDBGridI"))}; }, {QStringLiteral("3")}},
        {2, "TFrm_MRDG", "bsSkinButton4",
         [&](QWidget* w) {
             // A missing grid or model gives an empty list, which fails against the expected plan
             // name.
             auto* view = w->findChild<QTableView*>(QStringLiteral("sDBGridC"));
             QStringList plans;
             if (view && view->model())
                 for (int r = 0; r < view->model()->rowCount(); ++r)
                     plans << view->model()->index(r, 0).data().toString().trimmed();
             return plans;
         },
         {in.name}},
        {4, "TFrm_FNCM", "bsSkinButton6",
         [](QWidget* w) {
             QStringList plans;
             if (auto* box = w->findChild<QComboBox*>(QStringLiteral("sCmbBoxA1")))
                 for (int i = 0; i < box->count(); ++i)
                     plans << box->itemText(i);
             return plans;
         },
         {in.name}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QString user, area;
        QStringList shown;
        bool opened = false;
        // The zero-delay single-shot timer fires on the next event-loop pass; because opened must
        // be set once moduleClick returns, that pass has to come while the module window is shown.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Skips every top-level widget except this case's visible window, leaving the
                // console and earlier windows alone.
                if (w->objectName() != QLatin1String(c.window) || !w->isVisible())
                    continue;
                opened = true;
                if (auto* panel = w->findChild<QLabel*>(QStringLiteral("StatusPanel1")))
                    user = panel->text();
                if (auto* panel = w->findChild<QLabel*>(QStringLiteral("StatusPanel3")))
                    area = panel->text();
                if (auto* button = w->findChild<QPushButton*>(QString::fromLatin1(c.function)))
                    button->click();
                shown = c.shows(w);
                // A closed window no longer passes the visibility filter, so later cases cannot
                // match it again.
                w->close();
            }
        });
        timer.start(0);
        console.moduleClick(c.button);
        EXPECT_TRUE(opened);
        EXPECT_EQ(user, QStringLiteral("用户信息：当前用户") + kEmployee);
        EXPECT_EQ(area, QStringLiteral("工作区域:一水厂"));
        EXPECT_EQ(shown, c.expected);
        EXPECT_TRUE(console.isVisible());
    }
    // Any message raised during the run fails the test, with its texts joined by '|' as the
    // failure detail.
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
}

QUORVEL_DB_TEST(MainRoadWindows);
