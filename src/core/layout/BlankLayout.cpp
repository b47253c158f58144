/*
 * Builds the blank layout from a static table of 31 lines and the 47 text fields that table asks
 * for, then keeps three copies of it in step: the line objects, the field texts and a layout ini
 * file. LoadSettings reads the file into the lines, clamps them and pushes them to the fields with
 * DisplaySettings, and ApplySettings then reads the fields back into the lines. SaveSettings
 * applies the fields first and then writes the lines. A linked line shares one field with an
 * earlier partner, so after ApplySettings its linked coordinate equals the partner's.
 * ApplySettings also derives the horizontal centre from Fio1Line.
 */
#include "core/layout/BlankLayout.h"

#include "core/base/IniFile.h"
#include "core/layout/LayoutFileKeys.h"
#include "core/base/TextUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace dudavavo {

namespace {

// One row of the line table. A linked line's partner index must be lower than its own, because the
// constructor takes the partner's already built object from m_lines and borrows its field pointer.
struct LineDef {
    const char* name;
    TImgLine::Kind kind;
    int partner; // index of the partner line, -1 for a free line
    // Table length in whole millimetres; also what LoadSettings uses when the file has no L key.
    int length;
    // Gives the X field its initial text (TopGenderLine excepted) and is the X used when the file
    // has no X key.
    int xDefault;
    // Gives the Y field its initial text and is the Y used when the file's Y is missing or
    // unreadable.
    double yDefault;
    const char* xField; // own X field, nullptr for an X-linked line
    const char* yField; // own Y field, nullptr for a Y-linked line
};

using K = TImgLine::Kind;

// Linked coordinates carry the partner's default, which they end up with anyway.
constexpr LineDef Lines[TBlankLayout::LineCount] = {
    {"SeriaLine", K::Free, -1, 10, 30, 22, "edSeriaX", "edSeriaY"},
    {"NumberLine", K::YLinked, 0, 32, 45, 22, "edNumberX", nullptr},
    {"Fio1Line", K::Free, -1, 93, 7, 31, "edFio1X", "edFio1Y"},
    {"Fio2Line", K::XLinked, 2, 93, 7, 38, nullptr, "edFio2Y"},
    {"BeginDayLine", K::Free, -1, 10, 32, 45, "edBEDayX", "edBeginDateY"},
    {"BeginMonthLine", K::YLinked, 4, 28, 45, 45, "edBEMonthX", nullptr},
    {"BeginYearLine", K::YLinked, 4, 7, 80, 45, "edBEYearX", nullptr},
    {"TopGenderLine", K::YLinked, 4, 10, 15, 45, "edTopGenderX", nullptr},
    {"EndDayLine", K::XLinked, 4, 10, 32, 51, nullptr, "edEndDateY"},
    {"Profession1Line", K::Free, -1, 69, 31, 69, "edProfession1X", "edProfession1Y"},
    {"Profession3Line", K::XLinked, 2, 93, 7, 80, nullptr, "edProfession3Y"},
    {"LowerGenderLine", K::Free, -1, 5, 46, 86, "edLowerGenderX", "edLowerGenderY"},
    {"School1Line", K::XLinked, 2, 93, 7, 57, nullptr, "edSchool1Y"},
    {"School2Line", K::XLinked, 2, 93, 7, 63, nullptr, "edSchool2Y"},
    {"LeftFirstSubjLine", K::Free, -1, 59, 7, 99, "edLeftFirstSubjX", "edLeftFirstSubjY"},
    {"LeftFirstMarkLine", K::YLinked, 14, 29, 71, 99, "edLeftFirstMarkX", nullptr},
    {"RightFirstSubjLine", K::Free, -1, 59, 110, 16, "edRightFirstSubjX", "edRightFirstSubjY"},
    {"RightFirstMarkLine", K::YLinked, 16, 29, 174, 16, "edRightFirstMarkX", nullptr},
    {"LeftLastLine", K::XLinked, 14, 59, 7, TBlankLayout::DefaultLeftLastY, nullptr, "edLeftLastY"},
    {"RightLastLine", K::XLinked, 16, 59, 110, TBlankLayout::DefaultRightLastY, nullptr, "edRightLastY"},
    {"ComissiaDayLine", K::Free, -1, 7, 125, 73, "edComissiaDayX", "edComissiaDateY"},
    {"ComissiaMonthLine", K::YLinked, 20, 26, 135, 73, "edComissiaMonthX", nullptr},
    {"ComissiaYearLine", K::YLinked, 20, 7, 168, 73, "edComissiaYearX", nullptr},
    {"Qual1Line", K::Free, -1, 35, 159, 79, "edQual1X", "edQual1Y"},
    {"Qual4Line", K::Free, -1, 75, 119, 93, "edQual4X", "edQual4Y"},
    {"GolovaLine", K::Free, -1, 25, 178, 103, "edGolovaX", "edGolovaY"},
    {"DirectorLine", K::Free, -1, 25, 178, 118, "edDirectorX", "edDirectorY"},
    {"RegNumLine", K::Free, -1, 30, 160, 137, "edRegNumX", "edRegNumY"},
    {"DayLine", K::Free, -1, 10, 120, 130, "edDayX", "edDateY"},
    {"MonthLine", K::YLinked, 28, 28, 135, 130, "edMonthX", nullptr},
    {"YearLine", K::YLinked, 28, 7, 171, 130, "edYearX", nullptr},
};

// Fields whose fallback differs from their initial value.
struct FallbackDef {
    // Must match a field name exactly. Field() compares case-sensitively and returns null for an
    // unknown name, and the constructor dereferences that result.
    const char* field;
    // What IntValue or FloatValue give for a text that is not a number.
    double fallback;
};
// For example, edFio1X starts with the text "7" from the table, but a typed text that is not a
// number yields 5.
constexpr FallbackDef Fallbacks[] = {
    {"edFio1X", 5},
    {"edLeftFirstSubjX", 5},
    {"edLeftFirstMarkX", 73},
    {"edProfession1X", 28},
    {"edRightFirstSubjX", 107},
    {"edRightFirstMarkX", 175},
    {"edRightFirstSubjY", 17},
    {"edGolovaX", 165},
    {"edDirectorX", 165},
};

// The first start shows TopGenderLine at 16, a file without the key at 15.
constexpr int TopGenderInitialX = 16;

// These two lines keep their Y in NonLinesData; LoadSettings reads that Y there and never reads
// their own sections.
bool IsLastLine(int index)
{
    return index == int(TLineId::LeftLastLine) || index == int(TLineId::RightLastLine);
}

} // namespace

// Fields are added in table order: the page width and height first, then each line's X field
// before its Y field, with no field for a linked coordinate. The table yields 2 + 24 X + 21 Y = 47
// fields.
TBlankLayout::TBlankLayout()
{
    // Counts the fields handed out and indexes m_fields, so the table must not yield more than
    // FieldCount fields.
    size_t n = 0;
    // Fallback starts equal to the initial value. Integer fields get the whole-number text;
    // Decimal fields get FloatToStrFixed with one decimal, e.g. edSeriaY from 22.
    const auto addField = [&](const QString& name, TLayoutField::Kind kind, double initial) {
        TLayoutField& f = m_fields[n++];
        f.Name = name;
        f.FieldKind = kind;
        f.Fallback = initial;
        f.Initial =
            kind == TLayoutField::Kind::Integer ? QString::number(int(initial)) : FloatToStrFixed(initial, 1);
        // The pointer points into a member std::array whose elements never move, so it stays valid
        // as long as the layout exists.
        return &f;
    };
    m_edPageWidth = addField(QStringLiteral("edPageWidth"), TLayoutField::Kind::Integer, DefaultPageWidth);
    m_edPageHeight = addField(QStringLiteral("edPageHeight"), TLayoutField::Kind::Integer, DefaultPageHeight);

    for (int i = 0; i < LineCount; ++i) {
        const LineDef& s = Lines[i];
        const QString name = QString::fromLatin1(s.name);
        TLayoutField* edX = nullptr;
        TLayoutField* edY = nullptr;
        if (s.xField) {
            // Only TopGenderLine starts from a value that differs from its table default (16
            // against 15).
            const bool topGender = i == int(TLineId::TopGenderLine);
            edX = addField(QString::fromLatin1(s.xField), TLayoutField::Kind::Integer,
                           topGender ? TopGenderInitialX : s.xDefault);
        }
        if (s.yField) {
            edY = addField(QString::fromLatin1(s.yField), TLayoutField::Kind::Decimal, s.yDefault);
        }
        std::unique_ptr<TImgLine> line;
        switch (s.kind) {
        case K::Free:
            line = std::make_unique<TImgLine>(name, edX, edY, s.length);
            break;
        case K::XLinked:
            // m_lines already holds the partner, since lines are pushed in table order. The
            // X-linked line takes the partner's X field as its own.
            line = std::make_unique<TXLnkImgLine>(name, m_lines[size_t(s.partner)].get(), edY, s.length);
            break;
        case K::YLinked:
            // Same for a Y-linked line, which takes the partner's Y field.
            line = std::make_unique<TYLnkImgLine>(name, m_lines[size_t(s.partner)].get(), edX, s.length);
            break;
        }
        m_lines.push_back(std::move(line));
    }
    // Checks the total only after every add, and only in debug builds.
    Q_ASSERT(n == FieldCount);

    // Runs once all fields exist; it changes Fallback only, and Initial keeps the table value.
    for (const FallbackDef& fb : Fallbacks) {
        Field(QString::fromLatin1(fb.field))->Fallback = fb.fallback;
    }
    // ResetFields fills every Text from Initial. ApplySettings then parses those texts into the
    // lines, replacing the construction values of 10.
    ResetFields();
    ApplySettings();
}

void TBlankLayout::ResetFields()
{
    for (TLayoutField& f : m_fields) {
        f.Text = f.Initial;
    }
}

// Case-insensitive; returns the first match, or null when no line has the name.
TImgLine* TBlankLayout::LineByName(const QString& name) const
{
    for (const auto& line : m_lines) {
        if (line->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return line.get();
        }
    }
    return nullptr;
}

TLayoutField* TBlankLayout::Field(const QString& name)
{
    for (TLayoutField& f : m_fields) {
        if (f.Name == name) {
            return &f;
        }
    }
    return nullptr;
}

// Accepts 1 to 2000 mm; 0, negatives and 2001 fall back to the default side.
bool TBlankLayout::ValidPageSize(int mm)
{
    // A zero or absurd paper size cannot be printed or previewed.
    return mm > 0 && mm <= MaxCoordinate;
}

// An empty name skips every check and leaves ini empty, so every read below returns its default.
// BlankFileName is not changed here.
bool TBlankLayout::LoadSettings(const QString& fileName, QString* error)
{
    IniFile ini;
    if (!fileName.isEmpty()) {
        const QString native = QDir::toNativeSeparators(fileName);
        QString why;
        const QFileInfo info(fileName);
        // The checks run in order, and the first one that fails supplies the message.
        if (!info.exists()) {
            why = QStringLiteral("Файл макета «%1» не знайдено.").arg(native);
        } else if (!info.isFile()) {
            why = QStringLiteral("«%1» — не файл макета.").arg(native);
        } else if (info.size() > IniFile::MaxFileSize) {
            // The size limit is shown in whole megabytes, rounded down by integer division.
            why = QStringLiteral("Файл «%1» завеликий для файлу макета (понад %2 МБ).")
                      .arg(native)
                      .arg(IniFile::MaxFileSize / (1024 * 1024));
        } else if (!ini.Load(fileName)) {
            why = QStringLiteral("Файл макета «%1» не вдалося прочитати.").arg(native);
        } else if (!LooksLikeLayout(ini)) {
            why = QStringLiteral("Файл «%1» порожній або не є файлом макета бланка.").arg(native);
        }
        if (!why.isEmpty()) {
            // The layout in use stays as it was: nothing is replaced by defaults unasked.
            if (error) {
                *error = why;
            }
            return false;
        }
    }

    // A missing key or a side outside 1..MaxCoordinate gives the default.
    m_pageWidth = ini.ReadInteger(LayoutKeys::NonLinesData, LayoutKeys::PageWidth, DefaultPageWidth);
    m_pageHeight = ini.ReadInteger(LayoutKeys::NonLinesData, LayoutKeys::PageHeight, DefaultPageHeight);
    if (!ValidPageSize(m_pageWidth)) {
        m_pageWidth = DefaultPageWidth;
    }
    if (!ValidPageSize(m_pageHeight)) {
        m_pageHeight = DefaultPageHeight;
    }
    // A linked line's coordinate read from its own section does not last: DisplaySettings below
    // never writes the shared field, and ApplySettings then sets the line from its partner's
    // field.
    for (int i = 0; i < LineCount; ++i) {
        if (IsLastLine(i)) {
            continue;
        }
        const LineDef& s = Lines[i];
        TImgLine& line = *m_lines[size_t(i)];
        const QString section = QString::fromLatin1(s.name);
        line.SetX(ini.ReadInteger(section, LayoutKeys::X, s.xDefault));
        // Either decimal separator: a layout made under another locale must not fall back silently.
        line.SetY(StrToFloatAnySep(ini.ReadString(section, LayoutKeys::Y), s.yDefault));
        // Length has no field, so the file's L (or the table length) stays final apart from
        // clamping.
        line.SetLength(ini.ReadInteger(section, LayoutKeys::L, s.length));
    }
    // The X of these two lines comes from their partners in ApplySettings. Their length keeps its
    // current value because their sections are skipped.
    Line(TLineId::LeftLastLine)
        .SetY(StrToFloatAnySep(ini.ReadString(LayoutKeys::NonLinesData, LayoutKeys::LeftLastY), DefaultLeftLastY));
    Line(TLineId::RightLastLine)
        .SetY(
            StrToFloatAnySep(ini.ReadString(LayoutKeys::NonLinesData, LayoutKeys::RightLastY), DefaultRightLastY));
    // Clamping comes before DisplaySettings so the fields show the bounded values.
    ClampToPage();

    // The order matters. DisplaySettings puts the loaded values into the fields, and ApplySettings
    // reads them back, which lets linked lines follow their partners and recomputes the centre. In
    // reverse order, ApplySettings would overwrite the loaded lines with the old field texts.
    DisplaySettings();
    ApplySettings();
    return true;
}

// True when NonLinesData or any one line section is present.
bool TBlankLayout::LooksLikeLayout(const IniFile& ini)
{
    if (ini.SectionExists(LayoutKeys::NonLinesData)) {
        return true;
    }
    for (const LineDef& s : Lines) {
        if (ini.SectionExists(QString::fromLatin1(s.name))) {
            return true;
        }
    }
    return false;
}

// For example, X 2500 becomes 2000, Y -3000 becomes -2000, and a length of -5 becomes 0. When any
// of the three differs, all three setters run, and SetX notifies even when X is unchanged.
bool TBlankLayout::ClampToPage()
{
    bool changed = false;
    // A hostile or mistyped value would overflow the device arithmetic. Lines
    // may lie beyond the paper's edge (dragged there, or negative on purpose),
    // but never farther than the largest paper reaches.
    constexpr double Max = MaxCoordinate;
    for (const auto& line : m_lines) {
        const int x = std::clamp(line->X(), -MaxCoordinate, MaxCoordinate);
        // A NaN or infinite Y becomes 0. A NaN also compares unequal to itself below, so it is
        // always reported as changed.
        const double y = std::isfinite(line->Y()) ? std::clamp(line->Y(), -Max, Max) : 0.0;
        const int length = std::clamp(line->Length(), 0, MaxCoordinate);
        if (x != line->X() || y != line->Y() || length != line->Length()) {
            changed = true;
            line->SetX(x);
            line->SetY(y);
            line->SetLength(length);
        }
    }
    return changed;
}

// Applying first saves text that was typed into the fields but not yet applied, and clamps it.
bool TBlankLayout::SaveSettings(const QString& fileName, QString* error)
{
    ApplySettings();

    IniFile ini;
    // An existing file is updated in place; one that exists but cannot be read
    // would lose its other sections, so it is not replaced.
    if (!ini.Load(fileName) && QFileInfo::exists(fileName)) {
        if (error) {
            *error = QStringLiteral("Не вдалося записати «%1»: наявний файл не вдається прочитати, "
                                    "тож його не замінено.")
                         .arg(QDir::toNativeSeparators(fileName));
        }
        return false;
    }
    // Every line gets its own section, including the two last lines, although LoadSettings reads
    // only their Y, and reads it from NonLinesData.
    for (const auto& line : m_lines) {
        ini.WriteInteger(line->Name(), LayoutKeys::X, line->X());
        ini.WriteString(line->Name(), LayoutKeys::Y, FloatToStrGeneral(line->Y()));
        ini.WriteInteger(line->Name(), LayoutKeys::L, line->Length());
    }
    ini.WriteString(LayoutKeys::NonLinesData, LayoutKeys::LeftLastY,
                    FloatToStrGeneral(Line(TLineId::LeftLastLine).Y()));
    ini.WriteString(LayoutKeys::NonLinesData, LayoutKeys::RightLastY,
                    FloatToStrGeneral(Line(TLineId::RightLastLine).Y()));
    ini.WriteInteger(LayoutKeys::NonLinesData, LayoutKeys::PageWidth, m_pageWidth);
    ini.WriteInteger(LayoutKeys::NonLinesData, LayoutKeys::PageHeight, m_pageHeight);
    return ini.Save(fileName, error);
}

// A page text that is not a number or lies outside 1..MaxCoordinate gives the default side. Free
// lines read their own fields; linked lines read the shared partner field.
void TBlankLayout::ApplySettings()
{
    m_pageWidth = StrToIntDef(m_edPageWidth->Text, DefaultPageWidth);
    m_pageHeight = StrToIntDef(m_edPageHeight->Text, DefaultPageHeight);
    if (!ValidPageSize(m_pageWidth)) {
        m_pageWidth = DefaultPageWidth;
    }
    if (!ValidPageSize(m_pageHeight)) {
        m_pageHeight = DefaultPageHeight;
    }
    for (const auto& line : m_lines) {
        line->SetFromEdits();
    }
    // DisplaySettings runs only after clamping, so fields nothing had to move keep the user's
    // exact text.
    if (ClampToPage()) {
        DisplaySettings(); // the fields show where the items will really print
    }
    const TImgLine& fio1 = Line(TLineId::Fio1Line);
    // With the table defaults (X 7, length 93), 93 / 2 = 46.5 rounds half-even to 46, giving a
    // centre of 53.
    m_centerXmm = fio1.X() + RoundHalfEven(fio1.Length() / 2.0);
}

// Each line writes only its own fields; a linked line skips the shared one, so only the partner
// writes it.
void TBlankLayout::DisplaySettings()
{
    m_edPageWidth->Text = QString::number(m_pageWidth);
    m_edPageHeight->Text = QString::number(m_pageHeight);
    for (const auto& line : m_lines) {
        line->DisplayToEdits();
    }
}

} // namespace dudavavo
