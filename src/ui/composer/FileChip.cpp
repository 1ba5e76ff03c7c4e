/*
 * Shows one file as a rounded box holding a painted glyph, two labels and an optional button, all
 * placed by hand instead of by a layout. The constructor fixes name, size and state for the chip's
 * life, so a change of state needs a new chip. sizeHint asks for the room the full name wants, and
 * place, run at construction and after each resize, divides the width really given and shortens
 * the name to fit. While the state is uploading, a timer advances the step from which paintEvent
 * draws the spinner.
 */
#include "ui/composer/FileChip.h"

#include "store/composer/FileAttachment.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LookColor.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QLocale>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

namespace halvery {

namespace {
constexpr int kInset = 10;
constexpr int kChipGap = 8;
constexpr int kGlyph = 13;
constexpr int kRemove = 16;

QColor secondary()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}
} // namespace

FileChip::FileChip(MarkedText name, qint64 size, FileChipState state, bool isRemoveDisabled,
    std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_size(size)
    , m_state(state)
{
    setObjectName(QStringLiteral("composer.draft-file"));
    setAccessibleName(m_name.shown() + QStringLiteral(", ") + sizeText(m_size));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QFont caption = AppLook::current().font(TextStyle::caption);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("composer.draft-file.name"));
    m_nameLabel->setFont(caption);
    m_sizeLabel = new QLabel(sizeText(m_size), this);
    m_sizeLabel->setObjectName(QStringLiteral("composer.draft-file.size"));
    m_sizeLabel->setFont(caption);
    followLookColor(m_sizeLabel, QPalette::WindowText,
        [](bool dark) { return AppPalette::system(SystemColor::secondaryLabel, dark); });
    // Without a callback m_remove stays null, and sizeHint and place then leave out its 16 px and
    // the gap before it. The test also keeps an empty std::function, which would throw when
    // called, away from the click handler.
    if (onRemove) {
        m_remove = new KitButton(KitButton::Look::glyph, this);
        m_remove->setObjectName(QStringLiteral("composer.draft-file.remove"));
        m_remove->setSymbol(QStringLiteral("xmark.circle.fill"), 14);
        m_remove->setFrameSize(QSize(kRemove, kRemove));
        m_remove->setAccessibleName(m_name.shown() + QStringLiteral(", remove"));
        m_remove->setEnabled(!isRemoveDisabled);
        hoverHelp(m_remove, ButtonHelp::removeFile);
        connect(m_remove, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    }
    // Without this timer m_spinTimer stays 0, which is no valid timer id, so timerEvent passes
    // everything to the base class.
    if (m_state == FileChipState::uploading)
        m_spinTimer = startTimer(80);
    place();
}

QString FileChip::sizeText(qint64 size)
{
    return QLocale::system().formattedDataSize(size, 1, QLocale::DataSizeSIFormat);
}

QString FileChip::shownName() const
{
    return m_nameLabel->text();
}

QSize FileChip::sizeHint() const
{
    // Measured from the full name, not from the label, whose text may already be shortened;
    // otherwise a chip once narrowed would keep asking for the narrow width.
    const int nameWidth = m_nameLabel->fontMetrics().horizontalAdvance(m_name.shown());
    const int fixed = kInset * 2 + kGlyph + kChipGap + kChipGap + m_sizeLabel->sizeHint().width()
        + (m_remove ? kChipGap + kRemove : 0);
    const int text = std::max(m_nameLabel->sizeHint().height(), m_sizeLabel->sizeHint().height());
    const int height = std::max(kGlyph, text) + 2 * kInset;
    // A little slack: the name's advance is rounded.
    return QSize(std::min(kMaxWidth, fixed + nameWidth + 2), height);
}

void FileChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void FileChip::place()
{
    const int w = width() > 0 ? width() : sizeHint().width();
    const int h = height() > 0 ? height() : sizeHint().height();
    const int sizeWidth = m_sizeLabel->sizeHint().width();
    // The name gets what the fixed parts leave: at 220 px, with a 40-px size label and a remove
    // button, 107 px. The lower bound of 0 keeps a very narrow chip from giving the label a
    // negative width.
    const int nameRoom
        = std::max(0, w - 2 * kInset - kGlyph - 2 * kChipGap - sizeWidth - (m_remove ? kChipGap + kRemove : 0));
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(m_name.shown(), Qt::ElideMiddle, nameRoom));
    const int textHeight = std::max(m_nameLabel->sizeHint().height(), m_sizeLabel->sizeHint().height());
    int x = kInset + kGlyph + kChipGap;
    // The shortened text is measured again, so that the size label follows the visible name
    // directly and does not sit at the end of the room.
    const int nameWidth = std::min(nameRoom, m_nameLabel->fontMetrics().horizontalAdvance(m_nameLabel->text()));
    m_nameLabel->setGeometry(x, (h - textHeight) / 2, nameWidth, textHeight);
    x += nameWidth + kChipGap;
    m_sizeLabel->setGeometry(x, (h - textHeight) / 2, sizeWidth, textHeight);
    x += sizeWidth + kChipGap;
    if (m_remove)
        m_remove->setGeometry(x, (h - kRemove) / 2, kRemove, kRemove);
}

void FileChip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spinTimer)
        return QWidget::timerEvent(event);
    // Twelve steps of 80 ms make a turn of just under a second.
    m_spinStep = (m_spinStep + 1) % 12;
    // Only the glyph's column changes, so the labels and the rest of the box need no repaint.
    update(QRect(kInset, 0, kGlyph, height()));
}

void FileChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, AppPalette::color(PaletteColor::codeFill, AppLook::current().isDark()));
    const QRectF glyph(kInset, (height() - kGlyph) / 2.0, kGlyph, kGlyph);
    if (m_state == FileChipState::uploaded) {
        // The symbol is chosen from the name's source(), whereas the labels use shown().
        Symbols::paint(painter, glyph, FileAttachment::symbolName(m_name.source()), secondary());
        return;
    }
    // A small spinner: twelve spokes, the newest darkest.
    painter.translate(glyph.center());
    for (int i = 0; i < 12; ++i) {
        QColor spoke = secondary();
        // Opacity rises from 0.15 to 1 around the circle. At step 0 spoke 11 is the darkest; at
        // step 3 it is spoke 2 and spoke 3 the faintest, so the dark end moves clockwise. Adding
        // 12 keeps the remainder from going negative.
        spoke.setAlphaF(0.15 + 0.85 * (((i - m_spinStep + 12) % 12) / 11.0));
        painter.setPen(QPen(spoke, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -6));
        painter.rotate(30);
    }
}

} // namespace halvery
