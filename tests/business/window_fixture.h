#pragma once
// The customer-business window on the test plant, with the preview sent to a PDF file.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QTableWidget>
#include <memory>
#include <vector>

#include "business_fixture.h"
#include "busm_window.h"

namespace quorvel::test {

class BusinessWindowTest : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        previous_ = TFrm_BUSM::previewRunner();
        TFrm_BUSM::previewRunner() = [this](const QString& job, const QPageLayout& page,
                                            const std::function<void(QPrinter&)>& paint) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            lastPdf = home() + QStringLiteral("/%1-%2.pdf").arg(job).arg(++previews);
            printer.setOutputFileName(lastPdf);
            printer.setPageLayout(page);
            paint(printer);
        };
    }
    void TearDown() override
    {
        TFrm_BUSM::previewRunner() = previous_;
        BusinessTest::TearDown();
    }
    // Rights in the frame's order 申请人员 … 系统管理 (9 digits, "1" grants).
    std::unique_ptr<TFrm_BUSM> openWindow(const QString& rights = QStringLiteral("111111111"))
    {
        const QString number = QStringLiteral("00%1").arg(++employees_);
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                           "检修人员, 抄表人员, 财务查询, 系统管理) values (?, ?, 'pw', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, QStringLiteral("营业员"), rights.mid(0, 1).toInt(), rights.mid(1, 1).toInt(), rights.mid(2, 1).toInt(),
             rights.mid(3, 1).toInt(), rights.mid(4, 1).toInt(), rights.mid(5, 1).toInt(), rights.mid(6, 1).toInt(),
             rights.mid(7, 1).toInt(), rights.mid(8, 1).toInt()});
        auto window = std::make_unique<TFrm_BUSM>();
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        window->Today = QStringLiteral("2010-08-15");
        return window;
    }
    int previews = 0;
    QString lastPdf;

    // The clerk's hand on a grid: a click on a cell, then each of `keys` pressed on the grid.
    static void clickCell(QTableWidget* grid, int row, int column)
    {
        QApplication::processEvents();  // the panel just shown lays its grid out
        const QPointF at = grid->visualRect(grid->model()->index(row, column)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        }
    }
    static void pressKeys(QTableWidget* grid, const std::vector<Qt::Key>& keys)
    {
        for (Qt::Key key : keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(grid, &press);
        }
    }

    // The program's own preview, which the fixture replaces.
    const TFrm_BUSM::PreviewRunner& programPreview() const { return previous_; }

private:
    TFrm_BUSM::PreviewRunner previous_;
    int employees_ = 0;
};

}  // namespace quorvel::test
