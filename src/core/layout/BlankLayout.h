#pragma once

#include "core/layout/ImgLine.h"
#include "core/layout/LayoutField.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace dudavavo {

class IniFile;

// The 31 layout lines in creation order; the order of ImgLines and of the
// sections of a newly written layout file.
enum class TLineId {
    SeriaLine,
    NumberLine,
    Fio1Line,
    Fio2Line,
    BeginDayLine,
    BeginMonthLine,
    BeginYearLine,
    TopGenderLine,
    EndDayLine,
    Profession1Line,
    Profession3Line,
    LowerGenderLine,
    School1Line,
    School2Line,
    LeftFirstSubjLine,
    LeftFirstMarkLine,
    RightFirstSubjLine,
    RightFirstMarkLine,
    LeftLastLine,
    RightLastLine,
    ComissiaDayLine,
    ComissiaMonthLine,
    ComissiaYearLine,
    Qual1Line,
    Qual4Line,
    GolovaLine,
    DirectorLine,
    RegNumLine,
    DayLine,
    MonthLine,
    YearLine,
};

// Where every printed item lies on the blank, and the blank's paper size.
// Three faces are kept in step: the line objects (what drawing reads), the
// layout fields (text the user types; ApplySettings / DisplaySettings) and the
// layout file (LoadSettings / SaveSettings).
class TBlankLayout {
public:
    static constexpr int LineCount = 31;
    static constexpr int FieldCount = 47;
    static constexpr int DefaultPageWidth = 210;
    static constexpr int DefaultPageHeight = 148;
    static constexpr double DefaultLeftLastY = 137.0;
    static constexpr double DefaultRightLastY = 62.0;
    // The largest paper side in millimetres, and so the largest position.
    static constexpr int MaxCoordinate = 2000;

    // Creates the fields with their initial texts and the 31 lines (X = Y = L = 10,
    // then each line's table length); the real values come from LoadSettings or ApplySettings.
    TBlankLayout();
    TBlankLayout(const TBlankLayout&) = delete;
    TBlankLayout& operator=(const TBlankLayout&) = delete;

    const std::vector<std::unique_ptr<TImgLine>>& ImgLines() const { return m_lines; }
    TImgLine& Line(TLineId id) { return *m_lines[static_cast<size_t>(id)]; }
    const TImgLine& Line(TLineId id) const { return *m_lines[static_cast<size_t>(id)]; }
    TImgLine* LineByName(const QString& name) const;

    std::array<TLayoutField, FieldCount>& Fields() { return m_fields; }
    TLayoutField* Field(const QString& name);

    int PageWidth() const { return m_pageWidth; }
    int PageHeight() const { return m_pageHeight; }
    int CenterXmm() const { return m_centerXmm; }

    // Full path of the current layout file; empty for the default layout.
    QString BlankFileName;

    // Reads a layout file (an empty name gives every default) into the lines and
    // the page size, every position within reach of the page, then brings fields and lines
    // into step. A missing, unreadable, oversized, empty or foreign file leaves the
    // layout as it was and error says why.
    bool LoadSettings(const QString& fileName, QString* error = nullptr);
    // Takes the fields into the lines, then writes the whole layout, updating an
    // existing file in place. On failure the file is left exactly as it was and
    // error is a sentence for the user naming the file.
    bool SaveSettings(const QString& fileName, QString* error = nullptr);
    void ApplySettings();
    void DisplaySettings();

    // Puts every field back to its initial text.
    void ResetFields();

private:
    static bool ValidPageSize(int mm);
    static bool LooksLikeLayout(const IniFile& ini);
    // True when a value had to be moved onto the page.
    bool ClampToPage();

    std::array<TLayoutField, FieldCount> m_fields;
    std::vector<std::unique_ptr<TImgLine>> m_lines;
    TLayoutField* m_edPageWidth = nullptr;
    TLayoutField* m_edPageHeight = nullptr;
    int m_pageWidth = DefaultPageWidth;
    int m_pageHeight = DefaultPageHeight;
    int m_centerXmm = 0;
};

} // namespace dudavavo
