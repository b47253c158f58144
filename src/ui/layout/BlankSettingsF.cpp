/*
 * Builds the modal dialog for a blank's layout, with one control per named layout field, and moves
 * values between those controls and the TBlankLayout it edits. Groups() lists the groups, their
 * column and their fields. The constructor turns each entry into a spin box keyed by field name in
 * m_controls, plus two line edits for the paper size. ReadFields and WriteFields copy between the
 * layout's fields and those controls by name. Apply, OK, Save and Open write or load layout files
 * and post BlankChangedEvent to the change receiver; Cancel reloads the controls so unapplied
 * edits vanish.
 */
#include "ui/layout/BlankSettingsF.h"

#include "core/base/StoredNames.h"
#include "ui/base/Prompt.h"
#include "core/layout/BlankLayout.h"
#include "ui/layout/MmSpinBox.h"
#include "ui/layout/WholeMmSpinBox.h"
#include "core/base/TextUtils.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace dudavavo {

const QString TBlankSettingsF::FileFilter = QStringLiteral("Файли макетів бланків (*.blf)");

namespace {

// One control: its label and the name of the layout field it is stored under.
struct FieldDef {
    const char* caption;
    const char* field;
};
// column selects one of the four dialog columns, so it must be 0 to 3; groups in the same column
// stack in list order.
struct GroupDef {
    int column;
    const char* caption;
    std::vector<FieldDef> fields;
    const char* innerCaption = nullptr; // an inner group "Зліва лінії " with day, month, year
    std::vector<FieldDef> inner = {};
};

const std::vector<GroupDef>& Groups()
{
    // Built once on first use and shared by every dialog.
    static const std::vector<GroupDef> groups = {
        {0,
         "Лінії серії та номера диплому",
         {{"Зверху (обидві)", "edSeriaY"}, {"Серія зліва", "edSeriaX"}, {"Номер зліва", "edNumberX"}}},
        {0,
         "Лінії ПІБ",
         {{"Зверху (перша)", "edFio1Y"}, {"Зверху (друга)", "edFio2Y"}, {"Зліва (обидві)", "edFio1X"}}},
        {0, "Лінія \"навча __ \"", {{"Зліва", "edTopGenderX"}}},
        {1,
         "Лінії дат навчання",
         {{"Зверху дата початку", "edBeginDateY"}, {"Зверху дата закінчення", "edEndDateY"}},
         "Зліва лінії ",
         {{"числа", "edBEDayX"}, {"місяця", "edBEMonthX"}, {"року", "edBEYearX"}}},
        {0,
         "Лінії назви навчального закладу",
         {{"Зверху (перша)", "edSchool1Y"}, {"Зверху (друга)", "edSchool2Y"}}},
        {1,
         "Лінії \"за професією ___\"",
         {{"Зверху (перша)", "edProfession1Y"},
          {"Зверху (остання)", "edProfession3Y"},
          {"Зліва (перша)", "edProfession1X"}}},
        {0, "Лінія \"опанува __ \"", {{"Зверху", "edLowerGenderY"}, {"Зліва", "edLowerGenderX"}}},
        {2,
         "Лінії предметів лівої сторінки",
         {{"Зверху перша лінія", "edLeftFirstSubjY"},
          {"Зверху остання лінія", "edLeftLastY"},
          {"Зліва предмети", "edLeftFirstSubjX"},
          {"Зліва оцінки", "edLeftFirstMarkX"}}},
        {2,
         "Лінії предметів правої сторінки",
         {{"Зверху перша лінія", "edRightFirstSubjY"},
          {"Зверху остання лінія", "edRightLastY"},
          {"Зліва предмети", "edRightFirstSubjX"},
          {"Зліва оцінки", "edRightFirstMarkX"}}},
        {1,
         "Лінії дати рішення комісії",
         {{"Зверху (всі)", "edComissiaDateY"}},
         "Зліва лінії ",
         {{"числа", "edComissiaDayX"}, {"місяця", "edComissiaMonthX"}, {"року", "edComissiaYearX"}}},
        {3, "Перша лінія кваліфікації ", {{"Зверху", "edQual1Y"}, {"Зліва", "edQual1X"}}},
        {3, "Остання лінія кваліфікації ", {{"Зверху", "edQual4Y"}, {"Зліва", "edQual4X"}}},
        {3, "Лінія \"Голова державної...\"  ", {{"Зверху", "edGolovaY"}, {"Зліва", "edGolovaX"}}},
        {3, "Лінія \"Керівник\" ", {{"Зверху", "edDirectorY"}, {"Зліва", "edDirectorX"}}},
        {3,
         "Лінії дати видачі",
         {{"Зверху (всі)", "edDateY"}},
         "Зліва лінії ",
         {{"числа", "edDayX"}, {"місяця", "edMonthX"}, {"року", "edYearX"}}},
        {2, "Лінія \"Реєстраційний номер\" ", {{"Зверху", "edRegNumY"}, {"Зліва", "edRegNumX"}}},
    };
    return groups;
}

// Tighter spacing and margins so four columns of groups fit the screen height.
void Compact(QFormLayout* form)
{
    form->setVerticalSpacing(3);
    form->setContentsMargins(6, 4, 6, 4);
}

// Names ending in Y get the fractional, bold spin box and all others get whole millimetres:
// edSeriaY against edSeriaX.
bool IsYField(const QString& name)
{
    return name.endsWith(QLatin1Char('Y'));
}

} // namespace

// changeReceiver is the object that receives the posted change events.
TBlankSettingsF::TBlankSettingsF(TBlankLayout& layout, QObject* changeReceiver, QWidget* parent)
    : QDialog(parent)
    , m_layout(layout)
    , m_changeReceiver(changeReceiver)
{
    setObjectName(QStringLiteral("BlankSettingsF"));
    setWindowTitle(QStringLiteral("Налаштування макету бланка Додатку"));
    setModal(true);

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(
        QStringLiteral("Всі відстані вимірюються в мм\nвід лівого та верхнього країв паперу до ліній."),
        this);
    heading->setObjectName(QStringLiteral("sLabelFX1"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color: rgb(59, 90, 130); font-weight: bold;"));
    top->addWidget(heading, 1);
    // The two paper-size line edits go into m_controls too, so ReadFields and WriteFields handle
    // them by name like the spin boxes.
    for (const auto& [caption, name] :
         {std::pair{"Висота бланку:", "edPageHeight"}, std::pair{"Ширина бланку:", "edPageWidth"}}) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaximumWidth(90);
        edit->installEventFilter(this); // digits and Backspace only
        box->addWidget(edit);
        top->addLayout(box);
        m_controls.insert(QString::fromLatin1(name), edit);
    }
    root->addLayout(top);

    // Four columns keep the dialog within a 1366 x 768 screen; the scroll area
    // keeps every field reachable on anything smaller or with larger fonts.
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("FieldsArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* fields = new QWidget(area);
    auto* columnsLayout = new QHBoxLayout(fields);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    // Indexed by GroupDef::column.
    QVBoxLayout* columns[4];
    for (auto& c : columns) {
        c = new QVBoxLayout;
        c->setSpacing(4);
        columnsLayout->addLayout(c, 1);
    }
    // Every box gets the same symmetric range of plus or minus TBlankLayout::MaxCoordinate. A
    // negative value can still arrive from the layout or the step arrows, even where the minus key
    // is held back.
    const auto makeField = [this](const FieldDef& def, QFormLayout* form) {
        const QString name = QString::fromLatin1(def.field);
        auto* label = new QLabel(QString::fromUtf8(def.caption), this);
        QAbstractSpinBox* box;
        if (IsYField(name)) {
            auto* y = new TMmSpinBox(this);
            y->setRange(-TBlankLayout::MaxCoordinate, TBlankLayout::MaxCoordinate);
            QFont bold = y->font();
            bold.setBold(true);
            y->setFont(bold);
            label->setFont(bold);
            box = y;
        } else {
            auto* x = new TWholeMmSpinBox(this);
            x->setRange(-TBlankLayout::MaxCoordinate, TBlankLayout::MaxCoordinate);
            x->setSingleStep(1);
            x->installEventFilter(this); // no minus sign from the keyboard
            box = x;
        }
        // The object name is the field name, and m_controls maps that name to the box; a name
        // repeated in Groups() would leave only the last box mapped.
        box->setObjectName(name);
        box->setMinimumWidth(90);
        form->addRow(label, box);
        m_controls.insert(name, box);
    };
    for (const GroupDef& g : Groups()) {
        auto* group = new QGroupBox(QString::fromUtf8(g.caption), fields);
        auto* form = new QFormLayout(group);
        Compact(form);
        for (const FieldDef& f : g.fields) {
            makeField(f, form);
        }
        // The inner group sits as one full-width row under the group's own fields.
        if (g.innerCaption) {
            auto* inner = new QGroupBox(QString::fromUtf8(g.innerCaption), group);
            auto* innerForm = new QFormLayout(inner);
            Compact(innerForm);
            for (const FieldDef& f : g.inner) {
                makeField(f, innerForm);
            }
            form->addRow(inner);
        }
        columns[g.column]->addWidget(group);
    }

    btnRestoreDefaults =
        new QPushButton(QStringLiteral("Відновити\nналаштування макету\nза замовчуванням"), this);
    btnOpen = new QPushButton(QStringLiteral("Відкрити..."), this);
    btnSave = new QPushButton(QStringLiteral("Зберегти як..."), this);
    // The three file buttons sit at the foot of the third column, under its groups.
    for (QPushButton* b : {btnRestoreDefaults, btnOpen, btnSave}) {
        columns[2]->addWidget(b);
    }
    // A stretch after the last widget keeps each column's groups packed at the top.
    for (auto& c : columns) {
        c->addStretch(1);
    }
    area->setWidget(fields);
    root->addWidget(area, 1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    QFont bold = btnOK->font();
    bold.setBold(true);
    btnOK->setFont(bold);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Скасувати"), this);
    btnApply = new QPushButton(QStringLiteral("Застосувати"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    root->addLayout(buttons);

    const struct {
        QPushButton* button;
        const char* name;
    } names[] = {{btnRestoreDefaults, "btnRestoreDefaults"},
                 {btnOpen, "btnOpen"},
                 {btnSave, "btnSave"},
                 {btnOK, "btnOK"},
                 {btnCancel, "btnCancel"},
                 {btnApply, "btnApply"}};
    for (const auto& n : names) {
        n.button->setObjectName(QString::fromLatin1(n.name));
    }
    // Every handler but Cancel runs through RunCommand with the dialog as the window. Cancel goes
    // straight to reject, which reloads the controls.
    connect(btnApply, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnApplyClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnSaveClick(); }); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnOpenClick(); }); });
    connect(btnRestoreDefaults, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnRestoreDefaultsClick(); }); });
    // The controls show the layout's current values before the size is measured.
    ReadFields();

    // As large as the fields need, but never beyond the screen it opens on.
    const QSize whole = root->sizeHint() - area->sizeHint() + fields->sizeHint() +
                        QSize(area->verticalScrollBar()->sizeHint().width(), 0);
    QSize fit = whole;
    // The parent's screen is used when there is a parent, else the dialog's own; with neither, the
    // full size is kept.
    if (const QScreen* s = parent ? parent->screen() : screen()) {
        constexpr int TitleBar = 32; // the window frame is not part of the dialog
        fit = whole.boundedTo(s->availableGeometry().size() - QSize(0, TitleBar));
    }
    resize(fit);
}

void TBlankSettingsF::ReadFields()
{
    // Controls are found by field name. A field with no control gets nullptr, every cast fails and
    // the field is skipped. The fractional box is given both the number and the stored text.
    for (TLayoutField& f : m_layout.Fields()) {
        QWidget* w = m_controls.value(f.Name);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(f.Text);
        } else if (auto* y = qobject_cast<TMmSpinBox*>(w)) {
            y->SetExact(f.FloatValue(), f.Text);
        } else if (auto* x = qobject_cast<QSpinBox*>(w)) {
            x->setValue(f.IntValue());
        }
    }
}

void TBlankSettingsF::WriteFields()
{
    // Each field's text is rebuilt from its control; only fields that have a control change.
    for (TLayoutField& f : m_layout.Fields()) {
        QWidget* w = m_controls.value(f.Name);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            f.Text = edit->text();
        } else if (auto* y = qobject_cast<TMmSpinBox*>(w)) {
            y->interpretText(); // a value still being typed counts too
            f.Text = y->ExactText();
        } else if (auto* x = qobject_cast<QSpinBox*>(w)) {
            x->interpretText();
            // Whole-millimetre values are stored as plain integers, such as 12.
            f.Text = QString::number(x->value());
        }
    }
}

bool TBlankSettingsF::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are filtered; returning true swallows the key.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (qobject_cast<QLineEdit*>(watched)) {
            // The paper size: digits and Backspace only.
            const bool printable = !text.isEmpty() && text[0].isPrint();
            // Any printable key other than a single digit is swallowed. Backspace, Delete, the
            // arrows and Ctrl combinations carry no printable text and pass.
            if (printable &&
                !(text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))) {
                return true;
            }
        } else if (qobject_cast<QSpinBox*>(watched) && text == QLatin1String("-")) {
            // A minus typed into a watched spin box is swallowed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBlankSettingsF::PostBlankChanged()
{
    // The event is queued, not sent: the receiver handles it once control returns to the event
    // loop, and Qt takes ownership of the event.
    QCoreApplication::postEvent(m_changeReceiver, new QEvent(BlankChangedEvent));
}

bool TBlankSettingsF::SaveTo(const QString& fileName)
{
    // The controls go into the layout first, so after a failed save the layout already holds the
    // typed values while the file does not.
    WriteFields();
    QString error;
    if (!m_layout.SaveSettings(fileName, &error)) {
        ShowError(this, error);
        return false;
    }
    // Reading back makes the controls show what the layout now holds.
    ReadFields();
    return true;
}

bool TBlankSettingsF::btnApplyClick()
{
    bool saved;
    // With a file already chosen, Apply writes to it. Otherwise it asks for a file as Save does,
    // and a cancelled choice writes nothing. The change event is posted in either case.
    if (!m_layout.BlankFileName.isEmpty()) {
        saved = SaveTo(m_layout.BlankFileName);
    } else {
        saved = btnSaveClick();
    }
    PostBlankChanged();
    return saved;
}

void TBlankSettingsF::btnOKClick()
{
    // OK applies, then closes the dialog.
    btnApplyClick();
    accept();
}

bool TBlankSettingsF::btnSaveClick()
{
    const QString file = AskSaveFileName(this, btnSave->text(), QString(), FileFilter, StoredNames::LayoutSuffix);
    // An empty name means the file choice was cancelled, and nothing is written.
    if (file.isEmpty() || !SaveTo(file)) {
        return false;
    }
    // Recorded only after a successful write, so later Apply calls write to this file.
    m_layout.BlankFileName = file;
    PostBlankChanged();
    return true;
}

bool TBlankSettingsF::btnOpenClick()
{
    const QString file = Prompt().OpenFileName(this, btnOpen->text(), QString(), FileFilter);
    if (file.isEmpty()) {
        return false;
    }
    QString error;
    // On a failed load the error is shown, and the file name and controls stay as they were.
    if (!m_layout.LoadSettings(file, &error)) {
        ShowError(this, error);
        return false;
    }
    m_layout.BlankFileName = file;
    ReadFields();
    PostBlankChanged();
    return true;
}

void TBlankSettingsF::btnRestoreDefaultsClick()
{
    // The file name is cleared first, so a later Apply asks for a new file instead of writing over
    // the old one.
    m_layout.BlankFileName.clear();
    m_layout.LoadSettings(QString());
    ReadFields();
    PostBlankChanged();
    // The dialog closes before the notice is shown.
    accept();
    Prompt().Message(this, QStringLiteral("Встановлені налаштування макету за замовчуванням"),
                     TPrompt::Icon::Information);
}

// Escape and the window's close button also reach this. Any way of leaving without OK restores the
// controls from the layout, while values already applied stay.
void TBlankSettingsF::reject()
{
    // Typed and cancelled values are never applied later by surprise.
    ReadFields();
    QDialog::reject();
}

} // namespace dudavavo
