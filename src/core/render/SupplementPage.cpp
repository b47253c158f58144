/*
 * Prepares the painter for one mode and then hands the session's data to ComposeSupplement. On
 * paper the default face is set, the blank's lines and imitation are drawn first if asked for, and
 * the brush is cleared so DrawTextCell fills no boxes over the blank. On the preview a white brush
 * makes every text cell a white box.
 */
#include "core/render/SupplementPage.h"

#include "core/data/Session.h"
#include "core/render/BlankImitation.h"
#include "core/render/Composer.h"
#include "core/render/DrawState.h"

#include <QPainter>

namespace dudavavo {

void DrawSupplementPage(QPainter& canvas, const TSession& session, const TPupil* graduate,
                        const TDrawState& ds, const TPageOptions& options)
{
    if (ds.PrintMode) {
        canvas.setFont(QFont(QStringLiteral("Times New Roman")));
        // The blank is drawn before the data so the data prints over it.
        if (options.WithBlank) {
            DrawBlankLines(canvas, session.BlankLayout, ds);
            DrawBlankImitation(canvas, session.BlankLayout, ds);
        }
        canvas.setBrush(Qt::NoBrush);
    } else {
        canvas.setBrush(Qt::white);
    }
    const TComposeInput in{session.BlankLayout,
                           ds,
                           session.PrintFonts,
                           session.SharedData,
                           graduate,
                           !session.Pupils.empty(),
                           session.Subjects,
                           session.MarkWords,
                           session.MonthNames,
                           session.PrintSwitches,
                           session.AllowDopBottomRow,
                           session.AllowDopTopRow};
    ComposeSupplement(canvas, in);
}

} // namespace dudavavo
