/*
 * Writes the print journal, as a TJournalModel shows it, to a .csv or an .ods file chosen by the
 * path's suffix. Both public entry points go through WriteExport. It refuses an unknown suffix or
 * a model that reports an error, builds the whole file in memory and hands it to
 * WriteFileAtomically. JournalCsv makes UTF-8 text with a header row of column titles. JournalOds
 * builds the content, manifest and meta parts with QXmlStreamWriter and packs them, mimetype
 * first, into a zip in memory through ZipEntries. Each builder calls FetchAll on the model before
 * reading rowCount.
 */
#include "core/journal/JournalExport.h"

#include "core/base/AppInfo.h"
#include "core/base/AtomicFile.h"
#include "core/journal/JournalModel.h"

#include <QDir>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <cstdio>
#include <memory>
#include <zip.h>

namespace dudavavo {

namespace {

// Stored as the first entry of the zip and named as the root's media type in the manifest.
const QString OdsMimeType = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");
const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString StyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString NumberNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString FoNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString MetaNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
const QString ManifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
// The same version stands on the root of content.xml, meta.xml and the manifest.
const QString OdfVersion = QStringLiteral("1.3");

// Paths in messages for the user use the platform's separators.
QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Quotes a field only when it holds a comma, a quote or a line end, doubling each quote inside: He
// said "hi" becomes "He said ""hi""", while plain text passes unchanged.
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A spreadsheet opening the file would run a cell that begins like a formula (a name
// typed into the school's sheet as "=HYPERLINK(...)"); an apostrophe keeps it text.
QString FormulaSafe(const QString& text)
{
    // The starts caught are equals, plus, minus, at, tab and carriage return: "-5" is written as
    // "'-5" and "=1+1" as "'=1+1". Only the data rows of the CSV pass through here, not its titles
    // nor any ODS cell.
    static const QString Starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && Starts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

// XML 1.0 has no place for most control characters or a lone surrogate; they are left out.
QString XmlSafe(const QString& text)
{
    // A high surrogate directly followed by a low one is kept as a pair. Everything dropped is a
    // lone surrogate, U+FFFE, U+FFFF or a control below U+0020 other than tab and line feed. A
    // carriage return is therefore removed, so a "\r\n" line end reaches the split in
    // WriteTextCell as a single "\n".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != '\t' && u != '\n')) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// One line of a cell as a paragraph: spaces after the first of a run, and tabs, as
// their elements, which is how OpenDocument keeps them.
void WriteParagraph(QXmlStreamWriter& xml, const QString& line)
{
    // Traced on "a   b": 'a' joins the run; the three spaces are not leading, so one joins the run
    // and rest is 2, giving "a ", then <text:s text:c="2"/>, then "b". On "  x" the spaces lead,
    // so none is kept as a character and rest is 2. One space between words leaves rest 0 and
    // stays an ordinary space, and a rest of 1 is written as <text:s/> without text:c.
    xml.writeStartElement(TextNs, QStringLiteral("p"));
    QString run;
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line[i];
        if (c == QLatin1Char('\t')) {
            xml.writeCharacters(run);
            run.clear();
            xml.writeEmptyElement(TextNs, QStringLiteral("tab"));
            ++i;
            continue;
        }
        if (c != QLatin1Char(' ')) {
            run += c;
            ++i;
            continue;
        }
        qsizetype spaces = 0;
        while (i + spaces < line.size() && line[i + spaces] == QLatin1Char(' ')) {
            ++spaces;
        }
        const bool leading = i == 0;
        if (!leading) {
            run += QLatin1Char(' ');
        }
        const qsizetype rest = leading ? spaces : spaces - 1;
        if (rest > 0) {
            xml.writeCharacters(run);
            run.clear();
            xml.writeEmptyElement(TextNs, QStringLiteral("s"));
            if (rest > 1) {
                xml.writeAttribute(TextNs, QStringLiteral("c"), QString::number(rest));
            }
        }
        i += spaces;
    }
    // Flushes what is left; an empty line still yields an empty text:p.
    xml.writeCharacters(run);
    xml.writeEndElement();
}

// The text is filtered before it is split, so a cell that is empty, or holds only dropped
// characters, gets neither value-type nor paragraph. "a\n" gives two paragraphs, the second one
// empty.
void WriteTextCell(QXmlStreamWriter& xml, const QString& text, const QString& style = QString())
{
    xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
    if (!style.isEmpty()) {
        xml.writeAttribute(TableNs, QStringLiteral("style-name"), style);
    }
    const QString safe = XmlSafe(text);
    if (!safe.isEmpty()) {
        xml.writeAttribute(OfficeNs, QStringLiteral("value-type"), QStringLiteral("string"));
        for (const QString& line : safe.split(QLatin1Char('\n'))) {
            WriteParagraph(xml, line);
        }
    }
    xml.writeEndElement();
}

// Column widths in centimetres, in the order of TJournalColumn.
constexpr double ColumnWidthsCm[JournalColumnCount] = {3.8, 4.0, 7.0, 1.6, 2.4, 3.0, 2.2, 4.8,
                                                       2.0, 5.0, 4.5, 6.0, 6.0, 6.0, 6.0};

// Declares every namespace before the root element, so all declarations stand on document-content.
// The automatic styles define N1 (day.month.year hours:minutes:seconds), a width style coN for
// column N counting from 1, ce1 for date cells using N1 and ce2 for bold titles. The table then
// refers to them by these names.
QByteArray ContentXml(TJournalModel& model)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(OfficeNs, QStringLiteral("office"));
    xml.writeNamespace(TableNs, QStringLiteral("table"));
    xml.writeNamespace(TextNs, QStringLiteral("text"));
    xml.writeNamespace(StyleNs, QStringLiteral("style"));
    xml.writeNamespace(NumberNs, QStringLiteral("number"));
    xml.writeNamespace(FoNs, QStringLiteral("fo"));
    xml.writeStartElement(OfficeNs, QStringLiteral("document-content"));
    xml.writeAttribute(OfficeNs, QStringLiteral("version"), OdfVersion);

    xml.writeStartElement(OfficeNs, QStringLiteral("automatic-styles"));
    // Times as the listing shows them: 30.06.2025 14:05:09.
    xml.writeStartElement(NumberNs, QStringLiteral("date-style"));
    xml.writeAttribute(StyleNs, QStringLiteral("name"), QStringLiteral("N1"));
    const auto field = [&](const QString& name) {
        xml.writeEmptyElement(NumberNs, name);
        xml.writeAttribute(NumberNs, QStringLiteral("style"), QStringLiteral("long"));
    };
    const auto literal = [&](const QString& text) {
        xml.writeTextElement(NumberNs, QStringLiteral("text"), text);
    };
    field(QStringLiteral("day"));
    literal(QStringLiteral("."));
    field(QStringLiteral("month"));
    literal(QStringLiteral("."));
    field(QStringLiteral("year"));
    literal(QStringLiteral(" "));
    field(QStringLiteral("hours"));
    literal(QStringLiteral(":"));
    field(QStringLiteral("minutes"));
    literal(QStringLiteral(":"));
    field(QStringLiteral("seconds"));
    xml.writeEndElement();
    // Column 0 gets the style co1 with ColumnWidthsCm[0], written as "3.8cm".
    for (int c = 0; c < JournalColumnCount; ++c) {
        xml.writeStartElement(StyleNs, QStringLiteral("style"));
        xml.writeAttribute(StyleNs, QStringLiteral("name"), QStringLiteral("co%1").arg(c + 1));
        xml.writeAttribute(StyleNs, QStringLiteral("family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(StyleNs, QStringLiteral("table-column-properties"));
        xml.writeAttribute(StyleNs, QStringLiteral("column-width"),
                           QString::number(ColumnWidthsCm[c], 'f', 1) + QStringLiteral("cm"));
        xml.writeEndElement();
    }
    xml.writeStartElement(StyleNs, QStringLiteral("style"));
    xml.writeAttribute(StyleNs, QStringLiteral("name"), QStringLiteral("ce1"));
    xml.writeAttribute(StyleNs, QStringLiteral("family"), QStringLiteral("table-cell"));
    xml.writeAttribute(StyleNs, QStringLiteral("data-style-name"), QStringLiteral("N1"));
    xml.writeEndElement();
    xml.writeStartElement(StyleNs, QStringLiteral("style"));
    xml.writeAttribute(StyleNs, QStringLiteral("name"), QStringLiteral("ce2"));
    xml.writeAttribute(StyleNs, QStringLiteral("family"), QStringLiteral("table-cell"));
    xml.writeEmptyElement(StyleNs, QStringLiteral("text-properties"));
    xml.writeAttribute(FoNs, QStringLiteral("font-weight"), QStringLiteral("bold"));
    xml.writeEndElement();
    xml.writeEndElement(); // automatic-styles

    xml.writeStartElement(OfficeNs, QStringLiteral("body"));
    xml.writeStartElement(OfficeNs, QStringLiteral("spreadsheet"));
    xml.writeStartElement(TableNs, QStringLiteral("table"));
    xml.writeAttribute(TableNs, QStringLiteral("name"), QStringLiteral("Журнал друку"));
    for (int c = 0; c < JournalColumnCount; ++c) {
        xml.writeEmptyElement(TableNs, QStringLiteral("table-column"));
        xml.writeAttribute(TableNs, QStringLiteral("style-name"), QStringLiteral("co%1").arg(c + 1));
    }
    // The header row holds the column titles in bold through ce2.
    xml.writeStartElement(TableNs, QStringLiteral("table-row"));
    for (int c = 0; c < JournalColumnCount; ++c) {
        WriteTextCell(xml, TJournalModel::ColumnTitle(TJournalColumn(c)), QStringLiteral("ce2"));
    }
    xml.writeEndElement();
    // Each cell takes its type from what the model gives for ValueRole.
    for (int r = 0; r < model.rowCount(); ++r) {
        xml.writeStartElement(TableNs, QStringLiteral("table-row"));
        for (int c = 0; c < JournalColumnCount; ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant value = model.data(index, TJournalModel::ValueRole);
            // A valid date and time becomes a date cell: its value as yyyy-MM-ddTHH:mm:ss, which
            // N1 formats, and the model's display text as the paragraph.
            if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) {
                // A spreadsheet's times have no zone: the local time, as shown.
                xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
                xml.writeAttribute(TableNs, QStringLiteral("style-name"), QStringLiteral("ce1"));
                xml.writeAttribute(OfficeNs, QStringLiteral("value-type"), QStringLiteral("date"));
                xml.writeAttribute(OfficeNs, QStringLiteral("date-value"),
                                   value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                xml.writeTextElement(TextNs, QStringLiteral("p"), model.data(index).toString());
                xml.writeEndElement();
            } else if (value.typeId() == QMetaType::Int) {
                xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
                xml.writeAttribute(OfficeNs, QStringLiteral("value-type"), QStringLiteral("float"));
                xml.writeAttribute(OfficeNs, QStringLiteral("value"), QString::number(value.toInt()));
                xml.writeTextElement(TextNs, QStringLiteral("p"), QString::number(value.toInt()));
                xml.writeEndElement();
            } else {
                // Anything else, an invalid date included, goes through WriteTextCell as its
                // string form, without a style.
                WriteTextCell(xml, value.toString());
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // table
    xml.writeEndElement(); // spreadsheet
    xml.writeEndElement(); // body
    xml.writeEndElement(); // document-content
    xml.writeEndDocument();
    return out;
}

// Lists the root with the ODS media type, then content.xml and meta.xml; only the root entry
// carries a version.
QByteArray ManifestXml()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(ManifestNs, QStringLiteral("manifest"));
    xml.writeStartElement(ManifestNs, QStringLiteral("manifest"));
    xml.writeAttribute(ManifestNs, QStringLiteral("version"), OdfVersion);
    const auto entry = [&](const QString& path, const QString& type) {
        xml.writeEmptyElement(ManifestNs, QStringLiteral("file-entry"));
        xml.writeAttribute(ManifestNs, QStringLiteral("full-path"), path);
        if (path == QLatin1String("/")) {
            xml.writeAttribute(ManifestNs, QStringLiteral("version"), OdfVersion);
        }
        xml.writeAttribute(ManifestNs, QStringLiteral("media-type"), type);
    };
    entry(QStringLiteral("/"), OdsMimeType);
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    entry(QStringLiteral("meta.xml"), QStringLiteral("text/xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray MetaXml()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(OfficeNs, QStringLiteral("office"));
    xml.writeNamespace(MetaNs, QStringLiteral("meta"));
    xml.writeStartElement(OfficeNs, QStringLiteral("document-meta"));
    xml.writeAttribute(OfficeNs, QStringLiteral("version"), OdfVersion);
    xml.writeStartElement(OfficeNs, QStringLiteral("meta"));
    // The generator reads ProductName/ProgramVersion, and the creation date is the current local
    // time, written without a zone.
    xml.writeTextElement(MetaNs, QStringLiteral("generator"),
                         ProductName + QLatin1Char('/') + ProgramVersion);
    xml.writeTextElement(MetaNs, QStringLiteral("creation-date"),
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Deleters that let unique_ptr release an unclosed archive or a source on every early return.
struct TZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct TSourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

// The entries into a zip held in memory; "mimetype" first and stored, so the type can be
// read at a fixed offset.
bool ZipEntries(const QList<std::pair<QString, QByteArray>>& entries, QByteArray& out, QString& error)
{
    zip_error_t ze;
    zip_error_init(&ze);
    // Every failure returns through here, so ze is finalised once on each path; the message is
    // libzip's own text.
    const auto failed = [&](const char* what) {
        error = QString::fromUtf8(what);
        zip_error_fini(&ze);
        return false;
    };
    // An empty buffer source opened with ZIP_TRUNCATE, into which zip_close writes the whole
    // archive.
    std::unique_ptr<zip_source_t, TSourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &ze));
    if (!buffer) {
        return failed(zip_error_strerror(&ze));
    }
    zip_t* raw = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &ze);
    if (!raw) {
        return failed(zip_error_strerror(&ze));
    }
    // The archive now owns a reference; ours keeps the bytes after zip_close.
    zip_source_keep(buffer.get());
    std::unique_ptr<zip_t, TZipDiscard> archive(raw);
    // zip_source_buffer is given 0 for freeing, so it reads the arrays of entries in place; they
    // must stay alive until zip_close, and the caller's list does that.
    for (const auto& [name, data] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive.get(), data.constData(), zip_uint64_t(data.size()), 0);
        if (!source) {
            return failed(zip_strerror(archive.get()));
        }
        const zip_int64_t index =
            zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A failed add leaves the source ours, so it is freed here; after a successful add the
        // archive owns it.
        if (index < 0) {
            zip_source_free(source);
            return failed(zip_strerror(archive.get()));
        }
        // Only mimetype is stored; every other entry is deflated.
        const bool store = name == QLatin1String("mimetype");
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index),
                                     store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) < 0) {
            return failed(zip_strerror(archive.get()));
        }
    }
    // If zip_close fails the archive is still open, and the unique_ptr discards it on return.
    if (zip_close(archive.get()) < 0) {
        return failed(zip_strerror(archive.get()));
    }
    archive.release(); // closed: zip_close freed it
    // Reads the finished archive back from the source: its size by seeking to the end, then every
    // byte from the start in one read.
    zip_source_t* src = buffer.get();
    if (zip_source_open(src) < 0) {
        return failed(zip_error_strerror(zip_source_error(src)));
    }
    zip_int64_t size = -1;
    if (zip_source_seek(src, 0, SEEK_END) == 0) {
        size = zip_source_tell(src);
    }
    // A failed seek or tell closes the source again before failing.
    if (size < 0 || zip_source_seek(src, 0, SEEK_SET) < 0) {
        zip_source_close(src);
        return failed(zip_error_strerror(zip_source_error(src)));
    }
    out.resize(qsizetype(size));
    const zip_int64_t read = zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    // Any count other than the full size counts as failure.
    if (read != size) {
        return failed("short read");
    }
    zip_error_fini(&ze);
    return true;
}

QString WrongFormat(const QString& path)
{
    return QStringLiteral("Не вдалося зберегти журнал у «%1»: журнал зберігається у файл .csv або .ods.")
        .arg(Native(path));
}

// Checks run in this order: a suffix that is neither csv nor ods, then a model whose LastError is
// set, all before any bytes are built. The file is written only once the bytes are complete. rows
// is set only on success, and only when a pointer is given.
bool WriteExport(TJournalModel& model, const QString& path, QString& error, int* rows)
{
    const std::optional<TJournalFormat> format = JournalFormatOf(path);
    if (!format) {
        error = WrongFormat(path);
        return false;
    }
    if (!model.LastError().isEmpty()) {
        error = model.LastError();
        return false;
    }
    QByteArray bytes;
    if (*format == TJournalFormat::Csv) {
        bytes = JournalCsv(model);
    } else {
        QString why;
        bytes = JournalOds(model, why);
        // An empty result from JournalOds means failure, and why then holds libzip's message.
        if (bytes.isEmpty()) {
            error = QStringLiteral("Не вдалося зберегти журнал у «%1»: %2.").arg(Native(path), why);
            return false;
        }
    }
    if (!WriteFileAtomically(path, bytes, error)) {
        return false;
    }
    if (rows) {
        *rows = model.rowCount();
    }
    return true;
}

} // namespace

// Only the last suffix counts, in any case: "log.CSV" is CSV, "a.tar.ods" is ODS, and a path
// without a suffix gives nullopt.
std::optional<TJournalFormat> JournalFormatOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv")) {
        return TJournalFormat::Csv;
    }
    if (suffix == QLatin1String("ods")) {
        return TJournalFormat::Ods;
    }
    return std::nullopt;
}

// Every line, the last included, ends in CR LF. Titles are written as they are. Data cells take
// the model's display text, then FormulaSafe, then CsvField: "-1, 2" becomes '-1, 2 and, since it
// holds a comma, is written in quotes.
QByteArray JournalCsv(TJournalModel& model)
{
    model.FetchAll();
    QString text;
    const auto row = [&](const auto& cell) {
        for (int c = 0; c < JournalColumnCount; ++c) {
            if (c > 0) {
                text += QLatin1Char(',');
            }
            text += CsvField(cell(c));
        }
        text += QLatin1String("\r\n");
    };
    row([](int c) { return TJournalModel::ColumnTitle(TJournalColumn(c)); });
    for (int r = 0; r < model.rowCount(); ++r) {
        row([&](int c) { return FormulaSafe(model.data(model.index(r, c)).toString()); });
    }
    // The BOM tells spreadsheet programs the text is UTF-8.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray JournalOds(TJournalModel& model, QString& error)
{
    // The entries are packed in the list's order, mimetype first. The list stays alive through
    // ZipEntries, whose buffer sources read its arrays in place.
    model.FetchAll();
    const QList<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("mimetype"), OdsMimeType.toLatin1()},
        {QStringLiteral("META-INF/manifest.xml"), ManifestXml()},
        {QStringLiteral("meta.xml"), MetaXml()},
        {QStringLiteral("content.xml"), ContentXml(model)},
    };
    QByteArray out;
    if (!ZipEntries(entries, out, error)) {
        return QByteArray();
    }
    return out;
}

// Exports a model as it stands, with its own filter and sort.
bool ExportJournalModel(TJournalModel& model, const QString& path, QString& error, int* rows)
{
    return WriteExport(model, path, error, rows);
}

bool ExportJournal(TPrintJournal& journal, const TJournalFilter& filter, const QString& path, QString& error,
                   int* rows)
{
    // The suffix is checked before a model is built, so a wrong path is refused first; the model
    // shows the journal under filter, sorted by time from the oldest.
    if (!JournalFormatOf(path)) {
        error = WrongFormat(path);
        return false;
    }
    TJournalModel model(journal, filter, TJournalColumn::Time, Qt::AscendingOrder);
    return WriteExport(model, path, error, rows);
}

} // namespace dudavavo
