#pragma once

// Opens board PDFs with poppler for the board media cache (installed by the
// app at start); pages are drawn on demand, one at a time per document.

#include "store/board/BoardMediaCache.h"

namespace halvery {

class BoardPdfDecoder final : public BoardMediaDecoder
{
public:
    [[nodiscard]] std::shared_ptr<const BoardMediaDocument> openPdf(const QByteArray &bytes) const override;
};

} // namespace halvery
