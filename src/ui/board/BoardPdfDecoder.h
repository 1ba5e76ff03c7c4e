#pragma once

// Opens board PDFs with poppler; pages are drawn on demand, one at a time
// per document. The app never runs it itself: it is built into the PDF
// helper (halvery-pdf-helper, PdfHelperMain.cpp), a child process the app
// starts per PDF (PdfHelperDecoder).

#include "store/board/BoardMediaCache.h"

namespace halvery {

class BoardPdfDecoder final : public BoardMediaDecoder
{
public:
    [[nodiscard]] std::shared_ptr<const BoardMediaDocument> openPdf(const QByteArray &bytes) const override;
};

} // namespace halvery
