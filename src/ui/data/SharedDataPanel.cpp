// The shared-data panel of the main window and the live echo of the school name.
#include "ui/base/HelpTexts.h"
#include "ui/shell/MainF.h"
#include "ui/preview/PreviewPanel.h"
#include "ui/base/Prompt.h"
#include "core/base/HintText.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>

#include <stdexcept>

namespace dudavavo {

namespace {

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QDateEdit* DatePicker(const char* name, QWidget* parent)
{
    auto* picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

QLineEdit* Edit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

void TMainF::CreateSharedDataPanel()
{
    SharedDataPanel = new QFrame(centralWidget());
    SharedDataPanel->setObjectName(QStringLiteral("SharedDataPanel"));
    SharedDataPanel->setFrameShape(QFrame::StyledPanel);
    SharedDataPanel->setFrameShadow(QFrame::Raised);
    SharedDataPanel->setAutoFillBackground(true);
    SharedDataPanel->setFixedWidth(430);
    auto* layout = new QVBoxLayout(SharedDataPanel);

    dtpBeginDate = DatePicker("dtpBeginDate", SharedDataPanel);
    dtpEndDate = DatePicker("dtpEndDate", SharedDataPanel);
    dtpComissiaDate = DatePicker("dtpComissiaDate", SharedDataPanel);
    dtpDate = DatePicker("dtpDate", SharedDataPanel);
    auto* study = new QHBoxLayout;
    study->addWidget(BoldLabel(QStringLiteral("Навчався:"), SharedDataPanel));
    study->addWidget(new QLabel(QStringLiteral("з"), SharedDataPanel));
    study->addWidget(dtpBeginDate);
    study->addWidget(new QLabel(QStringLiteral("по"), SharedDataPanel));
    study->addWidget(dtpEndDate);
    study->addStretch(1);
    layout->addLayout(study);
    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("Дата рішення держ. квал. комісії:"), dtpComissiaDate);
    dates->addRow(QStringLiteral("Дата видачі документу:"), dtpDate);
    layout->addLayout(dates);

    gbSchoolName =
        new QGroupBox(QStringLiteral("Назва навчального закладу (навчався у чому?..)"), SharedDataPanel);
    gbSchoolName->setObjectName(QStringLiteral("gbSchoolName"));
    QFont bold = gbSchoolName->font();
    bold.setBold(true);
    gbSchoolName->setFont(bold);
    SetHint(gbSchoolName,
            QStringLiteral("Назва навчального закладу <b>в місцевому</b> відмінку<br>(навчався <b>у "
                           "чому?</b>)<p><p>Ці рядки <b>не повинні дублюватися</b>!<br>Вони потрібні для "
                           "розділення назви на дві частини<br>(в будь-якому місці, де є пробіл)"));
    auto* school = new QVBoxLayout(gbSchoolName);
    edSchool1 = Edit("edSchool1", gbSchoolName);
    edSchool2 = Edit("edSchool2", gbSchoolName);
    QFont normal = edSchool1->font();
    normal.setBold(false);
    for (QWidget* w : {static_cast<QWidget*>(edSchool1), static_cast<QWidget*>(edSchool2)}) {
        w->setFont(normal);
    }
    auto* label1 = new QLabel(QStringLiteral("Перший рядок назви навчального закладу"), gbSchoolName);
    auto* label2 = new QLabel(QStringLiteral("Другий рядок назви навчального закладу"), gbSchoolName);
    label1->setFont(normal);
    label2->setFont(normal);
    school->addWidget(label1);
    school->addWidget(edSchool1);
    school->addWidget(label2);
    school->addWidget(edSchool2);
    layout->addWidget(gbSchoolName);

    edProfession1 = Edit("edProfession1", SharedDataPanel);
    edProfession2 = Edit("edProfession2", SharedDataPanel);
    edProfession3 = Edit("edProfession3", SharedDataPanel);
    auto* profession = new QHBoxLayout;
    profession->addWidget(BoldLabel(QStringLiteral("За професією"), SharedDataPanel));
    profession->addWidget(edProfession1, 1);
    layout->addLayout(profession);
    layout->addWidget(edProfession2);
    layout->addWidget(edProfession3);

    layout->addWidget(new QLabel(QStringLiteral("Присвоєно кваліфікацію:"), SharedDataPanel));
    mmQualification = new QPlainTextEdit(SharedDataPanel);
    mmQualification->setObjectName(QStringLiteral("mmQualification"));
    mmQualification->setTabChangesFocus(true);
    mmQualification->setFixedHeight(mmQualification->fontMetrics().lineSpacing() * 3 + 12);
    layout->addWidget(mmQualification);

    edGolova = Edit("edGolova", SharedDataPanel);
    edDirector = Edit("edDirector", SharedDataPanel);
    layout->addWidget(
        new QLabel(QStringLiteral("Голова державної кваліфікаційної комісії"), SharedDataPanel));
    layout->addWidget(edGolova);
    layout->addWidget(new QLabel(QStringLiteral("Директор"), SharedDataPanel));
    layout->addWidget(edDirector);

    btnOK = new QPushButton(QStringLiteral("OK"), SharedDataPanel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFont(bold);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Скасувати"), SharedDataPanel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Keyboard order: school, profession, qualification, chiefs, buttons, then the dates.
    const QList<QWidget*> order = {edSchool1,       edSchool2,  edProfession1,   edProfession2, edProfession3,
                                   mmQualification, edGolova,   edDirector,      btnOK,         btnCancel,
                                   dtpBeginDate,    dtpEndDate, dtpComissiaDate, dtpDate};
    for (int i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    connect(btnOK, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { acSharedDataExecute(); }); });
    SharedDataPanel->adjustSize();
    SharedDataPanel->hide();
}

void TMainF::PlaceOverlayPanels()
{
    // Over the right part of the window, its top edge at the bottom of the ribbon.
    const QWidget* client = centralWidget();
    SharedDataPanel->adjustSize();
    SharedDataPanel->move(std::max(0, client->width() - SharedDataPanel->width()), 0);
    if (PartialPrintPanel) {
        PartialPrintPanel->adjustSize();
        PartialPrintPanel->move(std::max(0, client->width() - PartialPrintPanel->width()), 0);
    }
}

TSharedData TMainF::CurrentSharedData() const
{
    TSharedData data = SharedData;
    const QString qualification = mmQualification->toPlainText();
    data.Qualification = qualification.isEmpty() ? QStringList() : qualification.split(QLatin1Char('\n'));
    data.Golova = edGolova->text();
    data.Director = edDirector->text();
    data.BeginDate = dtpBeginDate->date();
    data.EndDate = dtpEndDate->date();
    data.ComissiaDate = dtpComissiaDate->date();
    data.IssueDate = dtpDate->date();
    return data;
}

void TMainF::acSharedDataExecute()
{
    // The command is a toggle whose checked state is the panel's visibility.
    const bool show = !SharedDataPanel->isVisible();
    acSharedData->setChecked(show);
    SharedDataPanel->setVisible(show);
    if (show) {
        PlaceOverlayPanels();
        SharedDataPanel->raise();
        return;
    }
    // Hidden without OK: the school lines go back to what was saved. Putting them
    // back into the fields draws nothing; they are drawn once below.
    EraseSchoolRows();
    {
        const QSignalBlocker quiet1(edSchool1);
        const QSignalBlocker quiet2(edSchool2);
        LoadCommonSettings(true);
    }
    DrawSchoolLine(SharedData.School1, BlankLayout.Line(TLineId::School1Line).Y());
    DrawSchoolLine(SharedData.School2, BlankLayout.Line(TLineId::School2Line).Y());
}

void TMainF::btnOKClick()
{
    if (!edSchool1->text().isEmpty() && edSchool1->text() == edSchool2->text()) {
        edSchool1->setFocus();
        Prompt().Message(
            this,
            QStringLiteral("Два рядки назви навчального закладу НЕ повинні дублюватися!\nВони потрібні "
                           "для розділення назви на дві частини"),
            TPrompt::Icon::Error);
        return;
    }
    SharedData.School1 = edSchool1->text();
    SharedData.School2 = edSchool2->text();
    SharedData.Profession1 = edProfession1->text();
    SharedData.Profession2 = edProfession2->text();
    SharedData.Profession3 = edProfession3->text();
    SaveCommonSettings();
    if (lbPupils->count() == 0) {
        ShowHelp({HelpImport});
    } else {
        ShowHelp({HelpPreview, HelpPrint});
    }
    RedrawSupplement();
    SharedDataPanel->hide();
    acSharedData->setChecked(false);
}

void TMainF::edSchool1Enter(QLineEdit* field)
{
    PrevSchoolText = field->text();
}

void TMainF::edSchoolChange(QLineEdit* field)
{
    const double y = BlankLayout.Line(field == edSchool1 ? TLineId::School1Line : TLineId::School2Line).Y();
    QImage& img = PanelPreview->ImgPreview;
    if (img.isNull()) {
        PrevSchoolText = field->text();
        return;
    }
    QPainter p(&img);
    p.setBrush(Qt::white);
    SelectPrintFont(p, *PrintFonts.Font(TPrintFonts::School), DrawState);
    DrawState.EraseCenteredText(p, BlankLayout.CenterXmm(), PrevSchoolText, y);
    PrevSchoolText = field->text();
    DrawState.TextOutAtCenter(p, PrevSchoolText, y);
    PanelPreview->update();
}

void TMainF::DrawSchoolLine(const QString& text, double yMm)
{
    QImage& img = PanelPreview->ImgPreview;
    if (img.isNull()) {
        return;
    }
    QPainter p(&img);
    p.setBrush(Qt::white);
    SelectPrintFont(p, *PrintFonts.Font(TPrintFonts::School), DrawState);
    DrawState.TextOutAtCenter(p, text, yMm);
    PanelPreview->update();
}

void TMainF::EraseSchoolRows()
{
    QImage& img = PanelPreview->ImgPreview;
    if (img.isNull()) {
        return;
    }
    QPainter p(&img);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    SelectPrintFont(p, *PrintFonts.Font(TPrintFonts::School), DrawState);
    DrawState.EraseRowMm(p, 0, BlankLayout.PageWidth(), BlankLayout.Line(TLineId::School1Line).Y());
    DrawState.EraseRowMm(p, 0, BlankLayout.PageWidth(), BlankLayout.Line(TLineId::School2Line).Y());
    PanelPreview->update();
}

} // namespace dudavavo
