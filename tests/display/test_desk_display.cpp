// The cash desk on a real X server: its print preview paints over it, and every panel shows its controls whole.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>

#include "counter_fixture.h"
#include "display_support.h"
#include "halvex_window.h"
#include "provision.h"
#include "screen_checks.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The plant name serves twice: SetUp adds it to the central catalogue with the plant database, and
// logIn picks it in the desk's plant box, so both must name the same plant.
const QString kPlant = QStringLiteral("一水厂");

// SetUp builds the scene in order: the plant in the catalogue, cashier 007 with password pw, a
// print target chooser that names no printer and a fresh PDF path, then the desk window. TearDown
// undoes it in reverse.
class CashDeskDisplay : public CounterTest {
protected:
    void SetUp() override
    {
        CounterTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        // Without the plant in the catalogue the login below has no plant to choose, so SetUp
        // stops here with the error text.
        ASSERT_TRUE(admin::addPlantToCatalogue(paramsFor(centralDb()), kPlant, plantDb(), &error)) << error.toStdString();
        addCashier(QStringLiteral("007"), QStringLiteral("王五"), QStringLiteral("pw"), 1, 0);
        // No printer: the page would go to a PDF file; the test stops at the preview.
        previousChooser_ = invoice::setPrintTargetChooser(
            [](const QString& job) { return invoice::PrintTarget{QString(), invoice::newPdfPath(job)}; });
        window = std::make_unique<counter::TFrm_INVM>();
        // Pinning the desk's date to kToday keeps its results independent of the machine's clock.
        window->today = [] { return kToday; };
    }
    void TearDown() override
    {
        // The window goes first, while the replaced chooser and the base fixture's databases still
        // exist; then the previous chooser comes back for later tests.
        window.reset();
        invoice::setPrintTargetChooser(previousChooser_);
        CounterTest::TearDown();
    }

    // The cashier logs in at the shown desk, as at the counter.
    static void logIn(counter::TFrm_INVM& w)
    {
        w.bsSkinButton1Click();
        w.sCmbBoxA1->setCurrentText(kPlant);
        w.sEditA1->setText(QStringLiteral("007"));
        // setText moves no focus, so the number box's leave handler is called by hand before the
        // password is typed, as when a cashier leaves that box.
        w.sEditA1Exit();
        w.sEditA3->setText(QStringLiteral("pw"));
        w.sButA1Click();
    }

    std::unique_ptr<counter::TFrm_INVM> window;
    invoice::PrintTargetChooser previousChooser_;
};

TEST_P(CashDeskDisplay, PrintPreviewPaintsOverTheDesk)
{
    // One metered row for user 100001 gives the grid below at least one row to click.
    addRow(kTable, QStringLiteral("100001"), 1, metered("87.50"));
    showAndSettle(window.get());
    counter::TFrm_INVM& w = *window;
    logIn(w);
    w.bsSkinButton6Click();
    w.sCmbBox_EA->setCurrentIndex(w.sCmbBox_EA->findText(kPlan));
    w.sButEA2Click();
    ASSERT_GE(w.sGrid_EB->model()->rowCount(), 1);
    w.sGrid_EBClick(0);
    w.sEdit_EE->setText(QStringLiteral("5001"));
    w.sEdit_EF->setText(QStringLiteral("100"));
    QString title;
    const bool previewShown = whenShown(
        [&](QWidget* candidate) {
            // The preview is found by being a dialog owned by the desk that is no message box; its
            // title is checked only after it closes.
            return candidate->parentWidget() == &w && qobject_cast<QDialog*>(candidate) && !isMessageBox(candidate);
        },
        [&](QWidget* preview) {
            title = preview->windowTitle();
            expectPainted(preview, "print preview");
            static_cast<QDialog*>(preview)->reject();  // nothing printed, nothing booked
        },
        [&] { w.sButEB2Click(); });
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(title, QStringLiteral("打印预览"));
}

TEST_P(CashDeskDisplay, EveryPanelShowsItsControlsWhole)
{
    showAndSettle(window.get());
    counter::TFrm_INVM& w = *window;
    logIn(w);
    // Every question asked while the panels are walked gets "no".
    messages().defaultAnswer = false;
    expectEveryPanelReadable(&w);
}

QUORVEL_DB_TEST(CashDeskDisplay);

}  // namespace
