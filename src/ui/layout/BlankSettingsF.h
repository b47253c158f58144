#pragma once

#include <QDialog>
#include <QEvent>
#include <QMap>

class QAbstractSpinBox;
class QLineEdit;
class QPushButton;

namespace dudavavo {

class TBlankLayout;

// The numeric editor of the layout: every position as a number in millimetres,
// grouped by the area of the blank, and the paper size. Its edit controls stand
// for the layout fields: ReadFields shows them, WriteFields hands them back.
class TBlankSettingsF : public QDialog {
    Q_OBJECT
public:
    // Each change of the layout is posted to changeReceiver as an event of this type.
    static constexpr QEvent::Type BlankChangedEvent = QEvent::Type(6579);
    TBlankSettingsF(TBlankLayout& layout, QObject* changeReceiver, QWidget* parent);

    // The control of a layout field ("edSeriaY", "edPageHeight", ...).
    QWidget* FieldControl(const QString& name) const { return m_controls.value(name); }
    // Layout fields -> controls, and back.
    void ReadFields();
    void WriteFields();

    // The buttons. Apply saves to the current layout file, or asks for one; true when written.
    bool btnApplyClick();
    void btnOKClick();
    bool btnSaveClick();
    // True when a file was chosen and loaded.
    bool btnOpenClick();
    void btnRestoreDefaultsClick();

    QPushButton* btnApply = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnRestoreDefaults = nullptr;

    static const QString FileFilter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool SaveTo(const QString& fileName);
    void PostBlankChanged();

    TBlankLayout& m_layout;
    QObject* m_changeReceiver;
    QMap<QString, QWidget*> m_controls;
};

} // namespace dudavavo
