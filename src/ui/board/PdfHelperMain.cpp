// The PDF helper (halvery-pdf-helper): the app starts one per opened board
// PDF and asks it for the page count, the page sizes and one page per
// request (see PdfHelperProtocol.h) on its standard input and output.
// poppler cannot be stopped from outside, so it runs here, under limits set
// before any PDF byte is read: an address-space limit (--memory-mb) and,
// per request, a CPU-time limit (--cpu-seconds) past which the kernel ends
// the process. The app reads an ended helper as a PDF that could not be
// read, and kills its helpers when it quits. The helper ends with the app:
// the kernel kills it when the app's thread that started it ends (a thread
// that lives as long as the app), and it ends itself when the app closes its
// end of the socket.

#include "ui/board/BoardPdfDecoder.h"
#include "ui/board/PdfHelperProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace halvery;
namespace P = halvery::PdfHelperProtocol;

namespace {

bool readAll(void *into, size_t size)
{
    auto *at = static_cast<char *>(into);
    while (size > 0) {
        const ssize_t got = ::read(STDIN_FILENO, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= size_t(got);
    }
    return true;
}

bool writeAll(const void *from, size_t size)
{
    const auto *at = static_cast<const char *>(from);
    while (size > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, at, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        size -= size_t(put);
    }
    return true;
}

long argument(int argc, char **argv, const char *name, long fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::strtol(argv[i + 1], nullptr, 10);
    }
    return fallback;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The address space the process holds now. A sanitizer's runtime reserves
// terabytes of it for its shadow before main(), so in a sanitizer build the
// memory limit counts from there; otherwise it counts from nothing.
rlim_t heldAddressSpace()
{
    if (!kSanitized)
        return 0;
    unsigned long long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
}

// The CPU time this request may still use: the time used so far plus the
// budget. Past it the kernel sends SIGXCPU, which ends the process.
void limitRequest(long cpuSeconds)
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
    rlimit limit {};
    ::getrlimit(RLIMIT_CPU, &limit);
    limit.rlim_cur = used + rlim_t(cpuSeconds);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_CPU, &limit);
}

// Finds page `index` (poppler walks the page tree from the start up to it)
// in stretches of kWalkPages pages, each within a request's CPU time. Past a
// page that cannot be found there is no stretch to earn more time with.
void walkTo(const BoardMediaDocument &document, int index, int &reached, long cpuSeconds)
{
    while (index - reached > P::kWalkPages) {
        limitRequest(cpuSeconds);
        const int next = reached + P::kWalkPages;
        if (!document.pageSize(next).isValid())
            return;
        reached = next;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Ends with the app, whatever way the app ends (the signal comes when
    // the thread that started this process ends: the app starts helpers from
    // a thread that lives as long as it does). An app that ended before this
    // line is no longer the parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const long parent = argument(argc, argv, "--parent", 0);
    if (parent > 0 ? ::getppid() != pid_t(parent) : ::getppid() == 1)
        return 1;
    const long cpuSeconds = std::max(1L, argument(argc, argv, "--cpu-seconds", 5));
    const long memoryMB = std::max(64L, argument(argc, argv, "--memory-mb", 1024));
    const rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlim_t addressSpace = heldAddressSpace() + (rlim_t(memoryMB) << 20);
    const rlimit memory { addressSpace, addressSpace };
    ::setrlimit(RLIMIT_AS, &memory);
    ::signal(SIGPIPE, SIG_IGN);

    const BoardPdfDecoder decoder {};
    std::shared_ptr<const BoardMediaDocument> document;
    int reached = 0; // pages up to this one are found without a long walk
    QByteArray bytes;
    while (true) {
        P::Request request;
        if (!readAll(&request, sizeof request))
            return 0; // the app closed its end
        limitRequest(cpuSeconds);
        if (request.kind == P::open) {
            if (request.size > P::kMaxDocumentBytes)
                return 1;
            bytes.resize(qsizetype(request.size));
            if (!readAll(bytes.data(), size_t(bytes.size())))
                return 1;
            document = decoder.openPdf(bytes);
            reached = 0;
            const qint32 count = document ? std::min(document->pageCount(), P::kMaxPages) : -1;
            const qint32 sized = std::clamp(count, 0, P::kSizedPages);
            QList<double> sizes;
            for (qint32 i = 0; i < sized; ++i) {
                const QSizeF points = document->pageSize(i);
                sizes << points.width() << points.height();
            }
            if (!writeAll(&count, sizeof count) || !writeAll(&sized, sizeof sized)
                || !writeAll(sizes.constData(), size_t(sizes.size()) * sizeof(double)))
                return 1;
        } else if (request.kind == P::page) {
            QImage image;
            const QSize box(request.boxWidth, request.boxHeight);
            if (document && request.index >= 0 && request.index < document->pageCount() && box.width() > 0
                && box.height() > 0 && box.width() <= P::kMaxSide && box.height() <= P::kMaxSide) {
                walkTo(*document, request.index, reached, cpuSeconds);
                limitRequest(cpuSeconds);
                image = document->page(request.index, box);
                // The app takes nothing larger than its box: a pixel of
                // rounding goes.
                if (!image.isNull() && (image.width() > box.width() || image.height() > box.height()))
                    image = image.copy(
                        0, 0, std::min(image.width(), box.width()), std::min(image.height(), box.height()));
            }
            if (image.width() > P::kMaxSide || image.height() > P::kMaxSide
                || qint64(image.bytesPerLine()) * image.height() > P::kMaxPageBytes)
                image = QImage();
            P::PageHeader header;
            if (!image.isNull()) {
                header = { image.width(), image.height(), qint32(image.format()), qint32(image.bytesPerLine()) };
            }
            if (!writeAll(&header, sizeof header))
                return 1;
            if (!image.isNull() && !writeAll(image.constBits(), size_t(image.sizeInBytes())))
                return 1;
        } else {
            return 1;
        }
    }
}
