#pragma once

#include "core/render/DrawState.h"

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QPainter;
class QScrollArea;
class QWheelEvent;
class QWidget;

namespace dudavavo {

class TActions;
class TGuideLines;
class TImgLine;
class TPreviewPanel;
class TSession;
class TShell;

// The preview: the supplement of the selected graduate over the grey blank,
// the guide lines on it, zoom by Ctrl+wheel and fitting to the window. It
// follows the session: a new selection, switches, fonts or layout redraw it.
class TPreviewController : public QObject {
    Q_OBJECT
public:
    // Each notch up enlarges both preview layers; past this they would take hundreds of megabytes.
    static constexpr float MaxZoom = 6.0f;

    TPreviewController(TSession& session, TActions& actions, TShell& shell, QWidget* parent);
    ~TPreviewController() override;

    // The scroll box the window puts in its centre column.
    QWidget* Widget() const;

    TDrawState DrawState;
    QScrollArea* PreviewScroll = nullptr;
    QWidget* PreviewHost = nullptr; // holds PanelPreview one pixel in from the scroll box's corner
    TPreviewPanel* PanelPreview = nullptr;
    QPointer<TGuideLines> GuideLines;

    void ApplyZoom();
    float FitZoom();
    // Both layers rebuilt at the page's size.
    void RedrawPreview();
    void RedrawBlank();
    // Clears the supplement layer and draws the selected graduate's supplement
    // (only the shared data when none is selected) onto it.
    void RedrawSupplement();
    void ZoomByWheel(int notches);
    // Fits and redraws once the window's own surface has settled (shown or resized).
    void ScheduleRefit();
    // Ctrl+wheel anywhere in the window; true when taken.
    bool MouseWheel(QWheelEvent* event);
    void KeyReleased(QKeyEvent* event);
    void ImgPreviewClick();
    void acBlankAppearanceExecute();

    // The live echo of a school line being typed: the old text erased, the new drawn.
    void EchoSchoolLine(const QString& previous, const QString& text, double yMm);
    // Both school rows erased and drawn again from the session's confirmed lines.
    void RestoreSchoolLines();

signals:
    // A guide line was moved from (oldX, oldY).
    void lineMoved(TImgLine* line, int oldX, double oldY);
    void contextMenuRequested(const QPoint& globalPos);

private:
    void SizePanelToPage();
    void OutlineOverflow(QPainter& p);
    void DrawSchoolLine(const QString& text, double yMm);
    void HidePartialPrintPanel();

    TSession& m_session;
    TActions& m_actions;
    TShell& m_shell;
    bool m_refitPending = false;
    int m_wheelRemainder = 0;
};

} // namespace dudavavo
