/*
 * Replays scripted answers for the program's dialogs, each taken first-in, first-out from the
 * queue for its kind, and logs messages, questions, labels and the starting points of dialogs.
 * When a dialog's queue is empty the call adds one to Unanswered and returns what a cancel would,
 * so the program carries on and the test checks the count afterwards. TPromptGuard swaps a fresh
 * scripted prompt in and puts the previous one back when it goes out of scope.
 */
#include "ScriptedPrompt.h"

#include <QPrinter>

namespace dudavavo::test {

QStringList TScriptedPrompt::MessageTexts() const
{
    QStringList texts;
    for (const Shown& m : Messages) {
        texts << m.text;
    }
    return texts;
}

void TScriptedPrompt::Message(QWidget*, const QString& text, Icon icon)
{
    Messages.push_back({text, icon});
}

TPrompt::Answer TScriptedPrompt::Next(const QString& question)
{
    Questions << question;
    // An empty script reads as Cancel, so Question then returns false.
    if (Answers.empty()) {
        ++Unanswered;
        return Answer::Cancel;
    }
    const Answer a = Answers.front();
    Answers.pop_front();
    return a;
}

bool TScriptedPrompt::Question(QWidget*, const QString& text)
{
    return Next(text) == Answer::Yes;
}

TPrompt::Answer TScriptedPrompt::QuestionYesNoCancel(QWidget*, const QString& text)
{
    return Next(text);
}

QString TScriptedPrompt::NextFile()
{
    // A scripted empty name also cancels but, unlike an empty queue, is not counted as unanswered.
    if (FileNames.empty()) {
        ++Unanswered;
        return QString();
    }
    const QString f = FileNames.front();
    FileNames.pop_front();
    return f;
}

QString TScriptedPrompt::OpenFileName(QWidget*, const QString&, const QString& dir, const QString&)
{
    FileDialogStarts << dir;
    return NextFile();
}

QString TScriptedPrompt::SaveFileName(QWidget*, const QString&, const QString& dir, const QString&,
                                      const QString&)
{
    FileDialogStarts << dir;
    return NextFile();
}

bool TScriptedPrompt::OpenWithDefaultApp(const QUrl& url)
{
    Opened << url;
    return OpenSucceeds;
}

bool TScriptedPrompt::ChooseFont(QWidget*, TDtkFont& font, const std::function<void(const TDtkFont&)>& apply)
{
    FontDialogStarts << font;
    if (FontAnswers.empty()) {
        ++Unanswered;
        return false;
    }
    const FontAnswer answer = FontAnswers.front();
    FontAnswers.pop_front();
    // The applied font reaches apply before the outcome is settled, even when the answer then
    // cancels.
    if (answer.Applied) {
        apply(*answer.Applied);
    }
    if (!answer.Chosen) {
        return false;
    }
    font = *answer.Chosen;
    return true;
}

bool TScriptedPrompt::TextInput(QWidget*, const QString& label, QString& text)
{
    TextLabels << label;
    if (TextAnswers.empty()) {
        ++Unanswered;
        return false;
    }
    const std::optional<QString> answer = TextAnswers.front();
    TextAnswers.pop_front();
    if (!answer) {
        return false; // cancelled
    }
    text = *answer;
    return true;
}

bool TScriptedPrompt::PrintDialog(QWidget*, QPrinter& printer)
{
    if (PrintTargets.empty()) {
        ++Unanswered;
        return false;
    }
    const QString target = PrintTargets.front();
    PrintTargets.pop_front();
    if (target.isEmpty()) {
        return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    return true;
}

TPromptGuard::TPromptGuard()
{
    auto prompt = std::make_unique<TScriptedPrompt>();
    // Taken before the move, which leaves prompt empty.
    m_prompt = prompt.get();
    m_previous = SetPrompt(std::move(prompt));
}

TPromptGuard::~TPromptGuard()
{
    SetPrompt(std::move(m_previous));
}

} // namespace dudavavo::test
