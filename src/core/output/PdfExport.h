#pragma once

#include "core/data/PrintCorrection.h"

#include <QString>

#include <functional>
#include <vector>

namespace dudavavo {

class TSession;

// How a PDF of supplements is made: one page per graduate (or one page with
// the shared data alone when there are none), each the layout's paper in
// landscape, items at their millimetres from the paper's corner.
struct TPdfOptions {
    bool WithBlank = false; // the grey imitation under the data, for a trial on plain paper
    int Resolution = 600;
    QString SourceFile{}; // the sheet the data comes from: never replaced by the PDF
    // None unless asked: for a PDF that another program prints on a printer known to misplace.
    TPrintCorrection Correction{};
};

// Whether two paths name one existing file (links followed, hard links included).
bool IsSameFile(const QString& a, const QString& b);

// Writes the pages of the given graduates (indexes into the session's Pupils; empty for the
// shared data alone). progress(done, total) runs after each page and may return
// false to stop. The file is written whole or not at all: on failure or stop
// an existing file stays as it was, nothing else is left behind, and error is
// a Ukrainian sentence naming the file.
bool ExportPdf(const QString& path, const TSession& session, const TPdfOptions& options,
               const std::vector<int>& pupils, QString& error,
               const std::function<bool(int done, int total)>& progress = {});

} // namespace dudavavo
