#include "core/import/XlsReader.h"

#include "core/import/CfbFile.h"
#include "core/import/CodePages.h"
#include "core/import/ImportLimits.h"
#include "core/import/NumberFormats.h"

#include <QHash>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

namespace dudavavo {

namespace {

enum Record : quint16 {
    BOF2 = 0x0009, // Excel 2.0
    BOF3 = 0x0209, // Excel 3.0
    BOF4 = 0x0409, // Excel 4.0
    FORMULA = 0x0006,
    EOF_ = 0x000A,
    FILEPASS = 0x002F,
    DATEMODE = 0x0022,
    CONTINUE = 0x003C,
    CODEPAGE = 0x0042,
    WINDOW1 = 0x003D,
    BOUNDSHEET = 0x0085,
    MULRK = 0x00BD,
    MULBLANK = 0x00BE,
    RSTRING = 0x00D6,
    XF = 0x00E0,
    SST = 0x00FC,
    LABELSST = 0x00FD,
    BLANK = 0x0201,
    NUMBER = 0x0203,
    LABEL = 0x0204,
    BOOLERR = 0x0205,
    STRING = 0x0207,
    RK = 0x027E,
    FORMAT = 0x041E,
    BOF = 0x0809,
};

quint16 U16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 U32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

double F64(const char* p)
{
    double v;
    const quint64 bits = qFromLittleEndian<quint64>(p);
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double RkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// Records that hold a cell, or end the sheet: a formula's text result never lies past them.
bool IsCellRecord(quint16 type)
{
    switch (type) {
    case FORMULA:
    case BLANK:
    case MULBLANK:
    case NUMBER:
    case RK:
    case MULRK:
    case LABEL:
    case LABELSST:
    case RSTRING:
    case BOOLERR:
    case EOF_:
    case BOF:
        return true;
    default:
        return false;
    }
}

struct RecordView {
    quint16 type = 0;
    const char* data = nullptr;
    quint16 size = 0;
    qsizetype offset = 0; // of the record header in the stream
};

// Walks the records of a workbook stream.
class RecordReader {
public:
    RecordReader(const QByteArray& stream, qsizetype pos)
        : m_stream(stream)
        , m_pos(pos)
    {}
    bool Next(RecordView& r)
    {
        if (m_pos < 0 || m_pos >= m_stream.size()) {
            return false;
        }
        if (m_pos + 4 > m_stream.size()) {
            m_broken = true;
            return false;
        }
        const char* h = m_stream.constData() + m_pos;
        r.type = U16(h);
        r.size = U16(h + 2);
        if (m_pos + 4 + r.size > m_stream.size()) {
            m_broken = true;
            return false;
        }
        r.data = h + 4;
        r.offset = m_pos;
        m_pos += 4 + r.size;
        return true;
    }
    // The record that follows, without consuming it.
    bool Peek(RecordView& r) const
    {
        RecordReader copy(m_stream, m_pos);
        return copy.Next(r);
    }
    // Whether the stream ended inside a record: it was cut short.
    bool Broken() const { return m_broken; }

private:
    const QByteArray& m_stream;
    qsizetype m_pos;
    bool m_broken = false;
};

// Bytes of one record and its CONTINUE records, read as one sequence. A string's
// characters that run into a CONTINUE record restart with a new flags byte there.
class Segments {
public:
    std::vector<QByteArrayView> parts;
    size_t part = 0;
    qsizetype pos = 0;

    bool AtPartEnd() const { return part < parts.size() && pos >= parts[part].size(); }
    bool NextPart()
    {
        if (part + 1 >= parts.size()) {
            return false;
        }
        ++part;
        pos = 0;
        return true;
    }
    bool Bytes(char* out, qsizetype n)
    {
        while (n > 0) {
            if (part >= parts.size()) {
                return false;
            }
            if (pos >= parts[part].size()) {
                if (!NextPart()) {
                    return false;
                }
                continue;
            }
            const qsizetype take = std::min(n, parts[part].size() - pos);
            if (out) {
                std::memcpy(out, parts[part].data() + pos, size_t(take));
                out += take;
            }
            pos += take;
            n -= take;
        }
        return true;
    }
    bool U8(quint8& v) { return Bytes(reinterpret_cast<char*>(&v), 1); }
    bool U16v(quint16& v)
    {
        char b[2];
        if (!Bytes(b, 2)) {
            return false;
        }
        v = U16(b);
        return true;
    }
    bool U32v(quint32& v)
    {
        char b[4];
        if (!Bytes(b, 4)) {
            return false;
        }
        v = U32(b);
        return true;
    }
    bool Skip(qint64 n) { return n >= 0 && Bytes(nullptr, qsizetype(n)); }

    // A BIFF8 unicode string with a 16-bit (or 8-bit) character count.
    bool String(QString& out, bool shortCount)
    {
        quint16 cch = 0;
        if (shortCount) {
            quint8 c8;
            if (!U8(c8)) {
                return false;
            }
            cch = c8;
        } else if (!U16v(cch)) {
            return false;
        }
        quint8 flags;
        if (!U8(flags)) {
            return false;
        }
        quint16 runs = 0;
        quint32 ext = 0;
        if ((flags & 0x08) && !U16v(runs)) {
            return false;
        }
        if ((flags & 0x04) && !U32v(ext)) {
            return false;
        }
        out.clear();
        out.reserve(cch);
        bool wide = flags & 0x01;
        for (quint16 i = 0; i < cch;) {
            if (AtPartEnd()) {
                if (!NextPart() || !U8(flags)) {
                    return false;
                }
                wide = flags & 0x01;
            }
            if (part >= parts.size()) {
                return false;
            }
            // The characters that lie whole in this part are taken at once.
            const int width = wide ? 2 : 1;
            const qsizetype whole = std::min<qsizetype>(cch - i, (parts[part].size() - pos) / width);
            if (whole > 0) {
                const auto* b = reinterpret_cast<const uchar*>(parts[part].data() + pos);
                const qsizetype at = out.size();
                out.resize(at + whole);
                QChar* d = out.data() + at;
                for (qsizetype k = 0; k < whole; ++k) {
                    d[k] = wide ? QChar(ushort(b[2 * k] | (b[2 * k + 1] << 8))) : QChar(ushort(b[k]));
                }
                pos += whole * width;
                i += quint16(whole);
                continue;
            }
            // A character cut by the part's end is joined across it, one at a time.
            ++i;
            if (wide) {
                quint16 c;
                if (!U16v(c)) {
                    return false;
                }
                out.append(QChar(c));
            } else {
                quint8 c;
                if (!U8(c)) {
                    return false;
                }
                out.append(QChar(ushort(c)));
            }
        }
        return Skip(qint64(runs) * 4) && Skip(ext);
    }

    // An Excel 5.0/95 string: an 8- or 16-bit count of bytes, then the bytes in the
    // workbook's code page. It runs on into a CONTINUE record without a flags byte.
    bool ByteString(QByteArray& out, bool shortCount)
    {
        quint16 count = 0;
        if (shortCount) {
            quint8 c8;
            if (!U8(c8)) {
                return false;
            }
            count = c8;
        } else if (!U16v(count)) {
            return false;
        }
        out.resize(count);
        return Bytes(out.data(), count);
    }
};

QString Damaged(const QString& what)
{
    return QStringLiteral("файл пошкоджено (%1)").arg(what);
}

QString CutRecord()
{
    return Damaged(QStringLiteral("запис книги обривається"));
}

QString CutCell(quint16 row, quint16 col)
{
    return Damaged(
        QStringLiteral("клітинку %1 записано не повністю").arg(CellName(int(col) + 1, int(row) + 1)));
}

class XlsParser {
public:
    XlsParser(const QByteArray& stream, TSheetData& sheet)
        : m_stream(stream)
        , m_sheet(sheet)
    {}

    bool Parse(QString& error)
    {
        if (!ReadGlobals(error)) {
            return false;
        }
        if (m_sheets.empty()) {
            error = QStringLiteral("у книзі немає аркушів");
            return false;
        }
        // The tab that was shown when the workbook was saved; a chart tab has no cells.
        size_t active = m_activeTab < m_sheets.size() ? m_activeTab : 0;
        if (m_sheets[active].type != 0) {
            active = 0;
            while (active < m_sheets.size() && m_sheets[active].type != 0) {
                ++active;
            }
            if (active == m_sheets.size()) {
                error = QStringLiteral("у книзі немає аркуша з клітинками");
                return false;
            }
        }
        return ReadSheet(m_sheets[active].offset, error);
    }

private:
    struct SheetInfo {
        qsizetype offset;
        int type;
        QString name;
    };

    Segments CollectWithContinues(RecordReader& reader, const RecordView& first)
    {
        Segments s;
        s.parts.emplace_back(first.data, first.size);
        RecordView next;
        while (reader.Peek(next) && next.type == CONTINUE) {
            reader.Next(next);
            s.parts.emplace_back(next.data, next.size);
        }
        return s;
    }

    // Gnumeric marks its Excel 95 files 1200 (UTF-16) and writes a text that is all ASCII
    // in single bytes, any other in UTF-16 with the count in bytes. The UTF-16 of a text
    // that is not all ASCII holds a byte that is no printable ASCII, unless every one of
    // its characters lies in U+2020–U+7E7E (CJK for the most part), which no evaluation sheet has.
    static bool SingleBytes(QByteArrayView bytes)
    {
        if (bytes.size() % 2 != 0) {
            return true;
        }
        for (const char c : bytes) {
            const quint8 b = quint8(c);
            if ((b < 0x20 || b > 0x7E) && b != '\t' && b != '\n' && b != '\r') {
                return false;
            }
        }
        return true;
    }

    // A string as the workbook's version writes it: Unicode with a flags byte
    // (Excel 97 on), or bytes in the workbook's code page (Excel 5.0/95).
    bool Text(Segments& s, QString& out, bool shortCount) const
    {
        if (m_biff8) {
            return s.String(out, shortCount);
        }
        QByteArray bytes;
        if (!s.ByteString(bytes, shortCount)) {
            return false;
        }
        out = m_codePage == 1200 && SingleBytes(bytes) ? QString::fromLatin1(bytes)
                                                       : DecodeCodePage(bytes, m_codePage);
        return true;
    }

    bool ReadVersion(const RecordView& bof, QString& error)
    {
        switch (bof.type) {
        case BOF2:
        case BOF3:
        case BOF4:
            error = QStringLiteral(
                "застарілий формат Excel (2.0–4.0); збережіть книгу як .xls (97–2003) або .xlsx");
            return false;
        case BOF:
            break;
        default:
            error = QStringLiteral("це не книга Excel");
            return false;
        }
        if (bof.size < 4) {
            error = CutRecord();
            return false;
        }
        switch (U16(bof.data)) {
        case 0x0600:
            m_biff8 = true;
            return true;
        case 0x0500: // Excel 5.0 and Excel 95 alike
            m_biff8 = false;
            return true;
        default:
            error = QStringLiteral("невідома версія книги Excel; збережіть її як .xls (97–2003) або .xlsx");
            return false;
        }
    }

    bool ReadGlobals(QString& error)
    {
        RecordReader reader(m_stream, 0);
        RecordView r;
        if (!reader.Next(r)) {
            error = QStringLiteral("це не книга Excel");
            return false;
        }
        if (!ReadVersion(r, error)) {
            return false;
        }
        while (reader.Next(r)) {
            switch (r.type) {
            case EOF_:
                return true;
            case FILEPASS:
                error = QStringLiteral("книгу захищено паролем; збережіть її без пароля");
                return false;
            case CODEPAGE:
                // Excel 97 and later keep their texts in Unicode whatever this says.
                if (!m_biff8) {
                    if (r.size < 2) {
                        error = CutRecord();
                        return false;
                    }
                    m_codePage = U16(r.data);
                    if (!IsCodePageNumber(m_codePage)) {
                        error = Damaged(QStringLiteral("невідоме кодування тексту %1").arg(m_codePage));
                        return false;
                    }
                }
                break;
            case DATEMODE:
                if (r.size >= 2) {
                    m_date1904 = U16(r.data) == 1;
                }
                break;
            case WINDOW1:
                if (r.size >= 12) {
                    m_activeTab = U16(r.data + 10);
                }
                break;
            case BOUNDSHEET: {
                Segments s;
                QString name;
                if (r.size < 6) {
                    error = CutRecord();
                    return false;
                }
                s.parts.emplace_back(r.data + 6, r.size - 6);
                if (!Text(s, name, true)) {
                    error = CutRecord();
                    return false;
                }
                if (m_sheets.size() >= size_t(TImportLimits::MaxWorkbookEntries)) {
                    error = QStringLiteral("у книзі понад %1 аркушів").arg(TImportLimits::MaxWorkbookEntries);
                    return false;
                }
                m_sheets.push_back({qsizetype(U32(r.data)), quint8(r.data[5]), name});
                break;
            }
            case FORMAT: {
                Segments s = CollectWithContinues(reader, r);
                quint16 id;
                QString code;
                if (!s.U16v(id) || !Text(s, code, !m_biff8)) {
                    error = CutRecord();
                    return false;
                }
                m_dateFormats.insert(id, IsDateFormatCode(code));
                break;
            }
            case XF:
                if (r.size >= 4) {
                    if (m_xfFormats.size() >= size_t(TImportLimits::MaxWorkbookEntries)) {
                        error = QStringLiteral("у книзі понад %1 стилів клітинок")
                                    .arg(TImportLimits::MaxWorkbookEntries);
                        return false;
                    }
                    m_xfFormats.push_back(U16(r.data + 2));
                }
                break;
            case SST: {
                if (!m_biff8) {
                    break; // Excel 5.0/95 keeps each text in its cell
                }
                Segments s = CollectWithContinues(reader, r);
                quint32 total, unique;
                if (!s.U32v(total) || !s.U32v(unique)) {
                    break;
                }
                if (unique > quint32(TImportLimits::MaxSharedStrings)) {
                    error = TooManyTexts();
                    return false;
                }
                // Each string takes at least three bytes: a count larger than the data is a lie.
                const quint32 limit = std::min<quint32>(unique, quint32(m_stream.size() / 3 + 1));
                m_sst.reserve(qsizetype(limit));
                qsizetype chars = 0;
                for (quint32 i = 0; i < limit; ++i) {
                    QString str;
                    if (!s.String(str, false)) {
                        break; // keep what was read; cells beyond it read as empty
                    }
                    chars += str.size();
                    if (chars > TImportLimits::MaxSharedStringChars) {
                        error = TooManyTexts();
                        return false;
                    }
                    m_sst.push_back(str);
                }
                break;
            }
            default:
                break;
            }
        }
        if (reader.Broken()) {
            error = CutRecord();
            return false;
        }
        return true; // globals without EOF: use what was read
    }

    static QString TooManyTexts()
    {
        return QStringLiteral("таблиця текстів книги завелика для оціночної відомості");
    }

    bool IsDate(quint16 xf) const
    {
        if (xf >= m_xfFormats.size()) {
            return false;
        }
        const quint16 fmt = m_xfFormats[xf];
        const auto it = m_dateFormats.constFind(fmt);
        return it != m_dateFormats.constEnd() ? *it : IsBuiltinDateFormat(fmt);
    }

    TCellValue NumberCell(double v, quint16 xf) const
    {
        if (!std::isfinite(v)) {
            return TCellValue::FromError(QStringLiteral("#NUM!"));
        }
        if (IsDate(xf)) {
            const QDateTime dt = SerialToDateTime(v, m_date1904);
            if (dt.isValid()) {
                return TCellValue::FromDateTime(dt);
            }
        }
        return TCellValue::FromNumber(v);
    }

    bool Put(quint16 row, quint16 col, const TCellValue& v, QString& error)
    {
        if (!m_sheet.Set(int(col) + 1, int(row) + 1, v) && !m_sheet.LimitError().isEmpty()) {
            error = m_sheet.LimitError();
            return false;
        }
        return true;
    }

    // The bytes a cell record needs for what is read of it; 0 for records that hold no cell.
    static int CellRecordSize(quint16 type)
    {
        switch (type) {
        case NUMBER:
        case FORMULA:
            return 14;
        case RK:
        case LABELSST:
            return 10;
        case BOOLERR:
            return 8;
        case MULRK:
            return 12;
        case LABEL:
        case RSTRING:
            return 8;
        default:
            return 0;
        }
    }

    bool ReadSheet(qsizetype offset, QString& error)
    {
        RecordReader reader(m_stream, offset);
        RecordView r;
        if (!reader.Next(r) || r.type != BOF) {
            error = QStringLiteral("пошкоджено аркуш книги");
            return false;
        }
        while (reader.Next(r)) {
            if (r.type == EOF_ || r.type == BOF) {
                return true; // the next substream begins: this sheet is done
            }
            const int needed = CellRecordSize(r.type);
            if (needed == 0) {
                continue;
            }
            if (r.size < 4) {
                error = CutRecord();
                return false;
            }
            const quint16 row = U16(r.data);
            const quint16 col = U16(r.data + 2);
            if (r.size < needed) {
                error = CutCell(row, col);
                return false;
            }
            const quint16 xf = U16(r.data + 4);
            bool ok = true;
            switch (r.type) {
            case NUMBER:
                ok = Put(row, col, NumberCell(F64(r.data + 6), xf), error);
                break;
            case RK:
                ok = Put(row, col, NumberCell(RkValue(U32(r.data + 6)), xf), error);
                break;
            case MULRK: {
                // rw, colFirst, (ixfe, rk) × n, colLast
                if ((r.size - 6) % 6 != 0) {
                    error = CutCell(row, col);
                    return false;
                }
                const int n = (r.size - 6) / 6;
                for (int i = 0; i < n && ok; ++i) {
                    const char* p = r.data + 4 + 6 * i;
                    ok = Put(row, quint16(col + i), NumberCell(RkValue(U32(p + 2)), U16(p)), error);
                }
                break;
            }
            case LABELSST:
                if (m_biff8) {
                    const quint32 index = U32(r.data + 6);
                    if (index < quint32(m_sst.size())) {
                        ok = Put(row, col, TCellValue::FromText(m_sst[qsizetype(index)]), error);
                    }
                }
                break;
            case LABEL:
            case RSTRING: {
                Segments s = CollectWithContinues(reader, r);
                QString text;
                if (!s.Skip(6) || !Text(s, text, false)) {
                    error = CutCell(row, col);
                    return false;
                }
                ok = Put(row, col, TCellValue::FromText(text), error);
                break;
            }
            case BOOLERR: {
                const quint8 value = quint8(r.data[6]);
                ok = Put(row, col,
                         r.data[7] ? TCellValue::FromError(BiffErrorText(value))
                                   : TCellValue::FromBoolean(value != 0),
                         error);
                break;
            }
            case FORMULA:
                ok = ReadFormula(reader, r, row, col, xf, error);
                break;
            default:
                break;
            }
            if (!ok) {
                return false;
            }
        }
        if (reader.Broken()) {
            error = CutRecord();
            return false;
        }
        return true;
    }

    bool ReadFormula(RecordReader& reader, const RecordView& r, quint16 row, quint16 col, quint16 xf,
                     QString& error)
    {
        const char* v = r.data + 6;
        if (U16(v + 6) != 0xFFFF) {
            return Put(row, col, NumberCell(F64(v), xf), error);
        }
        switch (quint8(v[0])) {
        case 0: { // a text result follows in a STRING record
            // A shared or array formula puts its SHRFMLA, ARRAY or TABLE record first.
            RecordView next;
            while (reader.Peek(next) && !IsCellRecord(next.type) && next.type != STRING) {
                reader.Next(next);
            }
            if (reader.Peek(next) && next.type == STRING) {
                reader.Next(next);
                Segments s = CollectWithContinues(reader, next);
                QString text;
                if (!Text(s, text, false)) {
                    error = CutCell(row, col);
                    return false;
                }
                return Put(row, col, TCellValue::FromText(text), error);
            }
            return true;
        }
        case 1:
            return Put(row, col, TCellValue::FromBoolean(v[2] != 0), error);
        case 2:
            return Put(row, col, TCellValue::FromError(BiffErrorText(quint8(v[2]))), error);
        default: // an empty text
            return true;
        }
    }

    const QByteArray& m_stream;
    TSheetData& m_sheet;
    // Excel 97 and later (BIFF8) or Excel 5.0/95 (BIFF5).
    bool m_biff8 = true;
    // Excel 5.0/95 texts are in this code page. Without a CODEPAGE record Excel took the
    // system's own, which for a Ukrainian school was 1251.
    int m_codePage = 1251;
    bool m_date1904 = false;
    size_t m_activeTab = 0;
    std::vector<SheetInfo> m_sheets;
    // Whether each number format shows a date, decided once: a format may be long and many cells use it.
    QHash<quint16, bool> m_dateFormats;
    std::vector<quint16> m_xfFormats;
    QStringList m_sst;
};

} // namespace

bool IsBareBiffStream(QByteArrayView head)
{
    if (head.size() < 8) {
        return false;
    }
    // A BOF record of any version: the version, then what the substream holds
    // (globals, a sheet, a chart, macros, Excel 4.0's workbook).
    const quint16 type = U16(head.data());
    const quint16 size = U16(head.data() + 2);
    const quint16 kind = U16(head.data() + 6);
    const bool bof = type == BOF2 || type == BOF3 || type == BOF4 || type == BOF;
    const bool known = kind == 0x0005 || kind == 0x0006 || kind == 0x0010 || kind == 0x0020 ||
                       kind == 0x0040 || kind == 0x0100;
    return bof && size >= 4 && size <= 20 && known;
}

bool ReadXlsActiveSheet(const QByteArray& fileData, TSheetData& sheet, QString& error)
{
    // Excel 2.0–4.0 saved the records alone, without a compound file around them.
    if (!TCfbFile::HasSignature(fileData) && IsBareBiffStream(fileData)) {
        XlsParser parser(fileData, sheet);
        return parser.Parse(error);
    }
    TCfbFile cfb;
    if (!cfb.Open(fileData)) {
        error = QStringLiteral("файл пошкоджено (%1)").arg(cfb.Error());
        return false;
    }
    if (cfb.HasStream(QStringLiteral("EncryptedPackage"))) {
        error = QStringLiteral("книгу захищено паролем; збережіть її без пароля");
        return false;
    }
    // A workbook saved for both Excel 97 and Excel 5.0/95 has both streams: the first one holds Unicode.
    QString streamName;
    if (cfb.HasStream(QStringLiteral("Workbook"))) {
        streamName = QStringLiteral("Workbook");
    } else if (cfb.HasStream(QStringLiteral("Book"))) {
        streamName = QStringLiteral("Book");
    } else {
        error = QStringLiteral("це не книга Excel");
        return false;
    }
    const QByteArray stream = cfb.ReadStream(streamName);
    if (stream.isNull()) {
        error = QStringLiteral("файл пошкоджено (%1)").arg(cfb.Error());
        return false;
    }
    XlsParser parser(stream, sheet);
    return parser.Parse(error);
}

} // namespace dudavavo
