#pragma once

// A board media file opened large: the media sheet frame with the caption,
// an image zoomable at its fitted size, a PDF's pages, a spinner while it
// loads or the cache's failure text. The presenter opens one sheet for the
// session's opened media and clears it when the sheet closes.

#include "store/session/SessionStateTypes.h"
#include "ui/chat/rows/ChatImageSheet.h"

#include <QtCore/QPointer>

namespace halvery {

class BoardMediaCache;
class BoardPdfView;
class SessionState;
class ZoomableImageView;

class BoardMediaSheet final : public MediaSheetFrame
{
    Q_OBJECT
public:
    BoardMediaSheet(OpenedBoardMedia media, BoardMediaCache *cache, QWidget *parent = nullptr);

    [[nodiscard]] const OpenedBoardMedia &media() const { return m_media; }
    [[nodiscard]] ZoomableImageView *imageView() const { return m_image; }
    [[nodiscard]] BoardPdfView *pdfView() const { return m_pdf; }
    // The text shown in place of the media (loading or failed), empty otherwise.
    [[nodiscard]] QString statusText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    OpenedBoardMedia m_media;
    QPointer<BoardMediaCache> m_cache;
    QWidget *m_stack = nullptr;
    ZoomableImageView *m_image = nullptr;
    BoardPdfView *m_pdf = nullptr;
    class QLabel *m_status = nullptr;
};

class BoardMediaSheetPresenter final : public QObject
{
    Q_OBJECT
public:
    BoardMediaSheetPresenter(SessionState &state, BoardMediaCache *cache, QWidget *host);
    ~BoardMediaSheetPresenter() override;

    [[nodiscard]] BoardMediaSheet *sheet() const { return m_sheet; }

private:
    void follow();

    QPointer<SessionState> m_state;
    QPointer<BoardMediaCache> m_cache;
    QWidget *m_host;
    QPointer<BoardMediaSheet> m_sheet;
    std::optional<OpenedBoardMedia> m_shown;
};

} // namespace halvery
