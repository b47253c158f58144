#pragma once

#include "ui/base/Prompt.h"

#include <QStringList>
#include <QUrl>

#include <deque>
#include <optional>

namespace dudavavo::test {

// Answers the program's questions and dialogs from a script and records every
// message, so GUI tests run without a human. An unexpected question fails the
// test through Unanswered.
class TScriptedPrompt : public TPrompt {
public:
    struct Shown {
        QString text;
        Icon icon;
    };

    std::deque<Answer> Answers;    // for Question and QuestionYesNoCancel
    std::deque<QString> FileNames; // for OpenFileName and SaveFileName; "" cancels
    // For ChooseFont: a font applied while the dialog is open, and the one confirmed (none cancels).
    struct FontAnswer {
        std::optional<TDtkFont> Applied;
        std::optional<TDtkFont> Chosen;
    };
    std::deque<FontAnswer> FontAnswers;
    QList<TDtkFont> FontDialogStarts; // the font each dialog opened with
    // For PrintDialog: a PDF file the printer writes to (a printer stand-in); "" cancels.
    std::deque<QString> PrintTargets;
    // For TextInput: the text typed; none left cancels (and counts as unanswered).
    std::deque<std::optional<QString>> TextAnswers;
    QStringList TextLabels; // what each text input asked
    std::vector<Shown> Messages;
    QStringList Questions;
    QStringList FileDialogStarts; // the file (or folder) each file dialog started from
    QList<QUrl> Opened;           // what was handed to the desktop
    bool OpenSucceeds = true;
    int Unanswered = 0;

    // The texts of the messages shown, in order.
    QStringList MessageTexts() const;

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

private:
    Answer Next(const QString& question);
    QString NextFile();
};

// Installs a scripted prompt for the lifetime of the guard.
class TPromptGuard {
public:
    TPromptGuard();
    ~TPromptGuard();
    TScriptedPrompt& operator*() { return *m_prompt; }
    TScriptedPrompt* operator->() { return m_prompt; }

private:
    TScriptedPrompt* m_prompt;
    std::unique_ptr<TPrompt> m_previous;
};

} // namespace dudavavo::test
