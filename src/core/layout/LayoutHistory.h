#pragma once

#include <QObject>

#include <vector>

namespace dudavavo {

class TImgLine;

// The moves made on the preview since the layout was last saved, opened or
// restored, newest last, and whether the layout differs from its file.
class TLayoutHistory : public QObject {
    Q_OBJECT
public:
    struct TPrevPosition {
        TImgLine* Line;
        int OldX;
        double OldY;
    };

    using QObject::QObject;

    void Push(TImgLine* line, int oldX, double oldY);
    // Puts the newest recorded line back where it was; false when there is none.
    bool Undo();
    bool CanUndo() const { return !m_positions.empty(); }
    void Clear();
    const std::vector<TPrevPosition>& Positions() const { return m_positions; }

    bool Modified() const { return m_modified; }
    void SetModified(bool modified);

signals:
    void modifiedChanged(bool modified);
    void undoChanged(bool canUndo);

private:
    std::vector<TPrevPosition> m_positions;
    bool m_modified = false;
};

} // namespace dudavavo
