#pragma once

#include "core/data/PrintFonts.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QPrinter;
class QUrl;
class QWidget;

namespace dudavavo {

// Every message box, question and file dialog of the program, and every hand-over
// to the desktop, goes through here,
// so tests can answer them without a human. Captions are the product name.
class TPrompt {
public:
    enum class Icon { Information, Warning, Error };
    enum class Answer { Yes, No, Cancel };

    virtual ~TPrompt() = default;

    virtual void Message(QWidget* parent, const QString& text, Icon icon) = 0;
    // Yes/No with the warning icon; true only for Yes.
    virtual bool Question(QWidget* parent, const QString& text) = 0;
    virtual Answer QuestionYesNoCancel(QWidget* parent, const QString& text) = 0;
    // Empty when the user cancels.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter, const QString& defaultSuffix) = 0;
    // Opens a file or address with the desktop's default application; false when that failed.
    virtual bool OpenWithDefaultApp(const QUrl& url) = 0;
    // The font dialog, starting from font: scalable fonts only, with colour. Apply
    // hands the current choice to apply while the dialog stays open. True on OK,
    // with font set to the choice.
    virtual bool ChooseFont(QWidget* parent, TDtkFont& font,
                            const std::function<void(const TDtkFont&)>& apply) = 0;
    // The print dialog (printing to a file allowed); true when the user confirmed,
    // with the printer set up as chosen.
    virtual bool PrintDialog(QWidget* parent, QPrinter& printer) = 0;
    // A line of text typed by the user, starting from text; true on OK with text set.
    virtual bool TextInput(QWidget* parent, const QString& label, QString& text) = 0;
};

// The real dialogs.
class TDialogPrompt : public TPrompt {
public:
    void Message(QWidget* parent, const QString& text, Icon icon) override;
    bool Question(QWidget* parent, const QString& text) override;
    Answer QuestionYesNoCancel(QWidget* parent, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                         const QString& defaultSuffix) override;
    bool OpenWithDefaultApp(const QUrl& url) override;
    bool ChooseFont(QWidget* parent, TDtkFont& font,
                    const std::function<void(const TDtkFont&)>& apply) override;
    bool PrintDialog(QWidget* parent, QPrinter& printer) override;
    bool TextInput(QWidget* parent, const QString& label, QString& text) override;
};

TPrompt& Prompt();
// Replaces the prompt layer (tests); returns the previous one.
std::unique_ptr<TPrompt> SetPrompt(std::unique_ptr<TPrompt> prompt);

// The save dialog, and the name it gives always ends in .suffix: the dialog adds
// its default suffix only to names without a dot ("зразок.нове"). When the suffix
// had to be added and that file exists, the user is asked before it is replaced.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        const QString& suffix);

// The standard error report: the error's text in a message box; the window goes on working.
void ShowError(QWidget* parent, const QString& text);

// Runs a command handler; an exception that escapes it is reported like the
// standard error report instead of ending the program.
template <typename F>
void RunCommand(QWidget* parent, F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(parent, QStringLiteral("Невідома помилка."));
    }
}

} // namespace dudavavo
