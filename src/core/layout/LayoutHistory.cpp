/*
 * Records line positions from before preview moves, and Undo restores the newest one through the
 * line setters. Push always emits undoChanged(true); Undo and Clear emit false only when the
 * record becomes empty.
 */
#include "core/layout/LayoutHistory.h"

#include "core/layout/ImgLine.h"

namespace dudavavo {

void TLayoutHistory::Push(TImgLine* line, int oldX, double oldY)
{
    m_positions.push_back({line, oldX, oldY});
    emit undoChanged(true);
}

bool TLayoutHistory::Undo()
{
    if (m_positions.empty()) {
        return false;
    }
    // Copied rather than referenced, because pop_back below destroys the element that back()
    // refers to.
    const TPrevPosition last = m_positions.back();
    last.Line->SetX(last.OldX);
    last.Line->SetY(last.OldY);
    m_positions.pop_back();
    if (m_positions.empty()) {
        emit undoChanged(false);
    }
    return true;
}

void TLayoutHistory::Clear()
{
    const bool had = !m_positions.empty();
    m_positions.clear();
    if (had) {
        emit undoChanged(false);
    }
}

void TLayoutHistory::SetModified(bool modified)
{
    m_modified = modified;
    // Always told: the status text follows even a repeated state.
    emit modifiedChanged(modified);
}

} // namespace dudavavo
