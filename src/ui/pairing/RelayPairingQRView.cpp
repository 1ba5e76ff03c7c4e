/*
 * Draws whatever block the RelayPairingQRModel computes for the server entry and the current time:
 * nothing, the button for a new code, or the code with its details. User actions go to the model
 * or the clipboard, and the model's signals lead back to refresh(), which sets all the changing
 * widgets in one pass. A one-second timer calls refresh() as well, but only while a code is shown,
 * to keep the expiry line current.
 */
#include "ui/pairing/RelayPairingQRView.h"

#include "net/Clock.h"
#include "store/pairing/PairingModel.h"
#include "store/pairing/RelayPairingQRModel.h"
#include "ui/kit/RelayQRImage.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {
// Side length in logical points; at a device pixel ratio of 2 the image has 360 pixels a side.
constexpr int kImagePoints = 180;
}

RelayPairingQRView::RelayPairingQRView(
    RelayPairingQRModel &model, PairingModel *pairing, std::optional<ServerEntry> entry, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_pairing(pairing)
    , m_entry(std::move(entry))
    , m_clock(clock)
{
    setObjectName(QStringLiteral("relayQR"));
    // Only a default: the member is public and can be replaced, even by an empty function, which
    // the copy handler checks for.
    copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    m_title = formCaption(QString::fromLatin1(RelayPairingQRModel::kTitle), TextTone::primary, this);
    layout->addWidget(m_title);
    auto *row = new QHBoxLayout;
    m_newCode = new QPushButton(this);
    m_newCode->setObjectName(QStringLiteral("relayQR.newCode"));
    m_progress = formCaption(QStringLiteral("…"), TextTone::secondary, this, false);
    row->addWidget(m_newCode);
    row->addWidget(m_progress);
    row->addStretch();
    layout->addLayout(row);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("relayQR.image"));
    m_image->setFixedSize(kImagePoints, kImagePoints);
    m_image->setAccessibleName(QString::fromLatin1(RelayPairingQRModel::kImageLabel));
    layout->addWidget(m_image);
    m_scanHint = formCaption(QString::fromLatin1(RelayPairingQRModel::kScanHint), TextTone::primary, this);
    layout->addWidget(m_scanHint);
    m_expiry = formCaption(QString(), TextTone::secondary, this);
    m_expiry->setObjectName(QStringLiteral("relayQR.expiry"));
    layout->addWidget(m_expiry);
    m_copy = new QPushButton(QString::fromLatin1(RelayPairingQRModel::kCopyLink), this);
    m_copy->setObjectName(QStringLiteral("relayQR.copy"));
    layout->addWidget(m_copy, 0, Qt::AlignLeft);
    m_notConnected = formCaption(QString::fromLatin1(RelayPairingQRModel::kNotConnected), TextTone::caution, this);
    layout->addWidget(m_notConnected);
    m_error = formCaption(QString(), TextTone::red, this);
    m_error->setObjectName(QStringLiteral("relayQR.error"));
    layout->addWidget(m_error);

    connect(m_newCode, &QPushButton::clicked, this, [this] {
        if (m_pairing)
            m_model.showQRCode(*m_pairing);
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The offer is read at the moment of the click, since the model may have dropped or
        // replaced it after the last redraw.
        if (m_model.offer() && copyText)
            copyText(m_model.offer()->url.toString(QUrl::FullyEncoded));
    });
    for (auto signal : { &RelayPairingQRModel::statusChanged, &RelayPairingQRModel::offerChanged,
             &RelayPairingQRModel::errorChanged, &RelayPairingQRModel::isRequestingChanged })
        connect(&m_model, signal, this, &RelayPairingQRView::refresh);
    // Created before the refresh() below, which starts or stops it; it does not run yet.
    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &RelayPairingQRView::refresh);
    refresh();
}

void RelayPairingQRView::refresh()
{
    using Content = RelayPairingQRModel::Block::Content;
    // The block is computed once per pass, so the widgets agree on the same state and the same
    // moment.
    const RelayPairingQRModel::Block block = m_model.block(m_entry, m_clock.nowMs());
    setVisible(block.content != Content::hidden);
    const bool code = block.content == Content::code;
    m_newCode->setVisible(block.content == Content::newCode);
    m_newCode->setText(block.buttonTitle);
    m_newCode->setEnabled(block.buttonEnabled);
    m_progress->setVisible(block.content == Content::newCode && block.showsProgress);
    // These three belong to the code and appear or vanish together. The image is handled
    // separately below because drawing it can fail.
    for (QWidget *w :
        { static_cast<QWidget *>(m_scanHint), static_cast<QWidget *>(m_expiry), static_cast<QWidget *>(m_copy) })
        w->setVisible(code);
    m_notConnected->setVisible(code && block.showsNotConnected);
    m_error->setVisible(block.error.has_value());
    m_error->setText(block.error.value_or(QString()));
    if (code) {
        m_expiry->setText(block.expiryLine);
        // The timer comes through here every second, so the image is drawn only for a new link.
        // The offer is read unchecked: a block with code content has to carry one.
        if (block.offer->url != m_imageURL) {
            m_imageURL = block.offer->url;
            // Drawn without smoothing: every module stays a sharp square.
            const std::optional<QImage> image = RelayQRImage::make(m_imageURL);
            // Cleared first, so that if no image could be made, the previous link's code does not
            // stay on screen under the new expiry line.
            m_image->clear();
            if (image) {
                const qreal dpr = devicePixelRatioF();
                // Scaled to device pixels, 180 x 2 = 360 at a ratio of 2. Setting the same ratio
                // on the pixmap afterwards makes it take up 180 points again, where it would
                // otherwise be twice too large for the label.
                QPixmap pixmap = QPixmap::fromImage(image->scaled(
                    QSize(kImagePoints, kImagePoints) * dpr, Qt::IgnoreAspectRatio, Qt::FastTransformation));
                pixmap.setDevicePixelRatio(dpr);
                m_image->setPixmap(pixmap);
            }
        }
        // Without a picture the label is hidden, while the expiry line and the copy button stay
        // usable.
        m_image->setVisible(!m_image->pixmap().isNull());
        // start() on a running timer would begin its interval anew, so refreshes caused by model
        // signals could keep delaying the next tick.
        if (!m_tick->isActive())
            m_tick->start();
    } else {
        m_image->setVisible(false);
        // The tick that finds the code gone ends the ticking here; a later code starts it again.
        m_tick->stop();
        // Forgetting the link makes the next code be drawn afresh, even if it is the same one.
        m_imageURL.clear();
    }
}

} // namespace halvery
