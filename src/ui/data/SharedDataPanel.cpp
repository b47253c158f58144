/*
 * Builds the floating panel of data shared by all graduates and keeps it in step with the
 * session's TSharedData. Dates, qualification and the chiefs' names are copied into the session on
 * every edit by TakeLiveFields, which then emits liveFieldsChanged. The school and profession
 * lines reach the session only in btnOKClick, which also writes the settings file.
 * LoadCommonSettings fills the fields from what the session loaded. StartSchoolEcho, called after
 * that, wires the school lines to schoolLineEdited so typing shows on the preview. The panel
 * starts hidden, and acSharedDataExecute shows and hides it.
 */
#include "ui/data/SharedDataPanel.h"

#include "core/base/AppFolders.h"
#include "core/data/Session.h"
#include "ui/base/Actions.h"
#include "ui/base/HelpTexts.h"
#include "ui/base/Prompt.h"
#include "ui/base/Shell.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <stdexcept>

namespace dudavavo {

namespace {

// Creates a label in the parent's font made bold; the parent owns it.
QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Each date picker starts at today's date, opens a calendar popup, and shows and parses dates as
// day.month.year in the Ukrainian locale.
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

TSharedDataPanel::TSharedDataPanel(TSession& session, TActions& actions, TShell& shell, QWidget* parent)
    : QFrame(parent)
    , m_session(session)
    , m_actions(actions)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("SharedDataPanel"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // The width is fixed; only the height follows the contents, through adjustSize here and each
    // time the panel is shown.
    setFixedWidth(430);
    auto* layout = new QVBoxLayout(this);

    dtpBeginDate = DatePicker("dtpBeginDate", this);
    dtpEndDate = DatePicker("dtpEndDate", this);
    dtpComissiaDate = DatePicker("dtpComissiaDate", this);
    dtpDate = DatePicker("dtpDate", this);
    auto* study = new QHBoxLayout;
    study->addWidget(BoldLabel(QStringLiteral("Навчався:"), this));
    study->addWidget(new QLabel(QStringLiteral("з"), this));
    study->addWidget(dtpBeginDate);
    study->addWidget(new QLabel(QStringLiteral("по"), this));
    study->addWidget(dtpEndDate);
    study->addStretch(1);
    layout->addLayout(study);
    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("Дата рішення держ. квал. комісії:"), dtpComissiaDate);
    dates->addRow(QStringLiteral("Дата видачі документу:"), dtpDate);
    layout->addLayout(dates);

    gbSchoolName =
        new QGroupBox(QStringLiteral("Назва навчального закладу (навчався у чому?..)"), this);
    gbSchoolName->setObjectName(QStringLiteral("gbSchoolName"));
    // The group box's caption is bold. Its child widgets take the group's font, so the lines
    // inside are set back to normal below; the bold font is kept for the OK button.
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

    edProfession1 = Edit("edProfession1", this);
    edProfession2 = Edit("edProfession2", this);
    edProfession3 = Edit("edProfession3", this);
    auto* profession = new QHBoxLayout;
    profession->addWidget(BoldLabel(QStringLiteral("За професією"), this));
    profession->addWidget(edProfession1, 1);
    layout->addLayout(profession);
    layout->addWidget(edProfession2);
    layout->addWidget(edProfession3);

    layout->addWidget(new QLabel(QStringLiteral("Присвоєно кваліфікацію:"), this));
    mmQualification = new QPlainTextEdit(this);
    mmQualification->setObjectName(QStringLiteral("mmQualification"));
    mmQualification->setTabChangesFocus(true);
    // Room for three text lines plus 12 pixels of frame and margin: with a line spacing of 16 the
    // box is 60 pixels high. Tab moves the focus on instead of inserting a tab.
    mmQualification->setFixedHeight(mmQualification->fontMetrics().lineSpacing() * 3 + 12);
    layout->addWidget(mmQualification);

    edGolova = Edit("edGolova", this);
    edDirector = Edit("edDirector", this);
    layout->addWidget(
        new QLabel(QStringLiteral("Голова державної кваліфікаційної комісії"), this));
    layout->addWidget(edGolova);
    layout->addWidget(new QLabel(QStringLiteral("Директор"), this));
    layout->addWidget(edDirector);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFont(bold);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Скасувати"), this);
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
    // Chains each widget to the next: fourteen widgets give thirteen links, ending at the last
    // date picker.
    for (int i = 0; i + 1 < order.size(); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    // Cancel runs the same toggle as the command. While the panel shows, that toggle hides it and
    // puts the confirmed school lines back.
    connect(btnOK, &QPushButton::clicked, this, [this] { RunCommand(m_shell.Window(), [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { RunCommand(m_shell.Window(), [this] { acSharedDataExecute(); }); });
    // Only these fields feed the session live; the school and profession lines are not connected
    // here.
    for (QDateEdit* d : {dtpBeginDate, dtpEndDate, dtpComissiaDate, dtpDate}) {
        connect(d, &QDateEdit::dateChanged, this, &TSharedDataPanel::TakeLiveFields);
    }
    for (QLineEdit* e : {edGolova, edDirector}) {
        connect(e, &QLineEdit::textChanged, this, &TSharedDataPanel::TakeLiveFields);
    }
    connect(mmQualification, &QPlainTextEdit::textChanged, this, &TSharedDataPanel::TakeLiveFields);
    // Seeds the session with the fields' starting values: today's dates and empty texts.
    TakeLiveFields();

    m_actions.acSharedData->setEnabled(true);
    connect(m_actions.acSharedData, &QAction::triggered, this,
            [this] { RunCommand(m_shell.Window(), [this] { acSharedDataExecute(); }); });
    // Sized once and hidden; acSharedDataExecute places and shows it.
    adjustSize();
    hide();
}

// Copies every live field from the widgets into the session each time any one of them changes, so
// the session matches the widgets, then emits one liveFieldsChanged.
void TSharedDataPanel::TakeLiveFields()
{
    TSharedData& data = m_session.SharedData;
    const QString qualification = mmQualification->toPlainText();
    // An empty memo gives an empty list, since splitting an empty string would give one empty
    // line; the text "a\nb" gives two lines.
    data.Qualification = qualification.isEmpty() ? QStringList() : qualification.split(QLatin1Char('\n'));
    data.Golova = edGolova->text();
    data.Director = edDirector->text();
    data.BeginDate = dtpBeginDate->date();
    data.EndDate = dtpEndDate->date();
    data.ComissiaDate = dtpComissiaDate->date();
    data.IssueDate = dtpDate->date();
    emit liveFieldsChanged();
}

void TSharedDataPanel::acSharedDataExecute()
{
    // The command is a toggle whose checked state is the panel's visibility.
    const bool show = !isVisible();
    // The action's check mark is set from the new visibility, so a call from Cancel keeps it in
    // step too.
    m_actions.acSharedData->setChecked(show);
    setVisible(show);
    if (show) {
        // Over the right part of the window, its top edge at the bottom of the ribbon.
        adjustSize();
        // With a parent 1200 pixels wide and the panel 430 wide, the panel goes to x = 770; a
        // parent narrower than the panel puts it at 0.
        move(std::max(0, parentWidget()->width() - width()), 0);
        raise();
        return;
    }
    // Hidden without OK: the school lines go back to the confirmed ones. They are the
    // session's, not the file's: a file that could not be written or read must not
    // take back what the user confirmed. Putting them back into the fields draws
    // nothing; they are drawn once after.
    {
        const QSignalBlocker quiet1(edSchool1);
        const QSignalBlocker quiet2(edSchool2);
        edSchool1->setText(m_session.SharedData.School1);
        edSchool2->setText(m_session.SharedData.School2);
    }
    // The preview is told once, after both lines hold the session's text.
    emit schoolLinesRestored();
}

// Two equal non-empty school lines are refused, with the focus on the first; two empty lines pass.
// Only after this check are the school and profession lines copied into the session and the
// settings written.
void TSharedDataPanel::btnOKClick()
{
    if (!edSchool1->text().isEmpty() && edSchool1->text() == edSchool2->text()) {
        edSchool1->setFocus();
        Prompt().Message(
            m_shell.Window(),
            QStringLiteral("Два рядки назви навчального закладу НЕ повинні дублюватися!\nВони потрібні "
                           "для розділення назви на дві частини"),
            TPrompt::Icon::Error);
        return;
    }
    TSharedData& data = m_session.SharedData;
    data.School1 = edSchool1->text();
    data.School2 = edSchool2->text();
    data.Profession1 = edProfession1->text();
    data.Profession2 = edProfession2->text();
    data.Profession3 = edProfession3->text();
    // A throw from saving leaves the panel open, with the session already holding the new lines.
    SaveCommonSettings();
    // The help shown depends on whether any graduates are loaded yet.
    if (m_session.Pupils.empty()) {
        m_shell.ShowHelp({HelpImport});
    } else {
        m_shell.ShowHelp({HelpPreview, HelpPrint});
    }
    // The preview redraws from the session's new lines.
    emit m_session.supplementChanged();
    hide();
    m_actions.acSharedData->setChecked(false);
}

bool TSharedDataPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A school line got the focus: the echo erases from its text.
    if (event->type() == QEvent::FocusIn && m_schoolEchoOn && (watched == edSchool1 || watched == edSchool2)) {
        // Focus events arrive here only after StartSchoolEcho installs the filter. Recording the
        // text at focus means the first edit reports, as previous, what the line held before
        // typing began.
        edSchool1Enter(static_cast<QLineEdit*>(watched));
    }
    // The event is never swallowed; the focus change proceeds as usual.
    return QFrame::eventFilter(watched, event);
}

void TSharedDataPanel::StartSchoolEcho()
{
    // Only now, so that filling the fields from the settings drew nothing.
    for (QLineEdit* field : {edSchool1, edSchool2}) {
        // Each keystroke goes through RunCommand with the window, and edSchoolChange learns which
        // of the two lines changed.
        connect(field, &QLineEdit::textChanged, this,
                [this, field] { RunCommand(m_shell.Window(), [this, field] { edSchoolChange(field); }); });
    }
    m_schoolEchoOn = true;
    edSchool1->installEventFilter(this);
    edSchool2->installEventFilter(this);
}

void TSharedDataPanel::edSchool1Enter(QLineEdit* field)
{
    PrevSchoolText = field->text();
}

void TSharedDataPanel::edSchoolChange(QLineEdit* field)
{
    // Each change reports the text drawn last and the new text, with the line's Y from the blank
    // layout, then keeps the new text as the next previous. A line focused while holding "a" and
    // then typed to "ab" and "abc" emits ("a", "ab"), then ("ab", "abc").
    const TLineId id = field == edSchool1 ? TLineId::School1Line : TLineId::School2Line;
    const QString previous = PrevSchoolText;
    PrevSchoolText = field->text();
    emit schoolLineEdited(previous, PrevSchoolText, m_session.BlankLayout.Line(id).Y());
}

void TSharedDataPanel::SaveCommonSettings()
{
    if (AppDataDir().isEmpty()) {
        return; // no folder to keep them in; the user was told at start
    }
    // The settings file on disk could not be read, so writing is refused to keep it from being
    // overwritten, and the user is warned with its path instead.
    if (!m_session.SettingsSafeToSave) {
        // Also said while the window is going away, then without it as parent.
        QWidget* window = m_shell.Window();
        // A missing or hidden window gives the message no parent.
        Prompt().Message(window && window->isVisible() ? window : nullptr,
                         QStringLiteral("Налаштування не збережено: наявний файл налаштувань «%1» не вдалося "
                                        "прочитати, і його не замінено.")
                             .arg(QDir::toNativeSeparators(TSettingsFile(AppDataDir()).EncipheredPath())),
                         TPrompt::Icon::Warning);
        return;
    }
    QString error;
    // A failed write carries the session's error text out as an exception to btnOKClick's caller.
    if (!m_session.SaveSettings(AppDataDir(), error)) {
        throw std::runtime_error(error.toStdString());
    }
}

void TSharedDataPanel::LoadCommonSettings(bool schoolLinesOnly)
{
    // The session reads the file first; the fields are then filled from what it holds.
    const TSettingsLoad loaded = m_session.LoadSettings(AppDataDir(), schoolLinesOnly);
    // A damaged file the command line moved aside is told here, once.
    const QString earlierNotice =
        AppDataDir().isEmpty() ? QString() : TSettingsFile(AppDataDir()).TakeAsideNotice();
    const TSharedData& s = m_session.SharedData;
    // The school lines are set without blocking, so once the echo is on, these changes reach the
    // preview as well.
    edSchool1->setText(s.School1);
    edSchool2->setText(s.School2);
    const QString notice = !loaded.Message.isEmpty() ? loaded.Message : earlierNotice;
    // The loader's own message wins over the one left from earlier. When only the school lines are
    // reloaded, a warning is shown only for a damaged file.
    if (!notice.isEmpty() && (!schoolLinesOnly || loaded.State == TSettingsState::Damaged)) {
        Prompt().Message(m_shell.Window(), notice, TPrompt::Icon::Warning);
    }
    if (schoolLinesOnly) {
        return;
    }
    {
        // The session holds these already; the fields only show them.
        const QSignalBlocker q1(dtpDate), q2(dtpBeginDate), q3(dtpEndDate), q4(dtpComissiaDate),
            q5(mmQualification), q6(edGolova), q7(edDirector);
        // The blockers matter here. Each change would otherwise run TakeLiveFields, which reads
        // all the widgets and would write their old values over the session's just-loaded ones.
        dtpDate->setDate(s.IssueDate);
        dtpBeginDate->setDate(s.BeginDate);
        dtpEndDate->setDate(s.EndDate);
        dtpComissiaDate->setDate(s.ComissiaDate);
        mmQualification->setPlainText(s.Qualification.join(QLatin1Char('\n')));
        edGolova->setText(s.Golova);
        edDirector->setText(s.Director);
    }
    // The profession fields have no live connection, so they need no blocking.
    edProfession1->setText(s.Profession1);
    edProfession2->setText(s.Profession2);
    edProfession3->setText(s.Profession3);
    // What the fields could not take (a date out of their range) is what will be drawn and saved.
    TakeLiveFields();
    emit settingsLoaded();
}

} // namespace dudavavo
