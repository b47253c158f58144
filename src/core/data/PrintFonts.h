#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <memory>

namespace dudavavo {

// A print font: the face, size and style one group of printed text uses. The
// defaults are those of a fresh blank; the user may change them.
class TDtkFont {
public:
    TDtkFont() = default;
    virtual ~TDtkFont() = default;

    QString Name = QStringLiteral("Times New Roman");
    int Size = 12; // points
    bool Bold = true;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = Qt::black;

    // The font at its point size (what the printer gets).
    QFont ToQFont() const;
    void FromQFont(const QFont& font);
    bool operator==(const TDtkFont& other) const = default;
};

class TFontSeriaNumb : public TDtkFont {
public:
    TFontSeriaNumb() { Size = 11; }
};
class TFontFIO : public TDtkFont {
public:
    TFontFIO() { Size = 13, Italic = true; }
};
class TFontSchool : public TDtkFont {
public:
    TFontSchool() = default;
};
class TFontSubjMark : public TDtkFont {
public:
    TFontSubjMark() { Italic = true; }
};
class TFontProfession : public TDtkFont {
public:
    TFontProfession() = default;
};
class TFontQualification : public TDtkFont {
public:
    TFontQualification() { Italic = true; }
};
class TFontChiefs : public TDtkFont {
public:
    TFontChiefs() { Italic = true; }
};

// The seven print fonts by their menu tags (1-4, 6-8; tag 5 has none), in the
// order they are created and stored.
class TPrintFonts {
public:
    enum Tag {
        SeriaNumb = 1,
        FIO = 2,
        School = 3,
        SubjMark = 4,
        Profession = 6,
        Qualification = 7,
        Chiefs = 8
    };
    static constexpr std::array<int, 7> Tags = {SeriaNumb,  FIO,           School, SubjMark,
                                                Profession, Qualification, Chiefs};
    // The fonts menu lists them in this order.
    static constexpr std::array<int, 7> MenuOrder = {SeriaNumb, FIO,           School, Profession,
                                                     SubjMark,  Qualification, Chiefs};

    TPrintFonts() { Reset(); }
    // Frees the seven fonts and creates them again with their defaults.
    void Reset();
    // Nullptr for a tag without a font.
    TDtkFont* Font(int tag) const;
    static QString SectionName(int tag);
    static QString MenuCaption(int tag);

private:
    std::array<std::unique_ptr<TDtkFont>, 9> m_fonts;
};

} // namespace dudavavo
