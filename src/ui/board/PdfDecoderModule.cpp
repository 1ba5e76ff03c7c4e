// The entry point of the PDF module (halvery_pdf): the app loads poppler
// only once a board first shows a PDF, through this function, instead of
// loading poppler and its fifteen libraries at every start.

#include "ui/board/BoardPdfDecoder.h"

#include <QtCore/QtGlobal>

extern "C" Q_DECL_EXPORT halvery::BoardMediaDecoder *halvery_make_pdf_decoder()
{
    return new halvery::BoardPdfDecoder;
}
