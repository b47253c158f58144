/*
 * Memoises the measured metrics and shaped glyph runs of each text in each font for one paint
 * device. Get finds the font's table, shortcutting the lookup when the font is the same as on the
 * last call, and shapes a text only the first time it is asked for. Draw paints the stored runs at
 * a baseline.
 */
#include "core/render/TextCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace dudavavo {

TTextCache::TTextCache(const QPaintDevice* device)
    : m_device(device)
{
}

const TTextCache::TShaped& TTextCache::Get(const QFont& font, const QString& text)
{
    // The shortcut is reused only if the font is equal to the last one and has the same explicitly
    // set properties; otherwise the table is looked up by key(), and operator[] creates an empty
    // one the first time.
    if (!m_lastTable || !(font == m_lastFont) || font.resolveMask() != m_lastFont.resolveMask()) {
        m_lastFont = font;
        m_lastTable = &m_fonts[font.key()];
    }
    if (const auto found = m_lastTable->constFind(text); found != m_lastTable->cend()) {
        return *found;
    }
    TShaped shaped;
    // The font as the painter resolves it for its device (its dpi decides pixel sizes).
    const QFont resolved(font, m_device);
    const QFontMetrics metrics(resolved, m_device);
    shaped.Width = metrics.horizontalAdvance(text);
    shaped.Ascent = metrics.ascent();
    shaped.Descent = metrics.descent();
    QTextLayout layout(text, resolved, m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // Giving one more column than the text has characters keeps the whole text on a single
        // line.
        line.setNumColumns(int(text.size()) + 1); // one line, whatever its width
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid()) {
        shaped.LineAscent = line.ascent();
    }
    shaped.Runs = layout.glyphRuns();
    // Once the cap is reached new texts are not stored; the returned reference to m_spare holds
    // only until the next uncached call overwrites it.
    if (m_size >= MaxEntries) {
        m_spare = std::move(shaped);
        return m_spare;
    }
    ++m_size;
    return *m_lastTable->insert(text, std::move(shaped));
}

void TTextCache::Draw(QPainter& canvas, int x, int baseline, const TShaped& shaped) const
{
    const QPointF origin(x, baseline - shaped.LineAscent);
    for (const QGlyphRun& run : shaped.Runs) {
        canvas.drawGlyphRun(origin, run);
    }
}

} // namespace dudavavo
