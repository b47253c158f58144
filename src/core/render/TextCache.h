#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

class QPaintDevice;
class QPainter;

namespace dudavavo {

// Text shaped once per document: the subject names, captions and mark words stand
// on every page of a PDF of a whole group, and shaping them again for each page was
// a third of the export. Entries hold what QPainter would measure and draw for the
// same font on the same device, so output does not change.
class TTextCache {
public:
    struct TShaped {
        int Width = 0;  // QFontMetrics::horizontalAdvance
        int Ascent = 0; // of the font's metrics
        int Descent = 0;
        qreal LineAscent = 0; // where the glyph runs' baseline lies below their origin
        QList<QGlyphRun> Runs;
    };

    // For a painter on device; the device must outlive the cache.
    explicit TTextCache(const QPaintDevice* device);

    const TShaped& Get(const QFont& font, const QString& text);
    // Draws text with its baseline's left end at (x, baseline), as QPainter::drawText does.
    void Draw(QPainter& canvas, int x, int baseline, const TShaped& shaped) const;

    qsizetype Size() const { return m_size; }

private:
    // Entries beyond this are not kept: a document of many distinct names shapes
    // those names once anyway, and memory stays small.
    static constexpr qsizetype MaxEntries = 20000;

    using TTable = QHash<QString, TShaped>; // by text

    const QPaintDevice* m_device;
    QHash<QString, TTable> m_fonts; // by QFont::key()
    qsizetype m_size = 0;
    // The font of the last call and its table: a page sets a font and draws several texts in it.
    QFont m_lastFont;
    TTable* m_lastTable = nullptr;
    TShaped m_spare; // an entry not kept
};

} // namespace dudavavo
