#pragma once

#include "core/data/PrintCorrection.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dudavavo {

class TSession;

// "Калібрування принтера...": prints the calibration page on the current printer,
// takes the four readings, works out the printer's correction and keeps it for that
// printer (or resets it).
class TCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    TCalibrationDialog(TSession& session, QWidget* parent);

    // The printer the readings belong to; its present correction is shown.
    void SetPrinter(const QString& name);
    QString Printer() const { return m_printer; }

    QLabel* lblPrinter = nullptr;
    QLabel* lblCurrent = nullptr;
    QPushButton* btnPrintPage = nullptr;
    std::array<QLineEdit*, 4> edReadings{};
    QPushButton* btnCompute = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnClose = nullptr;

    // False, with a message, when a reading is not a number or off its scale.
    bool btnComputeClick();
    // Keeps the computed correction for the printer (a large one only when confirmed).
    bool btnSaveClick();
    void btnResetClick();

signals:
    void printPageRequested();
    // The printer's correction was kept or reset: the settings should be written.
    void correctionChanged();

private:
    void ShowCurrent();

    TSession& m_session;
    QString m_printer;
    TPrintCorrection m_computed;
    bool m_hasComputed = false;
};

// "X +1,5 мм, Y −0,8 мм; масштаб X 1,004, Y 0,998", or "немає" for none.
QString DescribeCorrection(const TPrintCorrection& correction);

} // namespace dudavavo
