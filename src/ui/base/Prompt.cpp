/*
 * Routes every dialog through one replaceable TPrompt kept in a function-local static that starts
 * as a TDialogPrompt; Prompt() hands out the current one and SetPrompt swaps it, returning the old
 * owner. TDialogPrompt wraps Qt's message, file, font, print and input dialogs, with ProductName
 * as the title of its message and input boxes. AskSaveFileName and ShowError call through
 * Prompt(), so a replaced prompt answers them too.
 */
#include "ui/base/Prompt.h"

#include "core/base/AppInfo.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>

namespace dudavavo {

namespace {

std::unique_ptr<TPrompt>& Current()
{
    // Created on the first call to Prompt or SetPrompt.
    static std::unique_ptr<TPrompt> prompt = std::make_unique<TDialogPrompt>();
    return prompt;
}

} // namespace

void TDialogPrompt::Message(QWidget* parent, const QString& text, Icon icon)
{
    // Any Icon other than Error or Warning shows as Information.
    const QMessageBox::Icon boxIcon = icon == Icon::Error     ? QMessageBox::Critical
                                      : icon == Icon::Warning ? QMessageBox::Warning
                                                              : QMessageBox::Information;
    QMessageBox box(boxIcon, ProductName, text, QMessageBox::Ok, parent);
    box.exec();
}

bool TDialogPrompt::Question(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ProductName, text, QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter alone does not agree to the warned step.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

TPrompt::Answer TDialogPrompt::QuestionYesNoCancel(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ProductName, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any result other than Yes or No, such as closing the box, counts as Cancel.
    default:
        return Answer::Cancel;
    }
}

QString TDialogPrompt::OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString TDialogPrompt::SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Keeps the dialog's own overwrite question for names that already carry the suffix.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // A rejected dialog and an empty selection both give an empty string, the same as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

bool TDialogPrompt::OpenWithDefaultApp(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool TDialogPrompt::ChooseFont(QWidget* parent, TDtkFont& font,
                               const std::function<void(const TDtkFont&)>& apply)
{
    // A name such as "Times New Roman" may be only an alias of fontconfig that the
    // dialog's list does not hold: the dialog starts on the face it stands for,
    // and that face chosen keeps the name the settings and layouts know.
    const QFont requested = font.ToQFont();
    const QString face = QFontInfo(requested).family();
    QFont shown = requested;
    shown.setFamily(face);
    QFontDialog dialog(parent);
    dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts);
    dialog.setCurrentFont(shown);
    QColor color = font.Color;
    // Reads the dialog each time it is called, so Apply and OK both get the latest choice; a
    // family equal to the resolved face, ignoring case, gets back the name it was given, and the
    // colour comes from the colour button's local value.
    const auto current = [&] {
        TDtkFont chosen = font;
        chosen.FromQFont(dialog.currentFont());
        if (chosen.Name.compare(face, Qt::CaseInsensitive) == 0) {
            chosen.Name = font.Name;
        }
        chosen.Color = color;
        return chosen;
    };
    // The colour and Apply buttons are added only when a button box is found inside the dialog.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* colorButton =
            buttons->addButton(QStringLiteral("Колір..."), QDialogButtonBox::ActionRole);
        QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
            // An invalid colour means the colour dialog was cancelled, so the earlier colour
            // stays.
            const QColor c = QColorDialog::getColor(color, &dialog, QStringLiteral("Колір шрифту"));
            if (c.isValid()) {
                color = c;
            }
        });
        QPushButton* applyButton = buttons->addButton(QDialogButtonBox::Apply);
        applyButton->setText(QStringLiteral("Застосувати"));
        QObject::connect(applyButton, &QPushButton::clicked, &dialog, [&] { apply(current()); });
    }
    // On cancel font is left as it was, even if Apply already handed choices out.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    font = current();
    return true;
}

bool TDialogPrompt::PrintDialog(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

bool TDialogPrompt::TextInput(QWidget* parent, const QString& label, QString& text)
{
    bool ok = false;
    // ok is false on cancel, and text then keeps the caller's value.
    const QString typed = QInputDialog::getText(parent, ProductName, label, QLineEdit::Normal, text, &ok);
    if (ok) {
        text = typed;
    }
    return ok;
}

TPrompt& Prompt()
{
    return *Current();
}

std::unique_ptr<TPrompt> SetPrompt(std::unique_ptr<TPrompt> prompt)
{
    // The previous owner is moved out first, so it is returned to the caller rather than
    // destroyed.
    std::unique_ptr<TPrompt> old = std::move(Current());
    Current() = std::move(prompt);
    return old;
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        const QString& suffix)
{
    QString file = Prompt().SaveFileName(parent, caption, dir, filter, suffix);
    // An empty name or one already ending in .suffix, in any case, is returned as is: with suffix
    // "pdf", "a.PDF" passes and "a.x" becomes "a.x.pdf".
    if (file.isEmpty() || file.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) {
        return file;
    }
    file += QLatin1Char('.') + suffix;
    // The dialog confirmed only the name it returned, so the lengthened name is checked here; No
    // gives an empty string, as if cancelled.
    if (QFileInfo::exists(file) &&
        !Prompt().Question(
            parent,
            QStringLiteral("Файл «%1» уже існує. Замінити його?").arg(QDir::toNativeSeparators(file)))) {
        return QString();
    }
    return file;
}

void ShowError(QWidget* parent, const QString& text)
{
    Prompt().Message(parent, text, TPrompt::Icon::Error);
}

} // namespace dudavavo
