#pragma once

// A chat image opened large: a window-modal sheet sized from the window it belongs to, with a
// "Done" bar, an optional caption and the image zoomable inside. Done, Escape, Ctrl+W and a
// plain click (one that neither dragged nor pinched) close it. While the image is missing
// the sheet shows the placeholder (with the photo symbol once loading failed) and replaces
// it when the image arrives.

#include "store/session/SessionStateTypes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace halvery {

class ChatImageCache;
class KitButton;
class SessionState;
class ZoomableImageView;

// The frame of every media sheet.
class MediaSheetFrame : public QDialog
{
    Q_OBJECT
public:
    static constexpr double kShare = 0.92;
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 240;

    explicit MediaSheetFrame(const QString &caption, QWidget *parent = nullptr);
    // 0.92 of the host's content size (rounded), at least 320 x 240.
    [[nodiscard]] static QSize sheetSize(const QSizeF &hostContentSize);

    void setContent(QWidget *content);
    [[nodiscard]] KitButton *doneButton() const { return m_done; }
    [[nodiscard]] QLabel *captionLabel() const { return m_caption; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVBoxLayout *m_body = nullptr;
    KitButton *m_done = nullptr;
    QLabel *m_caption = nullptr;
    QPointer<QWidget> m_content;
};

// The image at its fitted size: scaled to the available area, at most four times enlarged;
// 0 x 0 when a side is empty.
[[nodiscard]] QSizeF zoomableFittedSize(const QSizeF &image, const QSizeF &available);

class ChatImageSheet final : public MediaSheetFrame
{
    Q_OBJECT
public:
    ChatImageSheet(const ChatImage &image, ChatImageCache *cache, QWidget *parent = nullptr);

    [[nodiscard]] const ChatImage &image() const { return m_image; }
    [[nodiscard]] bool showsImage() const;
    [[nodiscard]] ZoomableImageView *imageView() const { return m_view; }

    // Opens a sheet for the image, window-modal over `parent`'s window (application-modal
    // without one); `onClose` runs when it closes. The sheet deletes itself.
    static ChatImageSheet *present(
        const ChatImage &image, ChatImageCache *cache, QWidget *parent, std::function<void()> onClose);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    ChatImage m_image;
    QPointer<ChatImageCache> m_cache;
    QWidget *m_stack = nullptr;
    ZoomableImageView *m_view = nullptr;
    QWidget *m_placeholder = nullptr;
};

// Shows a draft image of the composer in the chat image sheet ("chat-image-sheet").
ChatImageSheet *mediaViewer(
    const ChatImage &image, ChatImageCache *cache, QWidget *parent, std::function<void()> onClose);

// Presents the session's opened chat image: opens the sheet when the session state opens an
// image, closes it when the state clears it, and clears the state when the sheet closes.
class ChatImageSheetPresenter final : public QObject
{
    Q_OBJECT
public:
    ChatImageSheetPresenter(SessionState &state, ChatImageCache *cache, QWidget *host);
    ~ChatImageSheetPresenter() override;
    [[nodiscard]] ChatImageSheet *sheet() const { return m_sheet; }

private:
    void follow();

    QPointer<SessionState> m_state;
    QPointer<ChatImageCache> m_cache;
    QPointer<QWidget> m_host;
    QPointer<ChatImageSheet> m_sheet;
    std::optional<OpenedChatImage> m_shown;
};

} // namespace halvery
