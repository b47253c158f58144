#pragma once

#include "core/journal/PrintJournal.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace dudavavo {

class TJournalModel;

// "Журнал друку": every print as a table, newest first, sortable by any column and
// filtered by dates, graduate, series and number, printer. A blank sent to a printer
// can be marked spoiled with a reason (and the mark taken back, with a reason too);
// marks are added to the journal, never replacing a record. Prints that carry the same
// series and number are highlighted. The whole journal or the rows shown export to
// .csv or .ods.
class TJournalF : public QDialog {
    Q_OBJECT
public:
    TJournalF(TPrintJournal& journal, QWidget* parent);

    TJournalModel* Model = nullptr;
    QTableView* tvJournal = nullptr;
    QCheckBox* cbFrom = nullptr;
    QDateEdit* deFrom = nullptr;
    QCheckBox* cbTo = nullptr;
    QDateEdit* deTo = nullptr;
    QLineEdit* edGraduate = nullptr;
    QLineEdit* edSeriesNumber = nullptr;
    QComboBox* cbPrinter = nullptr;
    QPushButton* btnClearFilter = nullptr;
    QLabel* lblTotals = nullptr;
    QPushButton* btnMarkSpoiled = nullptr;
    QPushButton* btnUnmark = nullptr;
    QPushButton* btnExportShown = nullptr;
    QPushButton* btnExportAll = nullptr;

    // The filter as the fields set it.
    TJournalFilter FilterOfFields() const;
    // Reads the journal again with the fields' filter (typing waits a moment for the next key).
    void ApplyFilter();
    void MarkSpoiledClick();
    void UnmarkClick();
    void ExportClick(bool shownOnly);
    // The printers the journal knows, keeping the one chosen.
    void FillPrinters();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The record of the current row, or none (with the user told why).
    qint64 CurrentRecord() const;
    void ShowTotals();
    void UpdateButtons();
    void Mark(bool spoiled);

    TPrintJournal& m_journal;
    QTimer* m_filterTimer = nullptr;
};

} // namespace dudavavo
