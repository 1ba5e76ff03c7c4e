/*
 * Shows a chat image in a modal sheet and keeps that sheet in step with the session state. The
 * presenter's follow() compares the state's opened image with the one last shown, and opens,
 * replaces or closes the sheet. Done, the close keys and outside clicks all end in reject(), whose
 * finished signal lets the presenter clear the state. Inside the sheet, refresh() alone chooses
 * between image and placeholder; it runs at construction, on cache signals and on resize.
 */
#include "ui/chat/rows/ChatImageSheet.h"

#include "store/images/ChatImageCache.h"
#include "store/session/SessionState.h"
#include "ui/chat/rows/ChatImagesRow.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/SheetSizeMemory.h"
#include "ui/kit/TitledSheet.h"
#include "ui/kit/ZoomableImageView.h"
#include "ui/theme/AppLook.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace halvery {

namespace {

// The look of a missing image, filling its area.
class PlaceholderView final : public QWidget
{
public:
    explicit PlaceholderView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("chat-image-placeholder"));
    }
    bool hasFailed = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        ChatImagePlaceholder::paint(painter, QRectF(rect()), hasFailed, AppLook::current().isDark());
    }
};

} // namespace

MediaSheetFrame::MediaSheetFrame(const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("media-sheet"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Image") : caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 10, 10, 10);
    bar->addStretch(1);
    m_done = new KitButton(KitButton::Look::bordered, this);
    m_done->setText(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("media-sheet-done"));
    hoverHelp(m_done, ButtonHelp::imageDone);
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::reject);
    bar->addWidget(m_done);
    layout->addLayout(bar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(10, 0, 10, 10);
    m_body->setSpacing(8);
    if (!caption.isEmpty()) {
        m_caption = new QLabel(caption, this);
        m_caption->setObjectName(QStringLiteral("media-sheet-caption"));
        m_caption->setFont(appFont(TextStyle::headline));
        m_body->addWidget(m_caption);
    }
    layout->addLayout(m_body, 1);
    // Escape belongs to Done (QDialog rejects on it); Ctrl+W closes too.
    sheetCloseKeys(this, true, false, [this] { reject(); });
    // The host's content size, taken once: resizing the window later leaves the sheet as it is.
    setFixedSize(sheetSize(parent ? QSizeF(parent->window()->size()) : SheetHostWindow::contentSize()));
}

// A 1000 x 700 host gives 920 x 644. A 300 x 200 host would give 276 x 184, so the minimum applies
// and the sheet is larger than its host.
QSize MediaSheetFrame::sheetSize(const QSizeF &host)
{
    const int w = int(std::round(host.width() * kShare));
    const int h = int(std::round(host.height() * kShare));
    return { std::max(w, kMinWidth), std::max(h, kMinHeight) };
}

void MediaSheetFrame::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    // Adding the widget to the layout reparents it, so the frame owns it from here on. The old one
    // goes through deleteLater() and may still be finishing an event of its own.
    m_content = content;
    m_body->addWidget(content, 1);
}

void MediaSheetFrame::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QPointer<MediaSheetFrame> self(this);
    // Registered only while the sheet is shown; hideEvent() must undo it. The QPointer covers a
    // callback that runs after the sheet is gone.
    OutsideClickCloser::shared().add(this, true, true, [self] {
        if (self)
            self->reject();
    });
}

void MediaSheetFrame::hideEvent(QHideEvent *event)
{
    OutsideClickCloser::shared().remove(this);
    QDialog::hideEvent(event);
}

QSizeF zoomableFittedSize(const QSizeF &image, const QSizeF &available)
{
    const double w = image.width();
    const double h = image.height();
    const double W = available.width();
    const double H = available.height();
    // Written as a negated test so that a NaN side also ends here, before any division.
    if (!(w > 0 && h > 0 && W > 0 && H > 0))
        return { 0, 0 };
    // The smaller ratio keeps the whole image visible: 800 x 600 in 400 x 400 scales by 0.5 to 400
    // x 300. A 50 x 50 image in 1000 x 800 could grow 16 times, but stops at 4 and becomes 200 x
    // 200.
    const double s = std::min({ W / w, H / h, 4.0 });
    return { w * s, h * s };
}

ChatImageSheet::ChatImageSheet(const ChatImage &image, ChatImageCache *cache, QWidget *parent)
    : MediaSheetFrame(QString(), parent)
    , m_image(image)
    , m_cache(cache)
{
    m_stack = new QWidget(this);
    auto *stackLayout = new QVBoxLayout(m_stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new ZoomableImageView(m_stack);
    m_view->setObjectName(QStringLiteral("chat-image-zoom"));
    m_placeholder = new PlaceholderView(m_stack);
    stackLayout->addWidget(m_view);
    stackLayout->addWidget(m_placeholder);
    setContent(m_stack);
    if (cache) {
        // Connected before load(), so no signal it leads to is missed; the refresh() at the end
        // covers an image the cache already holds.
        connect(cache, &ChatImageCache::revisionChanged, this, &ChatImageSheet::refresh);
        connect(cache, &ChatImageCache::failedIDsChanged, this, &ChatImageSheet::refresh);
        cache->load(image.id);
    }
    refresh();
}

bool ChatImageSheet::showsImage() const
{
    // isHidden() reports the flag refresh() sets, so the answer also holds before the sheet itself
    // is visible, when isVisible() would be false.
    return !m_view->isHidden();
}

void ChatImageSheet::refresh()
{
    const QImage image = m_cache ? m_cache->image(m_image.id) : QImage();
    // Exactly one of the two is left unhidden.
    m_view->setHidden(image.isNull());
    m_placeholder->setHidden(!image.isNull());
    if (image.isNull()) {
        const bool failed = m_cache && m_cache->failedIDs().contains(m_image.id);
        static_cast<PlaceholderView *>(m_placeholder)->hasFailed = failed;
        // A failed image says so; one still loading is a bare rectangle.
        m_placeholder->setAccessibleName(failed ? QStringLiteral("Image not available") : QString());
        m_placeholder->update();
        return;
    }
    const QSizeF fitted = zoomableFittedSize(image.deviceIndependentSize(), m_stack->size());
    // The cache signals are not filtered by image, so this often runs with nothing new. The view
    // is touched only when the pixels (cacheKey()) or the fitted size differ.
    if (m_view->image().cacheKey() != image.cacheKey() || m_view->imageSize() != fitted)
        m_view->setImage(image, fitted);
}

void ChatImageSheet::resizeEvent(QResizeEvent *event)
{
    MediaSheetFrame::resizeEvent(event);
    refresh();
}

ChatImageSheet *ChatImageSheet::present(
    const ChatImage &image, ChatImageCache *cache, QWidget *parent, std::function<void()> onClose)
{
    // The parent is the window, not the widget passed in, so the sheet can outlive that widget.
    auto *sheet = new ChatImageSheet(image, cache, parent ? parent->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (onClose)
        connect(sheet, &QDialog::finished, sheet, [onClose] { onClose(); });
    SheetPresentation::open(sheet);
    return sheet;
}

ChatImageSheet *mediaViewer(
    const ChatImage &image, ChatImageCache *cache, QWidget *parent, std::function<void()> onClose)
{
    ChatImageSheet *sheet = ChatImageSheet::present(image, cache, parent, std::move(onClose));
    sheet->setObjectName(QStringLiteral("chat-image-sheet"));
    return sheet;
}

ChatImageSheetPresenter::ChatImageSheetPresenter(SessionState &state, ChatImageCache *cache, QWidget *host)
    : QObject(host)
    , m_state(&state)
    , m_cache(cache)
    , m_host(host)
{
    connect(&state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::openedChatImage)
            follow();
    });
    // Catches an image that was already open before the presenter existed.
    follow();
}

ChatImageSheetPresenter::~ChatImageSheetPresenter()
{
    // The sheet belongs to the window, so it has to be closed here. Disconnecting first keeps
    // `onClose` from running, and the state keeps its opened image.
    if (m_sheet) {
        disconnect(m_sheet, &QDialog::finished, nullptr, nullptr);
        m_sheet->close();
    }
}

void ChatImageSheetPresenter::follow()
{
    const std::optional<OpenedChatImage> opened = m_state ? m_state->openedChatImage() : std::nullopt;
    // The same image counts as done only while its sheet exists; if the sheet has gone, it is
    // presented again.
    if (opened == m_shown && (m_sheet || !opened))
        return;
    m_shown = opened;
    if (m_sheet) {
        QPointer<ChatImageSheet> old = m_sheet;
        m_sheet = nullptr;
        // Must come before close(). When image B replaces A, A's `onClose` would otherwise clear
        // the state and B would be lost.
        disconnect(old, &QDialog::finished, nullptr, nullptr);
        old->close();
    }
    if (!opened)
        return;
    QPointer<ChatImageSheetPresenter> self(this);
    m_sheet = ChatImageSheet::present(opened->image, m_cache, m_host, [self] {
        if (!self || !self->m_state)
            return;
        // Both members are emptied before the state is: its change signal can lead straight back
        // into follow(), which then finds nothing shown, nothing opened, and returns.
        self->m_sheet = nullptr;
        self->m_shown.reset();
        self->m_state->setOpenedChatImage(std::nullopt);
    });
}

} // namespace halvery
