// The supplement on the preview and the switches of partial printing.
#include "ui/shell/MainF.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/base/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dudavavo {

TPrintSwitches TMainF::CurrentPrintSwitches() const
{
    TPrintSwitches s;
    s.SeriaNumb = acPrintSeriaNumb->isChecked();
    s.FIO = acPrintFIO->isChecked();
    s.SchoolName = acPrintSchoolName->isChecked();
    s.Profession = acPrintProfession->isChecked();
    s.Marks = acPrintMarks->isChecked();
    s.Qual = acPrintQual->isChecked();
    s.Chiefs = acPrintChiefs->isChecked();
    s.DateRegNum = acPrintDateRegNum->isChecked();
    return s;
}

const TPupil* TMainF::SelectedPupilData() const
{
    const int index = SelectedPupil();
    return index >= 0 && size_t(index) < Pupils.size() ? &Pupils[size_t(index)] : nullptr;
}

TComposeInput TMainF::ComposeInput(const TSharedData& shared) const
{
    return TComposeInput{BlankLayout,
                         DrawState,
                         PrintFonts,
                         shared,
                         SelectedPupilData(),
                         !Pupils.empty(),
                         Subjects,
                         MarkWords,
                         MonthNames,
                         CurrentPrintSwitches(),
                         mAllowDopBottomRow->isChecked(),
                         mAllowDopTopRow->isChecked()};
}

void TMainF::RedrawSupplement()
{
    const TSharedData shared = CurrentSharedData();
    if (DrawState.PrintMode) {
        // The print job's page.
        if (m_printCanvas) {
            ComposeSupplement(*m_printCanvas, ComposeInput(shared));
        }
        return;
    }
    QImage& img = PanelPreview->ImgPreview;
    if (img.isNull()) {
        return;
    }
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(Qt::white);
    ComposeSupplement(p, ComposeInput(shared));
    p.end();
    PanelPreview->update();
}

void TMainF::CreatePartialPrintPanel()
{
    PartialPrintPanel = new QFrame(centralWidget());
    PartialPrintPanel->setObjectName(QStringLiteral("PartialPrintPanel"));
    PartialPrintPanel->setFrameShape(QFrame::StyledPanel);
    PartialPrintPanel->setFrameShadow(QFrame::Raised);
    PartialPrintPanel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(PartialPrintPanel);
    auto* title = new QLabel(QStringLiteral("Друкувати:"), PartialPrintPanel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    PrintSwitches = {acPrintSeriaNumb, acPrintFIO,  acPrintSchoolName, acPrintProfession,
                     acPrintMarks,     acPrintQual, acPrintChiefs,     acPrintDateRegNum};
    for (QAction* a : std::as_const(PrintSwitches)) {
        a->setEnabled(true);
        auto* box = new QCheckBox(a->text(), PartialPrintPanel);
        box->setObjectName(QStringLiteral("cb") + a->objectName());
        box->setChecked(a->isChecked());
        box->setToolTip(a->toolTip());
        connect(a, &QAction::toggled, box, &QCheckBox::setChecked);
        connect(box, &QCheckBox::clicked, a, &QAction::trigger);
        connect(a, &QAction::triggered, this,
                [this] { RunCommand(this, [this] { PartialPrintExecute(); }); });
        layout->addWidget(box);
    }

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, PartialPrintPanel);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnPrintAll = button("btnPrintAll", QStringLiteral("Відмітити всі"));
    btnPrintNothing = button("btnPrintNothing", QStringLiteral("Зняти всі"));
    btnPrintInvert = button("btnPrintInvert", QStringLiteral("Інвертувати вибір"));
    btnHidePartialPrintPanel = button("btnHidePartialPrintPanel", QStringLiteral("Закрити"));
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnPrintAll, 0, 0);
    buttons->addWidget(btnPrintNothing, 1, 0);
    buttons->addWidget(btnPrintInvert, 2, 0);
    buttons->addWidget(btnHidePartialPrintPanel, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    layout->addLayout(buttons);
    connect(btnPrintAll, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnPrintAllClick(); }); });
    connect(btnPrintNothing, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnPrintNothingClick(); }); });
    connect(btnPrintInvert, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnPrintInvertClick(); }); });
    connect(btnHidePartialPrintPanel, &QPushButton::clicked, acShowPartialPrintPanel, &QAction::trigger);

    acShowPartialPrintPanel->setEnabled(true);
    connect(acShowPartialPrintPanel, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { acShowPartialPrintPanelExecute(); }); });
    btnShowPartialPrintPanel->setCheckable(true);
    PartialPrintPanel->adjustSize();
    PartialPrintPanel->hide();
}

void TMainF::acShowPartialPrintPanelExecute()
{
    const bool show = acShowPartialPrintPanel->isChecked();
    PartialPrintPanel->setVisible(show);
    btnShowPartialPrintPanel->setChecked(show);
    if (show) {
        PlaceOverlayPanels();
        PartialPrintPanel->raise();
    }
}

void TMainF::PartialPrintExecute()
{
    bool allOn = true;
    for (const QAction* a : std::as_const(PrintSwitches)) {
        allOn = allOn && a->isChecked();
    }
    // The button tells at a glance that some groups will not be printed.
    QPalette pal = btnShowPartialPrintPanel->palette();
    pal.setColor(QPalette::ButtonText,
                 allOn ? QApplication::palette().color(QPalette::ButtonText) : QColor(255, 0, 0));
    btnShowPartialPrintPanel->setPalette(pal);
    QFont f = btnShowPartialPrintPanel->font();
    f.setBold(!allOn);
    btnShowPartialPrintPanel->setFont(f);
    RedrawSupplement();
}

void TMainF::btnPrintAllClick()
{
    for (QAction* a : std::as_const(PrintSwitches)) {
        a->setChecked(true);
    }
    PartialPrintExecute();
}

void TMainF::btnPrintNothingClick()
{
    for (QAction* a : std::as_const(PrintSwitches)) {
        a->setChecked(false);
    }
    PartialPrintExecute();
}

void TMainF::btnPrintInvertClick()
{
    for (QAction* a : std::as_const(PrintSwitches)) {
        a->setChecked(!a->isChecked());
    }
    PartialPrintExecute();
}

} // namespace dudavavo
