/*
 * Writes supplement pages to a PDF through a QPdfWriter, one page per listed pupil, drawn with the
 * same blank and compose routines the printer path uses. The document goes first to a temporary
 * file in the target's folder. It is renamed onto the target path only after every page is drawn
 * and the file is non-empty. A stop or failure before the rename therefore leaves any existing
 * file at the path as it was. Failures come back as false with a Ukrainian message in error.
 */
#include "PdfExport.h"

#include "core/AppInfo.h"
#include "layout/BlankLayout.h"
#include "render/BlankImitation.h"
#include "render/DrawState.h"
#include "render/DtkFont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

namespace dudavavo {

// Returns true only when the finished file is in place at path. An empty pupils list still yields
// one page, drawn with no pupil. If progress is set, it gets the number of the page just finished
// and the page count after each page, and a false return stops the export with the stop message in
// error.
bool ExportPdf(const QString& path, const TPdfJob& job, const std::vector<int>& pupils, QString& error,
               const std::function<bool(int, int)>& progress)
{
    const QFileInfo target(path);
    if (target.isDir()) {
        error = QStringLiteral("«%1» — це папка").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Written beside the target and renamed when complete.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.dudavavo-XXXXXX.pdf"));
    if (!temp.open()) {
        error = QStringLiteral("не вдалося записати у папку «%1»: %2")
                    .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString());
        return false;
    }
    // Closed so the writer can use it by name. The object still deletes the file on scope exit
    // until autoremove is turned off at the end.
    temp.close();

    bool stopped = false;
    {
        // Writer and painter live in this block, so both are finished with the file before its
        // size is checked and it is renamed.
        QPdfWriter writer(temp.fileName());
        writer.setTitle(ProductName);
        writer.setCreator(ProductName);
        writer.setResolution(job.Resolution);
        // Short side the page height, long side the page width, turned landscape; no margins.
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(job.Layout.PageHeight(), job.Layout.PageWidth()), QPageSize::Millimeter),
            QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        TDrawState ds;
        ds.PrintMode = true;
        // Read back from the writer rather than copied from job.Resolution, so the drawing scale
        // is the resolution the writer reports.
        ds.PrinterDpiX = ds.PrinterDpiY = writer.resolution();
        ds.Layout = &job.Layout;

        QPainter p;
        if (!p.begin(&writer)) {
            error = QStringLiteral("не вдалося почати документ PDF");
            return false;
        }
        // For pupils {4, 7}, total is 2 and page 0 draws job.Pupils[4]. For an empty list, total
        // is 1 and pupil stays null.
        const int total = pupils.empty() ? 1 : int(pupils.size());
        for (int page = 0; page < total && !stopped; ++page) {
            if (page > 0) {
                writer.newPage();
            }
            if (job.WithBlank) {
                DrawBlankLines(p, job.Layout, ds);
                DrawBlankImitation(p, job.Layout, ds);
            }
            p.setBrush(Qt::NoBrush); // the data must not hide the blank's own print
            const TPupil* pupil = pupils.empty() ? nullptr : &job.Pupils.at(size_t(pupils[size_t(page)]));
            const TComposeInput in{job.Layout,
                                   ds,
                                   job.Fonts,
                                   job.Shared,
                                   pupil,
                                   !job.Pupils.empty(),
                                   job.Subjects,
                                   job.MarkWords,
                                   job.MonthNames,
                                   job.Switches,
                                   job.AllowDopBottomRow,
                                   job.AllowDopTopRow};
            ComposeSupplement(p, in);
            if (progress && !progress(page + 1, total)) {
                stopped = true;
            }
        }
        p.end();
    }
    if (stopped) {
        error = QStringLiteral("зупинено");
        return false;
    }
    QFile written(temp.fileName());
    if (written.size() == 0) {
        error = QStringLiteral("не вдалося записати файл PDF");
        return false;
    }
    // QFile::rename fails when the destination exists, so any old file is removed first.
    QFile::remove(path);
    if (!written.rename(path)) {
        error = QStringLiteral("не вдалося записати «%1»: %2")
                    .arg(QDir::toNativeSeparators(path), written.errorString());
        return false;
    }
    // Turned off only after a successful rename, so on every earlier return the temporary file is
    // deleted when temp goes out of scope.
    temp.setAutoRemove(false);
    return true;
}

} // namespace dudavavo
