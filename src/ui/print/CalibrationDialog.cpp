/*
 * Lets the user measure a printed calibration page and store a print correction for each printer
 * in the session. Readings from four scales are parsed, turned into a correction by
 * CorrectionFromReadings against the blank layout's page size, and shown. Saving is possible only
 * after a successful computation with no reading edited since; it stores the correction under the
 * printer given by SetPrinter, or removes the entry when the correction has no effect. Saving and
 * resetting emit correctionChanged, and printing the page is left to whoever handles
 * printPageRequested.
 */
#include "ui/print/CalibrationDialog.h"

#include "core/base/TextUtils.h"
#include "core/data/Session.h"
#include "core/render/Calibration.h"
#include "ui/base/Prompt.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace dudavavo {

namespace {

// Formats the magnitude with a decimal comma and an explicit sign, using the Unicode minus; for
// example, −1.26 with one decimal gives −1,3.
QString Signed(double v, int decimals)
{
    QString text = QString::number(std::abs(v), 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
    return (v < 0 ? QStringLiteral("−") : QStringLiteral("+")) + text;
}

// Scale factors get four decimals and a comma; for example, 1.0012 gives 1,0012.
QString Scale(double v)
{
    return QString::number(v, 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString DescribeCorrection(const TPrintCorrection& c)
{
    // A correction with no effect is described in words instead of as zero offsets.
    if (c.IsNone()) {
        return QStringLiteral("немає");
    }
    return QStringLiteral("X %1 мм, Y %2 мм; масштаб X %3, Y %4")
        .arg(Signed(c.DX, 1), Signed(c.DY, 1), Scale(c.SX), Scale(c.SY));
}

TCalibrationDialog::TCalibrationDialog(TSession& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("CalibrationDialog"));
    setWindowTitle(QStringLiteral("Калібрування принтера"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    lblPrinter = new QLabel(this);
    lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
    QFont bold = lblPrinter->font();
    bold.setBold(true);
    lblPrinter->setFont(bold);
    layout->addWidget(lblPrinter);
    lblCurrent = new QLabel(this);
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    layout->addWidget(lblCurrent);

    auto* steps = new QLabel(
        QStringLiteral("1. Надрукуйте сторінку калібрування на звичайному папері розміру бланка.\n"
                       "2. Виміряйте лінійкою від краю аркуша, де стали риски «0» шкал A–D (як написано на "
                       "сторінці), і введіть відліки в міліметрах з десятими, наприклад 12,3.\n"
                       "3. Обчисліть і збережіть поправку: її буде застосовано до всього, що друкується на "
                       "цьому принтері."),
        this);
    steps->setWordWrap(true);
    layout->addWidget(steps);
    btnPrintPage = new QPushButton(QStringLiteral("Надрукувати сторінку калібрування"), this);
    btnPrintPage->setObjectName(QStringLiteral("btnPrintPage"));
    layout->addWidget(btnPrintPage, 0, Qt::AlignLeft);

    auto* form = new QFormLayout;
    // Scales are built here only for their names and directions, with a fixed 210 × 148 page; the
    // computation uses the layout's own page size.
    const std::array<TCalibrationScale, 4> scales = CalibrationScales(210, 148);
    // Index 0 labels scales measured along X, and index 1 labels those measured along Y.
    const QString along[] = {QStringLiteral("від лівого краю"), QStringLiteral("від верхнього краю")};
    // One edit per reading, in scale order; scales has four entries, so edReadings must not hold
    // more.
    for (size_t i = 0; i < edReadings.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edReading%1").arg(scales[i].Name));
        edit->setPlaceholderText(QStringLiteral("мм, напр. 12,3"));
        form->addRow(QStringLiteral("Шкала %1 (%2):").arg(scales[i].Name).arg(along[scales[i].AlongX ? 0 : 1]),
                     edit);
        edReadings[i] = edit;
    }
    layout->addLayout(form);
    btnCompute = new QPushButton(QStringLiteral("Обчислити поправку"), this);
    btnCompute->setObjectName(QStringLiteral("btnCompute"));
    layout->addWidget(btnCompute, 0, Qt::AlignLeft);
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    layout->addWidget(lblResult);

    auto* check = new QLabel(
        QStringLiteral("Перевірка: увімкніть «З імітацією бланка» і надрукуйте додаток на звичайному папері. "
                       "Прикладіть аркуш до справжнього бланка і подивіться на світло: написи мають лягти на "
                       "свої місця."),
        this);
    check->setWordWrap(true);
    layout->addWidget(check);

    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("Зберегти для цього принтера"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    // Saving stays disabled until a correction has been computed.
    btnSave->setEnabled(false);
    btnReset = new QPushButton(QStringLiteral("Скинути поправку"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnClose = new QPushButton(QStringLiteral("Закрити"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnReset);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnPrintPage, &QPushButton::clicked, this, &TCalibrationDialog::printPageRequested);
    connect(btnCompute, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnComputeClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnSaveClick(); }); });
    connect(btnReset, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnResetClick(); }); });
    // Close only accepts the dialog; closing saves nothing.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    for (QLineEdit* edit : edReadings) {
        // A reading changed: what was worked out from the old ones is not to be kept.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_hasComputed = false;
            btnSave->setEnabled(false);
            lblResult->clear();
        });
    }
    setMinimumWidth(520);
}

void TCalibrationDialog::SetPrinter(const QString& name)
{
    m_printer = name;
    lblPrinter->setText(QStringLiteral("Принтер: «%1»").arg(name));
    // The computed result is dropped along with the old printer, so Save cannot store it under the
    // new one.
    m_hasComputed = false;
    btnSave->setEnabled(false);
    lblResult->clear();
    ShowCurrent();
}

void TCalibrationDialog::ShowCurrent()
{
    // A printer with no entry gets a default-constructed correction, which turns Reset off when it
    // counts as none.
    const TPrintCorrection c = m_session.PrinterCorrections.value(m_printer);
    lblCurrent->setText(QStringLiteral("Поправка зараз: %1").arg(DescribeCorrection(c)));
    btnReset->setEnabled(!c.IsNone());
}

bool TCalibrationDialog::btnComputeClick()
{
    const std::array<TCalibrationScale, 4> scales =
        CalibrationScales(m_session.BlankLayout.PageWidth(), m_session.BlankLayout.PageHeight());
    std::array<double, 4> readings{};
    for (size_t i = 0; i < readings.size(); ++i) {
        // Checks run in scale order and stop at the first bad reading, which gets focus and an
        // error that names its scale.
        const QString text = edReadings[i]->text().trimmed();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // NaN is both the value for empty text and the parse fallback, so a failed parse is told
        // apart from a real zero.
        readings[i] = text.isEmpty() ? nan : StrToFloatAnySep(text, nan);
        if (std::isnan(readings[i])) {
            edReadings[i]->setFocus();
            Prompt().Message(this,
                             text.isEmpty() ? QStringLiteral("Введіть відлік шкали %1.").arg(scales[i].Name)
                                            : QStringLiteral("Відлік шкали %1 — не число: «%2». Введіть "
                                                             "міліметри з десятими, наприклад 12,3.")
                                                  .arg(scales[i].Name)
                                                  .arg(text),
                             TPrompt::Icon::Error);
            return false;
        }
    }
    QString error;
    // On failure, CorrectionFromReadings supplies the message that is shown.
    if (!CorrectionFromReadings(readings, m_session.BlankLayout.PageWidth(), m_session.BlankLayout.PageHeight(),
                                m_computed, &error)) {
        Prompt().Message(this, error, TPrompt::Icon::Error);
        return false;
    }
    m_hasComputed = true;
    btnSave->setEnabled(true);
    lblResult->setText(QStringLiteral("Поправка: %1").arg(DescribeCorrection(m_computed)));
    return true;
}

bool TCalibrationDialog::btnSaveClick()
{
    // The correction is keyed by printer name, so without a result or a name there is nothing to
    // store.
    if (!m_hasComputed || m_printer.isEmpty()) {
        return false;
    }
    // A correction that IsLargeCorrection flags needs confirmation. Declining keeps the computed
    // result, so it can still be saved later.
    if (IsLargeCorrection(m_computed) &&
        !Prompt().Question(this, QStringLiteral("Поправка велика: %1. Принтер так сильно зсуває друк рідко — "
                                                "перевірте відліки.\n\nЗберегти її все одно?")
                                     .arg(DescribeCorrection(m_computed)))) {
        return false;
    }
    // A correction with no effect removes the entry instead of storing it, so ShowCurrent then
    // reports none and turns Reset off.
    if (m_computed.IsNone()) {
        m_session.PrinterCorrections.remove(m_printer);
    } else {
        m_session.PrinterCorrections[m_printer] = m_computed;
    }
    ShowCurrent();
    emit correctionChanged();
    return true;
}

void TCalibrationDialog::btnResetClick()
{
    // Removing an entry that is not there changes nothing, but correctionChanged is still emitted.
    m_session.PrinterCorrections.remove(m_printer);
    ShowCurrent();
    emit correctionChanged();
}

} // namespace dudavavo
