#pragma once

// The board PDF decoder the app installs. poppler cannot be stopped once it
// draws, and a hostile PDF can keep it drawing for hours or take gigabytes:
// each opened PDF gets a helper process of its own (halvery-pdf-helper,
// beside the app or in its installed helper folder) that draws one page
// per request under a CPU-time and a memory limit. A helper that passes a
// limit is ended by the kernel (or killed here after the wall-clock limit);
// that page, or the PDF when it was the opening, reads as unreadable, and
// the next page starts a new helper. A few helpers stay alive at a time: the
// least recently used idle one ends to make room, and its document opens
// again in a new helper at its next page. Helpers are started from the
// app's launcher thread, so they end with the app and not with the worker
// that asked for them. Quitting kills every helper first, so nothing waits
// for them. The app itself never loads poppler.

#include "store/board/BoardMediaCache.h"

#include <QtCore/QStringList>

#include <memory>

namespace halvery {

class PdfHelperDecoder final : public BoardMediaDecoder
{
public:
    struct Limits
    {
        int cpuSeconds = 5; // per request (the opening, or one page)
        int memoryMB = 1536; // the helper's address space
        int wallMs = 20'000; // per request, on a machine too busy for the CPU limit to come first
        int helpers = 4; // alive at once
    };

    // How helpers of this process ended, other than by the app (when their
    // document went, to make room, at quit) or by closing their end.
    struct Endings
    {
        int cpuLimit = 0; // the kernel, at the CPU-time limit
        int wallLimit = 0; // the app, when a request passed its wall-clock limit
        int otherwise = 0; // a failure of its own (at the memory limit, for one)
    };

    // Starts the first of `helperPaths` that is a program.
    explicit PdfHelperDecoder(QStringList helperPaths, Limits limits);
    explicit PdfHelperDecoder(QStringList helperPaths);
    ~PdfHelperDecoder() override;

    // Beside the executable (a build), then the installed helper folder.
    [[nodiscard]] static QStringList defaultPaths();
    // Kills every running helper (at quit: whoever waits on one gets its
    // answer, a failure, at once).
    static void killAll();
    // Helpers running now, in this process.
    [[nodiscard]] static int runningCount();
    [[nodiscard]] static Endings endings();

    // The wall-clock time the request for page `index` (0 for the opening)
    // may take: a page deep in the document has the time of one request for
    // each stretch of pages walked to it, up to kMaxPageWallLimits requests,
    // so the last page of a hostile document of a million pages holds a
    // worker for a minute, not half an hour.
    static constexpr qint64 kMaxPageWallLimits = 3;
    [[nodiscard]] static qint64 pageWallMs(int index, int wallMs);

    [[nodiscard]] std::shared_ptr<const BoardMediaDocument> openPdf(const QByteArray &bytes) const override;

    class Launcher;

private:
    std::shared_ptr<const Launcher> m_launcher;
};

} // namespace halvery
