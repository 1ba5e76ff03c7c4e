#pragma once

// The board PDF decoder the app installs: it loads the PDF module (poppler
// and its libraries, built as halvery_pdf.so) the first time a PDF is
// opened, so a start loads none of them. Without the module a PDF opens as
// unreadable and the module's failure is logged once.

#include "store/board/BoardMediaCache.h"

#include <QtCore/QStringList>

#include <memory>
#include <mutex>

namespace halvery {

class PdfModuleDecoder final : public BoardMediaDecoder
{
public:
    // Tries the paths in order.
    explicit PdfModuleDecoder(QStringList modulePaths);

    // Next to the executable (a build), then the installed module folder.
    [[nodiscard]] static QStringList defaultPaths();

    [[nodiscard]] std::shared_ptr<const BoardMediaDocument> openPdf(const QByteArray &bytes) const override;

private:
    void load() const;

    const QStringList m_paths;
    mutable std::once_flag m_loaded;
    mutable std::unique_ptr<BoardMediaDecoder> m_decoder;
};

} // namespace halvery
