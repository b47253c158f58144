/*
 * Shows the print journal as a table through TJournalModel, wrapped in a proxy that only adds
 * colours and strike-out from the model's own roles. The filter widgets are read by
 * FilterOfFields, and ApplyFilter hands the result to the model. Text and date edits go through a
 * 250 ms single-shot timer, so a burst of typing causes one read, while the checkboxes, the
 * printer choice and "show all" apply at once. Every model reset refreshes the totals and the mark
 * buttons. Marks are written to the journal itself, and the current row is then found again by
 * record id.
 */
#include "ui/print/JournalF.h"

#include "core/journal/JournalExport.h"
#include "core/journal/JournalModel.h"
#include "ui/base/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dudavavo {

namespace {

// How the table shows what the model says of a row: a repeated series and number on
// red, a spoiled blank struck through, what spent no blank in grey.
class TJournalView : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the background, foreground and font roles are changed, and only when the matching flag
    // role is true: red background for a duplicate, grey text for a row that spent no blank,
    // strike-out for a spoiled one. Everything else, including these roles for plain rows, passes
    // through from the source model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        switch (role) {
        case Qt::BackgroundRole:
            if (QIdentityProxyModel::data(index, TJournalModel::DuplicateRole).toBool()) {
                return QColor(255, 205, 205);
            }
            break;
        case Qt::ForegroundRole:
            if (!QIdentityProxyModel::data(index, TJournalModel::RealRole).toBool()) {
                return QColor(110, 110, 110);
            }
            break;
        case Qt::FontRole:
            if (QIdentityProxyModel::data(index, TJournalModel::SpoiledRole).toBool()) {
                QFont font;
                font.setStrikeOut(true);
                return font;
            }
            break;
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Always item 0 of the printer box. Index 0 means no printer filter, so this text is never used as
// a printer name.
const QString AllPrinters = QStringLiteral("Усі принтери");

} // namespace

TJournalF::TJournalF(TPrintJournal& journal, QWidget* parent)
    : QDialog(parent)
    , m_journal(journal)
{
    setObjectName(QStringLiteral("JournalF"));
    setWindowTitle(QStringLiteral("Журнал друку"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Fits a 1366 x 768 screen with the desktop's panel.
    resize(1320, 640);

    auto* filter = new QHBoxLayout;
    cbFrom = new QCheckBox(QStringLiteral("З"), this);
    cbFrom->setObjectName(QStringLiteral("cbFrom"));
    // The defaults span the last month up to today. Both date edits stay disabled until their
    // checkbox is ticked, and FilterOfFields ignores them while unticked.
    deFrom = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    deFrom->setObjectName(QStringLiteral("deFrom"));
    cbTo = new QCheckBox(QStringLiteral("по"), this);
    cbTo->setObjectName(QStringLiteral("cbTo"));
    deTo = new QDateEdit(QDate::currentDate(), this);
    deTo->setObjectName(QStringLiteral("deTo"));
    for (QDateEdit* date : {deFrom, deTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setEnabled(false);
    }
    edGraduate = new QLineEdit(this);
    edGraduate->setObjectName(QStringLiteral("edGraduate"));
    edGraduate->setPlaceholderText(QStringLiteral("Випускник"));
    edGraduate->setClearButtonEnabled(true);
    edSeriesNumber = new QLineEdit(this);
    edSeriesNumber->setObjectName(QStringLiteral("edSeriesNumber"));
    edSeriesNumber->setPlaceholderText(QStringLiteral("Серія і номер"));
    edSeriesNumber->setClearButtonEnabled(true);
    edSeriesNumber->setMaximumWidth(150);
    cbPrinter = new QComboBox(this);
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbPrinter->setMinimumContentsLength(16);
    cbPrinter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    btnClearFilter = new QPushButton(QStringLiteral("Показати все"), this);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    filter->addWidget(cbFrom);
    filter->addWidget(deFrom);
    filter->addWidget(cbTo);
    filter->addWidget(deTo);
    filter->addSpacing(8);
    filter->addWidget(edGraduate, 1);
    filter->addWidget(edSeriesNumber);
    filter->addWidget(cbPrinter);
    filter->addWidget(btnClearFilter);

    Model = new TJournalModel(journal, this);
    auto* view = new TJournalView(this);
    view->setSourceModel(Model);
    tvJournal = new QTableView(this);
    tvJournal->setObjectName(QStringLiteral("tvJournal"));
    tvJournal->setModel(view);
    tvJournal->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvJournal->setSelectionMode(QAbstractItemView::SingleSelection);
    tvJournal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvJournal->setAlternatingRowColors(true);
    tvJournal->setWordWrap(false);
    tvJournal->verticalHeader()->hide();
    tvJournal->verticalHeader()->setDefaultSectionSize(tvJournal->fontMetrics().height() + 6);
    // The indicator is set from the model before sorting is enabled. Enabling sorting sorts by the
    // current indicator, so the model's own column and order are kept.
    tvJournal->horizontalHeader()->setSortIndicator(int(Model->SortColumn()), Model->SortOrder());
    tvJournal->setSortingEnabled(true);
    tvJournal->horizontalHeader()->setStretchLastSection(true);
    // Widths by the headings and a typical row, not by reading every row.
    const QFontMetrics metrics = tvJournal->fontMetrics();
    // Each width is the larger of the sample's width and the heading's width plus 24, and then 12
    // more. For example, a sample of 150 px and a heading of 100 px give max(150, 124) + 12 = 162
    // px.
    const auto width = [&](TJournalColumn column, const QString& sample) {
        const int text = std::max(metrics.horizontalAdvance(sample),
                                  metrics.horizontalAdvance(TJournalModel::ColumnTitle(column)) + 24);
        tvJournal->setColumnWidth(int(column), text + 12);
    };
    width(TJournalColumn::Time, QStringLiteral("00.00.0000 00:00:00"));
    width(TJournalColumn::Printer, QStringLiteral("HP_LaserJet_1020"));
    width(TJournalColumn::Graduate, QStringLiteral("Шевченко Олександра Володимирівна"));
    width(TJournalColumn::Series, QStringLiteral("ВА"));
    width(TJournalColumn::Number, QStringLiteral("00012345"));
    width(TJournalColumn::RegNumber, QStringLiteral("000123"));
    width(TJournalColumn::Mark, QStringLiteral("зіпсований: зім'ято в принтері"));

    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    btnMarkSpoiled = new QPushButton(QStringLiteral("Позначити зіпсованим..."), this);
    btnMarkSpoiled->setObjectName(QStringLiteral("btnMarkSpoiled"));
    btnUnmark = new QPushButton(QStringLiteral("Зняти позначку..."), this);
    btnUnmark->setObjectName(QStringLiteral("btnUnmark"));
    btnExportShown = new QPushButton(QStringLiteral("Експорт показаного..."), this);
    btnExportShown->setObjectName(QStringLiteral("btnExportShown"));
    btnExportAll = new QPushButton(QStringLiteral("Експорт усього журналу..."), this);
    btnExportAll->setObjectName(QStringLiteral("btnExportAll"));
    auto* close = new QPushButton(QStringLiteral("Закрити"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblTotals, 1);
    buttons->addWidget(btnMarkSpoiled);
    buttons->addWidget(btnUnmark);
    buttons->addSpacing(12);
    buttons->addWidget(btnExportShown);
    buttons->addWidget(btnExportAll);
    buttons->addSpacing(12);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(tvJournal, 1);
    layout->addLayout(buttons);

    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(250);
    connect(m_filterTimer, &QTimer::timeout, this, &TJournalF::ApplyFilter);
    // Each edit restarts the timer, so the filter is applied 250 ms after the last change.
    const auto soon = [this] { m_filterTimer->start(); };
    connect(edGraduate, &QLineEdit::textChanged, this, soon);
    connect(edSeriesNumber, &QLineEdit::textChanged, this, soon);
    connect(deFrom, &QDateEdit::dateChanged, this, soon);
    connect(deTo, &QDateEdit::dateChanged, this, soon);
    // Ticking or unticking a date box enables its edit and applies the filter at once, without the
    // delay.
    connect(cbFrom, &QCheckBox::toggled, this, [this](bool on) {
        deFrom->setEnabled(on);
        ApplyFilter();
    });
    connect(cbTo, &QCheckBox::toggled, this, [this](bool on) {
        deTo->setEnabled(on);
        ApplyFilter();
    });
    connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(btnClearFilter, &QPushButton::clicked, this, [this] {
        // Signals are blocked while the fields are cleared, so clearing starts no timer and no
        // separate filter runs; a single ApplyFilter follows. The dates are not reset; they are
        // only disabled.
        const QSignalBlocker a(cbFrom), b(cbTo), c(edGraduate), d(edSeriesNumber), e(cbPrinter);
        cbFrom->setChecked(false);
        cbTo->setChecked(false);
        deFrom->setEnabled(false);
        deTo->setEnabled(false);
        edGraduate->clear();
        edSeriesNumber->clear();
        cbPrinter->setCurrentIndex(0);
        ApplyFilter();
    });
    connect(btnMarkSpoiled, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { MarkSpoiledClick(); }); });
    connect(btnUnmark, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { UnmarkClick(); }); });
    connect(btnExportShown, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { ExportClick(true); }); });
    connect(btnExportAll, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { ExportClick(false); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(tvJournal->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TJournalF::UpdateButtons);
    connect(Model, &QAbstractItemModel::modelReset, this, [this] {
        ShowTotals();
        UpdateButtons();
    });
    // A new print may bring a new printer name. FillPrinters keeps the chosen one.
    connect(&journal, &TPrintJournal::recordAdded, this, &TJournalF::FillPrinters);
    FillPrinters();
    ShowTotals();
    UpdateButtons();
}

void TJournalF::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program makes, not ones from the window system such as restoring a minimized
    // window, refresh the printers and read the model again.
    if (!event->spontaneous()) {
        FillPrinters(); // printers printed on since the window was last open
        Model->Refresh();
    }
}

void TJournalF::FillPrinters()
{
    // The chosen printer is remembered by its text. If it is gone after refilling, findText gives
    // -1 and std::max returns the box to "all printers". Signals stay blocked, so refilling by
    // itself does not apply the filter.
    const QString chosen = cbPrinter->currentIndex() > 0 ? cbPrinter->currentText() : QString();
    const QSignalBlocker block(cbPrinter);
    cbPrinter->clear();
    cbPrinter->addItem(AllPrinters);
    cbPrinter->addItems(m_journal.Printers());
    const int index = chosen.isEmpty() ? 0 : cbPrinter->findText(chosen);
    cbPrinter->setCurrentIndex(std::max(0, index));
}

TJournalFilter TJournalF::FilterOfFields() const
{
    TJournalFilter filter;
    // An unticked date, or "all printers" at index 0, leaves that part of the filter unset. Text
    // is trimmed, so spaces alone count as no filter.
    if (cbFrom->isChecked()) {
        filter.From = deFrom->date();
    }
    if (cbTo->isChecked()) {
        filter.To = deTo->date();
    }
    filter.Graduate = edGraduate->text().trimmed();
    filter.SeriesNumber = edSeriesNumber->text().trimmed();
    if (cbPrinter->currentIndex() > 0) {
        filter.Printer = cbPrinter->currentText();
    }
    return filter;
}

void TJournalF::ApplyFilter()
{
    // Stopping the timer keeps a pending timeout from reading the journal again right after a
    // direct apply.
    m_filterTimer->stop();
    Model->SetFilter(FilterOfFields());
    if (!Model->LastError().isEmpty()) {
        Prompt().Message(this, QStringLiteral("Не вдалося прочитати журнал друку.\n\n%1").arg(Model->LastError()),
                         TPrompt::Icon::Error);
    }
}

void TJournalF::ShowTotals()
{
    const TJournalTotals totals = Model->Totals();
    // For example, 40 real prints with 3 spoiled read "Витрачено бланків: 40, з них зіпсовано: 3";
    // with none spoiled, the second part is left out. The tooltip tells whether the counts cover
    // the whole journal or only the filtered rows.
    const QString real = QStringLiteral("Витрачено бланків: %1").arg(totals.RealPrints);
    lblTotals->setText(totals.Spoiled > 0 ? real + QStringLiteral(", з них зіпсовано: %1").arg(totals.Spoiled)
                                          : real);
    lblTotals->setToolTip(Model->Filter().IsEmpty() ? QStringLiteral("За весь журнал")
                                                    : QStringLiteral("Серед відібраних записів"));
}

void TJournalF::UpdateButtons()
{
    const QModelIndex current = tvJournal->currentIndex();
    // Only a row that spent a blank can be marked. "Mark spoiled" needs it not yet spoiled, and
    // "Unmark" needs it spoiled. With no current row, both buttons are off.
    const bool real = current.isValid() && current.data(TJournalModel::RealRole).toBool();
    const bool spoiled = current.isValid() && current.data(TJournalModel::SpoiledRole).toBool();
    btnMarkSpoiled->setEnabled(real && !spoiled);
    btnUnmark->setEnabled(real && spoiled);
}

qint64 TJournalF::CurrentRecord() const
{
    const QModelIndex current = tvJournal->currentIndex();
    // The identity proxy keeps row numbers, so the view's row is also the model's row. The result
    // is 0 when there is no current row.
    return current.isValid() ? Model->RecordId(current.row()) : 0;
}

void TJournalF::Mark(bool spoiled)
{
    const qint64 id = CurrentRecord();
    // Any id of 0 or below is treated as no row chosen.
    if (id <= 0) {
        Prompt().Message(this, QStringLiteral("Виділіть у журналі рядок друку."), TPrompt::Icon::Information);
        return;
    }
    // The row is taken before the reason is asked for, because marking reads the listing again.
    const int row = tvJournal->currentIndex().row();
    const QString graduate =
        Model->index(row, int(TJournalColumn::Graduate)).data().toString();
    QString reason;
    const QString label =
        spoiled ? QStringLiteral("Бланк випускника «%1» зіпсовано. Причина (її буде записано в журнал):").arg(graduate)
                : QStringLiteral("Позначку «зіпсований» з бланка випускника «%1» буде знято. Причина:").arg(graduate);
    // Cancelling the reason prompt leaves the journal untouched.
    if (!Prompt().TextInput(this, label, reason)) {
        return;
    }
    QString error;
    if (!m_journal.MarkSpoiled(id, spoiled, reason.trimmed(), error)) {
        Prompt().Message(this, error, TPrompt::Icon::Warning);
        return;
    }
    // The listing was read again: the same print stays current where it is still shown.
    for (int r = row; r >= 0; --r) {
        if (r < Model->rowCount() && Model->RecordId(r) == id) {
            tvJournal->setCurrentIndex(tvJournal->model()->index(r, 0));
            break;
        }
    }
    UpdateButtons();
}

void TJournalF::MarkSpoiledClick()
{
    Mark(true);
}

void TJournalF::UnmarkClick()
{
    Mark(false);
}

void TJournalF::ExportClick(bool shownOnly)
{
    // The suggested name carries today's date as yyyy-MM-dd, and the dialog title is the text of
    // the button that was pressed.
    QString path = Prompt().SaveFileName(
        this, shownOnly ? btnExportShown->text() : btnExportAll->text(),
        QStringLiteral("Журнал друку %1.csv").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
        QStringLiteral("Таблиця CSV (*.csv);;Таблиця OpenDocument (*.ods)"), QStringLiteral("csv"));
    if (path.isEmpty()) {
        return;
    }
    // The format comes from the extension. A path that JournalFormatOf does not recognize is
    // refused before anything is written.
    if (!JournalFormatOf(path)) {
        Prompt().Message(this, QStringLiteral("Журнал можна зберегти як таблицю .csv або .ods; виберіть ім'я файлу з "
                                              "одним із цих розширень."),
                         TPrompt::Icon::Warning);
        return;
    }
    QString error;
    int rows = 0;
    // "Shown" exports from the model, so the current filter and sort apply; "all" reads the
    // journal with an empty filter. rows receives the count used in the closing message.
    const bool done = shownOnly ? ExportJournalModel(*Model, path, error, &rows)
                                : ExportJournal(m_journal, TJournalFilter(), path, error, &rows);
    if (!done) {
        Prompt().Message(this, error, TPrompt::Icon::Error);
        return;
    }
    Prompt().Message(this,
                     QStringLiteral("Збережено записів: %1\n%2").arg(rows).arg(QDir::toNativeSeparators(path)),
                     TPrompt::Icon::Information);
}

} // namespace dudavavo
