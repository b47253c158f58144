#pragma once

#include <QFrame>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dudavavo {

class TActions;
class TSession;
class TShell;

// "Спільні дані...": the data common to all graduates, floating over the right
// of the window, and the settings file they are kept in. The school and
// profession lines reach the session on OK; the other fields as they are edited.
class TSharedDataPanel : public QFrame {
    Q_OBJECT
public:
    TSharedDataPanel(TSession& session, TActions& actions, TShell& shell, QWidget* parent);

    QDateEdit* dtpBeginDate = nullptr;
    QDateEdit* dtpEndDate = nullptr;
    QDateEdit* dtpComissiaDate = nullptr;
    QDateEdit* dtpDate = nullptr;
    QGroupBox* gbSchoolName = nullptr;
    QLineEdit* edSchool1 = nullptr;
    QLineEdit* edSchool2 = nullptr;
    QLineEdit* edProfession1 = nullptr;
    QLineEdit* edProfession2 = nullptr;
    QLineEdit* edProfession3 = nullptr;
    QPlainTextEdit* mmQualification = nullptr;
    QLineEdit* edGolova = nullptr;
    QLineEdit* edDirector = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QString PrevSchoolText; // the school line the live echo drew last

    void acSharedDataExecute();
    void btnOKClick();
    // Reads the settings file into the session and shows it (only the school lines when asked).
    void LoadCommonSettings(bool schoolLinesOnly);
    // Writes the settings file; one on disk that could not be read is left alone and the user is told.
    void SaveCommonSettings();
    // From now on typing a school line echoes it on the preview.
    void StartSchoolEcho();
    // A school line got the focus: the echo erases from its text.
    void edSchool1Enter(QLineEdit* field);
    void edSchoolChange(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void schoolLineEdited(const QString& previous, const QString& text, double yMm);
    // The school lines went back to the saved ones: the preview shows them again.
    void schoolLinesRestored();
    void settingsLoaded();
    // A date, the qualification or a chief's name was edited (the session has it already).
    void liveFieldsChanged();

private:
    // The live fields into the session as they are edited.
    void TakeLiveFields();

    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
    bool m_schoolEchoOn = false;
};

} // namespace dudavavo
