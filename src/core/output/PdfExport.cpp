/*
 * Writes supplement pages to a PDF through an atomic file. The target is first checked against the
 * source sheet, and then a PDF writer on the file's device gets the layout's paper in landscape.
 * Each chosen pupil is drawn on its own page with a print-mode draw state. The file is committed
 * only if the painter ended cleanly and the progress callback did not stop the run. IsSameFile
 * guards the sheet by comparing canonical paths first and then file identity.
 */
#include "core/output/PdfExport.h"

#include "core/base/AppInfo.h"
#include "core/base/AtomicFile.h"
#include "core/data/Session.h"
#include "core/render/DrawState.h"
#include "core/render/SupplementPage.h"
#include "core/render/TextCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <filesystem>

namespace dudavavo {

namespace {

// Puts paths in the platform's separator style for the Ukrainian error messages.
QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool IsSameFile(const QString& a, const QString& b)
{
    // canonicalFilePath resolves symlinks and is empty for a missing path, so a PDF that does not
    // exist yet never matches.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (ca.isEmpty() || cb.isEmpty()) {
        return false; // one of them does not exist
    }
    if (ca == cb) {
        return true;
    }
    // Hard links: two names, one file.
    std::error_code ec;
    // Different canonical paths can still be one file. On a filesystem error, ec is set and the
    // result is false.
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(ca).toStdString()),
                                       std::filesystem::path(QFile::encodeName(cb).toStdString()), ec);
}

bool ExportPdf(const QString& path, const TSession& session, const TPdfOptions& options,
               const std::vector<int>& pupils, QString& error,
               const std::function<bool(int, int)>& progress)
{
    // This is checked before the file is opened, because writing here would replace the very sheet
    // the data is read from.
    if (!options.SourceFile.isEmpty() && IsSameFile(path, options.SourceFile)) {
        error = QStringLiteral("Не вдалося зберегти PDF у «%1»: це файл відомості, з якої взято дані, і його "
                               "не можна замінити. Виберіть для PDF інше ім'я файлу.")
                    .arg(Native(path));
        return false;
    }
    // Until Commit() the old file stays as it was; every write is checked there.
    TAtomicFile file(path);
    if (!file.Open(error)) {
        return false;
    }

    bool stopped = false;
    bool ended = false;
    {
        // The writer and painter live in this block, so both are gone before the file is
        // committed, or dropped on return.
        QPdfWriter writer(&file.Device());
        writer.setTitle(ProductName);
        writer.setCreator(ProductName);
        writer.setResolution(options.Resolution);
        // Short side the page height, long side the page width, turned landscape; no margins.
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(session.BlankLayout.PageHeight(), session.BlankLayout.PageWidth()), QPageSize::Millimeter),
            QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        TDrawState ds;
        ds.PrintMode = true;
        // Print mode takes the writer's real resolution as the device dpi, so the millimetre
        // positions map onto PDF units.
        ds.PrinterDpiX = ds.PrinterDpiY = writer.resolution();
        ds.Layout = &session.BlankLayout;
        ds.Correction = options.Correction;
        TTextCache texts(&writer);
        ds.Texts = &texts;

        QPainter p;
        if (!p.begin(&writer)) {
            error = QStringLiteral("Не вдалося почати документ PDF «%1». Спробуйте зберегти ще раз або в "
                                   "інше місце.")
                        .arg(Native(path));
            return false;
        }
        // With no pupils there is still one page, drawn with a null pupil so that only the shared
        // data appears.
        const int total = pupils.empty() ? 1 : int(pupils.size());
        for (int page = 0; page < total && !stopped; ++page) {
            if (page > 0) {
                writer.newPage();
            }
            // pupils holds indexes into session.Pupils, and at() throws on an index that is out of
            // range.
            const TPupil* pupil = pupils.empty() ? nullptr : &session.Pupils.at(size_t(pupils[size_t(page)]));
            DrawSupplementPage(p, session, pupil, ds, TPageOptions{options.WithBlank});
            // progress gets 1-based counts, such as (3, 10) after the third of ten pages. A false
            // return stops the loop after the page that was just drawn.
            if (progress && !progress(page + 1, total)) {
                stopped = true;
            }
        }
        // end() runs after a stop too, so the painter is closed before the writer is destroyed.
        ended = p.end();
    }
    // A stop is reported ahead of a failed end, so a cancelled export shows «зупинено» rather than
    // a write error.
    if (stopped) {
        error = QStringLiteral("зупинено");
        return false; // the file's destructor drops what was written
    }
    if (!ended) {
        error = file.WriteError();
        return false;
    }
    return file.Commit(error);
}

} // namespace dudavavo
