/*
 * Shows one opened board file in a sheet that follows the media cache, and keeps that sheet in
 * step with the session's opened media. The sheet asks the cache for its path, then reads the
 * content again on every cache revision and resize to choose between image, PDF and status text.
 * The presenter replaces or closes the sheet when the session's field changes, and clears the
 * field when the sheet finishes by itself.
 */
#include "ui/board/media/BoardMediaSheet.h"

#include "store/board/BoardMediaCache.h"
#include "store/session/SessionState.h"
#include "ui/board/media/BoardPdfView.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/ZoomableImageView.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

// The base class is initialised first, so the caption is read before media is moved into the
// member.
BoardMediaSheet::BoardMediaSheet(OpenedBoardMedia media, BoardMediaCache *cache, QWidget *parent)
    : MediaSheetFrame(media.caption, parent)
    , m_media(std::move(media))
    , m_cache(cache)
{
    setObjectName(QStringLiteral("board-media-sheet"));
    m_stack = new QWidget(this);
    auto *layout = new QVBoxLayout(m_stack);
    layout->setContentsMargins(0, 0, 0, 0);
    m_image = new ZoomableImageView(m_stack);
    m_image->setObjectName(QStringLiteral("media-sheet-image"));
    m_status = new QLabel(m_stack);
    m_status->setObjectName(QStringLiteral("media-sheet-status"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    layout->addWidget(m_image);
    layout->addWidget(m_status);
    setContent(m_stack);
    if (cache) {
        // Connected before the load, so a revision signalled during it is not missed. The widgets
        // must exist by now, because refresh uses them.
        connect(cache, &BoardMediaCache::revisionChanged, this, &BoardMediaSheet::refresh);
        cache->load(m_media.path);
    }
    refresh();
}

QString BoardMediaSheet::statusText() const
{
    // isHidden tells whether the label itself was hidden, so the text is reported even before the
    // sheet is on screen.
    return m_status->isHidden() ? QString() : m_status->text();
}

void BoardMediaSheet::resizeEvent(QResizeEvent *event)
{
    MediaSheetFrame::resizeEvent(event);
    // The fitted image size depends on the size of the stack.
    refresh();
}

void BoardMediaSheet::refresh()
{
    const BoardMediaContent content = m_cache ? m_cache->content(m_media.path) : BoardMediaContent {};
    const auto showStatus = [this](const QString &text) {
        m_image->hide();
        if (m_pdf)
            m_pdf->hide();
        m_status->setText(text);
        m_status->show();
    };
    if (const auto *image = content.as<BoardMediaContent::Image>()) {
        m_status->hide();
        if (m_pdf)
            m_pdf->hide();
        m_image->show();
        const QSizeF fitted = zoomableFittedSize(image->image.deviceIndependentSize(), m_stack->size());
        // Revisions can arrive that leave this image as it was; it is set again only when its
        // pixels or its fitted size differ.
        if (m_image->image().cacheKey() != image->image.cacheKey() || m_image->imageSize() != fitted)
            m_image->setImage(image->image, fitted);
    } else if (const auto *pdf = content.as<BoardMediaContent::Pdf>()) {
        m_status->hide();
        m_image->hide();
        // The view is built once and reused by later refreshes, with the document it was given
        // first.
        if (!m_pdf) {
            // Height over width, so a 600 x 800 page gives about 1.33. Without a usable first page
            // 0 is passed, which makes the PDF view take its own default.
            const double aspect = pdf->firstPage.isNull() || pdf->firstPage.width() == 0
                ? 0
                : double(pdf->firstPage.height()) / pdf->firstPage.width();
            m_pdf = new BoardPdfView(pdf->document, aspect, m_stack);
            m_stack->layout()->addWidget(m_pdf);
        }
        m_pdf->show();
    } else if (const auto *failed = content.as<BoardMediaContent::Failed>()) {
        showStatus(failed->message);
    } else {
        showStatus(QStringLiteral("Loading…"));
    }
}

BoardMediaSheetPresenter::BoardMediaSheetPresenter(SessionState &state, BoardMediaCache *cache, QWidget *host)
    : QObject(host)
    , m_state(&state)
    , m_cache(cache)
    , m_host(host)
{
    connect(&state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::openedBoardMedia)
            follow();
    });
    // Media may already be open when the presenter is created, and no change signal would come for
    // it.
    follow();
}

BoardMediaSheetPresenter::~BoardMediaSheetPresenter()
{
    if (m_sheet) {
        // Cut first, so that closing the sheet here does not clear the session's opened media.
        disconnect(m_sheet, &QDialog::finished, nullptr, nullptr);
        m_sheet->close();
    }
}

void BoardMediaSheetPresenter::follow()
{
    const std::optional<OpenedBoardMedia> opened = m_state ? m_state->openedBoardMedia() : std::nullopt;
    // The same media with its sheet gone does not return here, so it is opened again.
    if (opened == m_shown && (m_sheet || !opened))
        return;
    m_shown = opened;
    if (m_sheet) {
        // The pointer is cleared and the signal cut before closing. Otherwise the finished handler
        // would clear the newly opened media from the session.
        QPointer<BoardMediaSheet> old = m_sheet;
        m_sheet = nullptr;
        disconnect(old, &QDialog::finished, nullptr, nullptr);
        old->close();
    }
    if (!opened)
        return;
    auto *sheet = new BoardMediaSheet(*opened, m_cache, m_host ? m_host->window() : nullptr);
    // The sheet deletes itself on close, which is why it is held by a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] {
        m_sheet = nullptr;
        // Reset before the session is told, so a follow triggered by that change finds both values
        // empty and returns.
        m_shown.reset();
        if (m_state)
            m_state->setOpenedBoardMedia(std::nullopt);
    });
    m_sheet = sheet;
    SheetPresentation::open(sheet);
}

} // namespace halvery
