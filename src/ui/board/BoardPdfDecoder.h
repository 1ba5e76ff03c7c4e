#pragma once

// Opens board PDFs with poppler for the board media cache; pages are drawn
// on demand, one at a time per document. The app builds it into the PDF
// module (halvery_pdf) and loads that on the first PDF (PdfModuleDecoder).

#include "store/board/BoardMediaCache.h"

namespace halvery {

class BoardPdfDecoder final : public BoardMediaDecoder
{
public:
    [[nodiscard]] std::shared_ptr<const BoardMediaDocument> openPdf(const QByteArray &bytes) const override;
};

} // namespace halvery
