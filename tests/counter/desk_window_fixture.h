/*
 * Puts the counter window on top of CounterTest. SetUp registers the plant 一水厂 in the central
 * database, adds cashier 007 with the invoicing right and cashier 008 with no rights, and sends
 * every print to a new PDF file. It then builds the window with today fixed at kToday. The invoice
 * preview is replaced by a hook that counts pages. TearDown destroys the window before it restores
 * the previous print-target chooser and the base teardown. Tests call login, then openChargingOn,
 * to drive the window as a clerk would.
 */
#pragma once
// The desk's window over a plant of the catalogue, with two cashiers; every page goes to a PDF file.
// One suite over test_window*.cpp: its tests share this one fixture class.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <memory>

#include "counter_fixture.h"
#include "halvex_window.h"
#include "ticket_printer.h"

namespace quorvel::test {

inline const QString kPlant = QStringLiteral("一水厂");

class CounterWindow : public CounterTest {
protected:
    void SetUp() override
    {
        CounterTest::SetUp();
        if (HasFatalFailure())
            return;
        Connection central;
        QString error;
        ASSERT_TRUE(central.open(paramsFor(centralDb()), &error)) << error.toStdString();
        central.exec(QStringLiteral("insert into sysfilename (sjk_Caption, sjk_Name) values (?, ?)"), {kPlant, plantDb()});
        central.close();
        // 007's password is stored with two trailing spaces.
        addCashier("007", "王五", "pw  ", 1, 0);
        addCashier("008", "赵六", "pw", 0, 0);
        // Every page goes to a PDF file in the prints folder.
        previousChooser_ = invoice::setPrintTargetChooser(
            [](const QString& job) { return invoice::PrintTarget{QString(), invoice::newPdfPath(job)}; });
        window_ = std::make_unique<counter::TFrm_INVM>();
        window_->today = [] { return kToday; };
        // Counts each preview and checks its page has an image; the returned flag, true unless a
        // test changes it, is the preview's answer.
        window_->previewInvoice = [this](const QImage& page) {
            ++previews_;
            EXPECT_FALSE(page.isNull());
            return printFromPreview_;
        };
    }
    void TearDown() override
    {
        // The window goes first, while the chooser and the database it used still exist.
        window_.reset();
        invoice::setPrintTargetChooser(previousChooser_);
        CounterTest::TearDown();
    }

    counter::TFrm_INVM& w() { return *window_; }

    void login(const QString& number, const QString& password)
    {
        w().bsSkinButton1Click();
        w().sCmbBoxA1->setCurrentText(kPlant);
        w().sEditA1->setText(number);
        // setText fires no focus change, so the number field's exit handler is called by hand
        // before the password is typed.
        w().sEditA1Exit();
        w().sEditA3->setText(password);
        w().sButA1Click();
    }

    void openChargingOn(const QString& plan)
    {
        w().bsSkinButton6Click();
        // findText gives -1 for a plan not in the list, which leaves the combo with no selection.
        w().sCmbBox_EA->setCurrentIndex(w().sCmbBox_EA->findText(plan));
    }

    QString label(const char* code) { return w().previewLabels.value(QString::fromLatin1(code))->text(); }
    QStringList prints() { return QDir(invoice::printsFolder()).entryList({"*.pdf"}, QDir::Files); }

    std::unique_ptr<counter::TFrm_INVM> window_;
    invoice::PrintTargetChooser previousChooser_;
    int previews_ = 0;
    bool printFromPreview_ = true;
};

}  // namespace quorvel::test
