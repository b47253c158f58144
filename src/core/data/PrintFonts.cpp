/*
 * Converts print fonts to and from QFont and builds the fixed set of seven fonts. TPrintFonts
 * keeps them in a nine-slot array indexed directly by menu tag, so slots 0 and 5 stay empty. Reset
 * fills the slots and the constructor calls it, so Font has a font for each real tag from the
 * start. The settings-section names and the menu captions are looked up by the same tags.
 */
#include "core/data/PrintFonts.h"

#include "core/base/TextUtils.h"

#include <QPainter>

#include <cmath>

namespace dudavavo {

QFont TDtkFont::ToQFont() const
{
    QFont f(Name);
    // A size of zero or below is raised to 1 point.
    f.setPointSize(std::max(1, Size));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

void TDtkFont::FromQFont(const QFont& font)
{
    Name = font.family();
    // When pointSize is not positive, the fractional size is rounded instead, so 10.5 points gives
    // 11.
    Size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    Bold = font.bold();
    Italic = font.italic();
    Underline = font.underline();
    // Color is not touched: a font read this way keeps the colour it had.
    StrikeOut = font.strikeOut();
}

void TPrintFonts::Reset()
{
    // Clearing all nine slots first frees the old fonts and leaves slots 0 and 5 null; each
    // subclass constructor then sets its own defaults, such as size 13 and italic for FIO.
    m_fonts = {};
    m_fonts[SeriaNumb] = std::make_unique<TFontSeriaNumb>();
    m_fonts[FIO] = std::make_unique<TFontFIO>();
    m_fonts[School] = std::make_unique<TFontSchool>();
    m_fonts[SubjMark] = std::make_unique<TFontSubjMark>();
    m_fonts[Profession] = std::make_unique<TFontProfession>();
    m_fonts[Qualification] = std::make_unique<TFontQualification>();
    m_fonts[Chiefs] = std::make_unique<TFontChiefs>();
}

TDtkFont* TPrintFonts::Font(int tag) const
{
    // Tags outside 0..8 fail the bounds check; tags 0 and 5 pass it but hold null, so all three
    // cases give nullptr.
    return tag >= 0 && tag < int(m_fonts.size()) ? m_fonts[size_t(tag)].get() : nullptr;
}

QString TPrintFonts::SectionName(int tag)
{
    switch (tag) {
    case SeriaNumb:
        return QStringLiteral("FontSeriaNumb");
    case FIO:
        return QStringLiteral("FontFIO");
    case School:
        return QStringLiteral("FontSchool");
    case SubjMark:
        return QStringLiteral("FontSubjMark");
    case Profession:
        return QStringLiteral("FontProfession");
    case Qualification:
        return QStringLiteral("FontQualification");
    case Chiefs:
        return QStringLiteral("FontChiefs");
    // Tags without a font get an empty name.
    default:
        return QString();
    }
}

QString TPrintFonts::MenuCaption(int tag)
{
    switch (tag) {
    case SeriaNumb:
        return QStringLiteral("Серія та номер документа...");
    case FIO:
        return QStringLiteral("Прізвище, ім'я та по батькові...");
    case School:
        return QStringLiteral("Назва навчального закладу...");
    case SubjMark:
        return QStringLiteral("Предмети та оцінки...");
    case Profession:
        return QStringLiteral("Професія...");
    case Qualification:
        return QStringLiteral("Присвоєна кваліфікація...");
    case Chiefs:
        return QStringLiteral("Прізвища начальників...");
    default:
        return QString();
    }
}

} // namespace dudavavo
