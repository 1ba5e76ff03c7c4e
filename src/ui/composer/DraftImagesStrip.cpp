#include "ui/composer/DraftImagesStrip.h"

#include "store/app/AppStore.h"
#include "store/composer/ComposerModel.h"
#include "store/images/ChatImageCache.h"
#include "store/images/ImageScaling.h"
#include "store/images/ImageWorkers.h"
#include "store/session/SessionState.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

constexpr int kSize = DraftImagesStrip::kThumbnail;
constexpr qreal kThumbCorner = 8;

// The thumbnail with its corners rounded into its alpha, on the worker: the
// paint then needs no antialiased clip, whose many spans Qt would split onto
// its global pool and have the GUI thread wait for.
QImage withRoundCorners(const QImage &square, qreal radius)
{
    QImage image = square.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const qreal dy = std::min(y + 0.5, height - y - 0.5);
        if (dy >= radius)
            continue;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const qreal dx = std::min(x + 0.5, width - x - 0.5);
            if (dx >= radius)
                continue;
            const qreal cover = std::clamp(radius - std::hypot(radius - dx, radius - dy) + 0.5, 0.0, 1.0);
            const QRgb pixel = line[x];
            line[x] = qRgba(qRound(qRed(pixel) * cover), qRound(qGreen(pixel) * cover), qRound(qBlue(pixel) * cover),
                qRound(qAlpha(pixel) * cover));
        }
    }
    return image;
}

// The rounded shape shown until the thumbnail is made, drawn once per look and
// then copied: filling the antialiased shape in each paint hands its spans to Qt's
// drawing pool, and the paint waits for that pool while the image workers that
// make the thumbnails keep the cores busy.
QPixmap placeholder(const QPainterPath &path, const QColor &fill, qreal dpr)
{
    // The colour's ARGB holds its alpha.
    const QString key
        = QStringLiteral("halvery.draft-image.placeholder:%1:%2").arg(fill.rgba64().toArgb32(), 0, 16).arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image(QSize(kSize, kSize) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, fill);
    }
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

class Thumbnail final : public QAbstractButton
{
public:
    Thumbnail(QWidget *parent, std::function<QPixmap()> picture)
        : QAbstractButton(parent)
        , m_picture(std::move(picture))
    {
        setFixedSize(kSize, kSize);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kThumbCorner, kThumbCorner);
        const QPixmap picture = m_picture();
        if (picture.isNull()) {
            QColor fill = AppPalette::system(SystemColor::label, AppLook::current().isDark());
            fill.setAlphaF(0.08);
            // At a fractional scale the widget may sit between device pixels: the
            // shape is filled in place there, as the copy would land elsewhere.
            const qreal dpr = devicePixelRatioF();
            if (dpr == std::round(dpr)) {
                painter.drawPixmap(rect(), placeholder(path, fill, dpr));
            } else {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.fillPath(path, fill);
            }
        } else {
            // Its corners are rounded in its pixels: drawn without a clip.
            painter.drawPixmap(rect(), picture);
        }
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(path);
            painter.setPen(QPen(AppLook::current().accent(), 2));
            painter.drawPath(path);
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    std::function<QPixmap()> m_picture;
};

} // namespace

DraftImagesStrip::DraftImagesStrip(AppStore &store, QString id, QWidget *parent)
    : QScrollArea(parent)
    , m_store(&store)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
{
    setObjectName(QStringLiteral("composer.images"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 8, 0, 0);
    m_layout->setSpacing(8);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(m_row);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::draftImages)
            syncItems();
    });
    connect(&store.imageCache(), &ChatImageCache::revisionChanged, this, [this] {
        if (!m_state)
            return;
        for (const DraftImage &image : m_state->draftImages())
            requestThumbnail(image.id);
    });
    syncItems();
}

void DraftImagesStrip::setRemoveDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    for (const Item &item : std::as_const(m_items))
        item.remove->setEnabled(!m_disabled);
}

QSize DraftImagesStrip::sizeHint() const
{
    return QSize(200, kSize + 8);
}

QSize DraftImagesStrip::minimumSizeHint() const
{
    return QSize(0, kSize + 8);
}

DraftImagesStrip::Item DraftImagesStrip::makeItem(const QString &imageID)
{
    auto *thumb = new Thumbnail(m_row, [this, imageID] { return m_thumbnails.value(imageID); });
    thumb->setObjectName(QStringLiteral("composer.draft-image"));
    hoverHelp(thumb, ButtonHelp::showImage);
    connect(thumb, &QAbstractButton::clicked, this, [this, imageID] {
        if (m_store)
            ComposerModel(*m_store, m_id).openDraftImage(imageID);
    });
    auto *remove = new KitButton(KitButton::Look::glyph, thumb);
    remove->setObjectName(QStringLiteral("composer.draft-image.remove"));
    remove->setSymbol(QStringLiteral("xmark.circle.fill"), 14);
    remove->setForeground([] { return AppPalette::color(PaletteColor::scrim, AppLook::current().isDark()); });
    remove->setFrameSize(QSize(16, 16));
    remove->setGeometry(kSize - 16 - 3, 3, 16, 16);
    remove->setEnabled(!m_disabled);
    hoverHelp(remove, ButtonHelp::removeImage);
    connect(remove, &QAbstractButton::clicked, this, [this, imageID] {
        if (m_store)
            ComposerModel(*m_store, m_id).removeImage(imageID);
    });
    return Item { imageID, thumb, remove };
}

void DraftImagesStrip::syncItems()
{
    if (!m_state || !m_store)
        return;
    const QList<DraftImage> &images = m_state->draftImages();
    QMultiHash<QString, Item> kept; // a draft may list an id twice
    for (const Item &item : std::as_const(m_items))
        kept.insert(item.imageID, item);
    QList<Item> items;
    items.reserve(images.size());
    bool changed = images.size() != m_items.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const DraftImage &image = images.at(i);
        const auto found = kept.find(image.id);
        if (found != kept.end()) {
            items.append(*found);
            kept.erase(found);
        } else {
            items.append(makeItem(image.id));
            // Draft-only: the cache never asks the server for it.
            m_store->imageCache().seedDraft(image);
            requestThumbnail(image.id);
        }
        changed = changed || i >= m_items.size() || m_items.at(i).thumb != items.last().thumb;
    }
    for (const Item &gone : std::as_const(kept))
        delete gone.thumb;
    m_items = std::move(items);
    // Thumbnails of removed images go.
    if (!kept.isEmpty()) {
        QSet<QString> ids;
        for (const DraftImage &image : images)
            ids.insert(image.id);
        m_thumbnails.removeIf([&ids](const auto &entry) { return !ids.contains(entry.key()); });
    }
    if (!changed)
        return;
    // Draft order in the layout, the children and the tab chain (each
    // thumbnail after the one before it); numbers follow it.
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        const QString name = QStringLiteral("Image ") + QString::number(i + 1);
        item.thumb->setAccessibleName(name);
        item.remove->setAccessibleName(name + QStringLiteral(", remove"));
        m_layout->addWidget(item.thumb);
        item.thumb->raise();
        if (i > 0)
            setTabOrder(m_items.at(i - 1).thumb, item.thumb);
    }
    m_row->adjustSize();
}

void DraftImagesStrip::requestThumbnail(const QString &imageID)
{
    if (!m_store || m_thumbnails.contains(imageID) || m_scaling.contains(imageID))
        return;
    // Never decodes here: an evicted image is decoded again on a worker, and
    // its revision brings it back to this.
    const QImage decoded = m_store->imageCache().decodedImage(imageID);
    if (decoded.isNull())
        return;
    m_scaling.insert(imageID);
    const qreal dpr = devicePixelRatioF();
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    imageWorkers().start([promise, decoded, dpr] {
        lowerThreadPriority();
        promise->start();
        promise->addResult(
            withRoundCorners(ImageScaling::squareThumbnail(decoded, int(std::ceil(kSize * dpr))), kThumbCorner * dpr));
        promise->finish();
    });
    future.then(this, [this, imageID, dpr](QImage scaled) {
        m_scaling.remove(imageID);
        QPixmap pixmap = QPixmap::fromImage(std::move(scaled));
        pixmap.setDevicePixelRatio(dpr);
        for (const Item &item : std::as_const(m_items)) {
            if (item.imageID != imageID)
                continue;
            m_thumbnails.insert(imageID, pixmap); // not for an image removed meanwhile
            item.thumb->update();
        }
    });
}

} // namespace halvery
