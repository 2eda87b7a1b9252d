// Layout panels: 票样入库 and 票样管理.
#include "invm_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "amount_capitals.h"
#include "printing.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "stock.h"
#include "ticket_printer.h"

#include "form_kit.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::form;

void TFrm_INVM::buildDesignerPanels()
{
    sPanFrmC = new LayoutDesigner([this] { return SharedConnection; }, clientArea());
    sEdit_CC = sPanFrmC->sEdit_CC;
    sEdit_CA = sPanFrmC->sEdit_CA;
    sEdit_CB = sPanFrmC->sEdit_CB;
    Img_CA = sPanFrmC->Img_CA;
    designerLabels = sPanFrmC->designerLabels;

    sPanFrmF = new LayoutManager([this] { return SharedConnection; }, QStringLiteral("sPanFrmF"),
                                 QStringLiteral("sBut_F"), clientArea());
    sListBox_D = sPanFrmF->sListBox_D;
    sMemo_D = sPanFrmF->sMemo_D;
    sPanel_D4 = sPanFrmF->sPanel_D4;
    Img_D = sPanFrmF->Img_D;
}


// ---- 票样入库 / 票样管理 ------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton8Click()
{
    if (!functionAllowed() || !runLogged(QStringLiteral("进入票据管理->票据样式管理系统")))
        return;
    showMainPanel(sPanFrmC, QStringLiteral("票据样式管理"));
    sPanFrmC->fitPicture();
}

bool TFrm_INVM::loadDesignerPicture(const QString& fileName)
{
    return sPanFrmC->loadDesignerPicture(fileName);
}

void TFrm_INVM::sBut_C2Click()
{
    sPanFrmC->sBut_C2Click();
}

void TFrm_INVM::bsSkinButton4Click()
{
    if (!functionAllowed() || !sPanFrmF->listLayouts())
        return;
    showMainPanel(sPanFrmF, QStringLiteral("票据样式管理"));
}

void TFrm_INVM::sListBox_DListBoxClick()
{
    sPanFrmF->showCurrentLayout();
}

void TFrm_INVM::sBut_FClick()
{
    sPanFrmF->deleteShownLayout();
}
