#include "ui/composer/DraftImagesStrip.h"

#include "store/app/AppStore.h"
#include "store/composer/ComposerModel.h"
#include "store/images/ChatImageCache.h"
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
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

namespace halvery {

namespace {

constexpr int kSize = DraftImagesStrip::kThumbnail;

// The image cropped to fill a square of `side` pixels.
QImage squareCrop(const QImage &image, int side)
{
    const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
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
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(path);
        const QPixmap picture = m_picture();
        if (picture.isNull()) {
            QColor fill = AppPalette::system(SystemColor::label, AppLook::current().isDark());
            fill.setAlphaF(0.08);
            painter.fillPath(path, fill);
        } else {
            painter.drawPixmap(rect(), picture);
        }
        if (hasFocus()) {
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
            rebuild();
    });
    connect(&store.imageCache(), &ChatImageCache::revisionChanged, this, [this] {
        if (!m_state)
            return;
        for (const DraftImage &image : m_state->draftImages())
            requestThumbnail(image.id);
    });
    rebuild();
}

void DraftImagesStrip::setRemoveDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    rebuild();
}

QSize DraftImagesStrip::sizeHint() const
{
    return QSize(200, kSize + 8);
}

QSize DraftImagesStrip::minimumSizeHint() const
{
    return QSize(0, kSize + 8);
}

void DraftImagesStrip::rebuild()
{
    if (!m_state || !m_store)
        return;
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<DraftImage> &images = m_state->draftImages();
    QSet<QString> ids;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QString imageID = images.at(i).id;
        ids.insert(imageID);
        const QString number = QString::number(i + 1);
        auto *thumb = new Thumbnail(m_row, [this, imageID] { return m_thumbnails.value(imageID); });
        thumb->setObjectName(QStringLiteral("composer.draft-image"));
        thumb->setAccessibleName(QStringLiteral("Image ") + number);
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
        remove->setAccessibleName(QStringLiteral("Image ") + number + QStringLiteral(", remove"));
        remove->setEnabled(!m_disabled);
        hoverHelp(remove, ButtonHelp::removeImage);
        connect(remove, &QAbstractButton::clicked, this, [this, imageID] {
            if (m_store)
                ComposerModel(*m_store, m_id).removeImage(imageID);
        });
        m_layout->addWidget(thumb);
        // Draft-only: the cache never asks the server for it.
        m_store->imageCache().seedDraft(images.at(i));
        requestThumbnail(imageID);
    }
    // Thumbnails of removed images go.
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();)
        it = ids.contains(it.key()) ? std::next(it) : m_thumbnails.erase(it);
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
        promise->start();
        promise->addResult(squareCrop(decoded, int(std::ceil(kSize * dpr))));
        promise->finish();
    });
    future.then(this, [this, imageID, dpr](QImage scaled) {
        m_scaling.remove(imageID);
        QPixmap pixmap = QPixmap::fromImage(std::move(scaled));
        pixmap.setDevicePixelRatio(dpr);
        m_thumbnails.insert(imageID, pixmap);
        m_row->update();
        for (QWidget *child : m_row->findChildren<QWidget *>(QStringLiteral("composer.draft-image")))
            child->update();
    });
}

} // namespace halvery
