#include "core/base/HintText.h"

#include <QTextDocument>

namespace dudavavo {

QString HintToHtml(const QString& hint, const QFont& font, int maxWidth)
{
    if (hint.isEmpty()) {
        return hint;
    }
    QString body = hint;
    // Rich text folds empty paragraphs away; a break keeps "<p><p>" as the blank line it means.
    body.replace(QStringLiteral("<p>"), QStringLiteral("<br>"), Qt::CaseInsensitive);

    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    doc.setHtml(body);
    if (doc.idealWidth() <= maxWidth) {
        return QStringLiteral("<div style=\"white-space:pre\">%1</div>").arg(body);
    }
    return QStringLiteral(
               "<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>%2</td></tr></table>")
        .arg(maxWidth)
        .arg(body);
}

} // namespace dudavavo
