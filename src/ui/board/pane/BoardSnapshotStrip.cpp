/*
 * Shows which earlier board is on screen and turns its two chips into board presses sent through
 * the store. A new snapshot, a new zone or a read-only change goes through refresh(), which sets
 * the text and chips and then calls place(); a resize or an alone change needs place() alone. The
 * strip does not show or hide itself: BoardTopRow hands it the snapshot and decides its
 * visibility.
 */
#include "ui/board/pane/BoardSnapshotStrip.h"

#include "store/app/AppStore.h"
#include "ui/board/pane/BoardElidedText.h"
#include "ui/board/pane/BoardRowColumn.h"
#include "ui/board/pane/BoardSnapshotText.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/SideChip.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "wire/messages/AppToServer.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace halvery {

BoardSnapshotStrip::BoardSnapshotStrip(AppStore &store, QString sessionID, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_id(std::move(sessionID))
{
    setObjectName(QStringLiteral("boardSnapshotStrip"));
    setAccessibleName(QStringLiteral("Board snapshot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_text = new BoardElidedText(Qt::ElideMiddle, TextStyle::caption, FontWeight::medium, this);
    m_text->setObjectName(QStringLiteral("boardSnapshotText"));
    m_apply = new SideChip(QStringLiteral("Apply"), true, this);
    m_apply->setObjectName(QStringLiteral("boardSnapshotApply"));
    m_back = new SideChip(QStringLiteral("Back to current"), false, this);
    m_back->setObjectName(QStringLiteral("boardSnapshotBack"));
    m_back->setHelp(ButtonHelpText::help(ButtonHelp::leaveSnapshot));
    connect(m_apply, &QAbstractButton::clicked, this, [this] { press(QStringLiteral("snapshot-apply")); });
    connect(m_back, &QAbstractButton::clicked, this, [this] { press(QStringLiteral("snapshot-current")); });
    connect(&m_store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            refresh();
    });
    // A new look can change the text size and with it the size hints, so both the parent's layout
    // and the strip's own row are worked out again.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        place();
        update();
    });
    // Comes last because refresh() touches the text and both chips.
    refresh();
}

void BoardSnapshotStrip::setSnapshot(const BoardSnapshotState &snapshot)
{
    m_snapshot = snapshot;
    refresh();
}

void BoardSnapshotStrip::setAlone(bool isAlone)
{
    // The size hint does not depend on this flag, so a change moves the row without asking the
    // parent for a new size.
    if (m_alone == isAlone)
        return;
    m_alone = isAlone;
    place();
}

void BoardSnapshotStrip::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    refresh();
}

QString BoardSnapshotStrip::description() const
{
    return BoardSnapshotText::description(m_snapshot, m_zone);
}

void BoardSnapshotStrip::refresh()
{
    m_text->setText(description());
    const bool writable = !m_store.isReadOnly();
    // Apply needs a writable store and a snapshot that can be applied, while Back needs only the
    // writable store.
    m_apply->setEnabled(writable && m_snapshot.canApply);
    m_apply->setHelp(m_snapshot.canApply ? ButtonHelpText::help(ButtonHelp::applySnapshot)
                                         : QStringLiteral("The session is working"));
    m_back->setEnabled(writable);
    place();
}

void BoardSnapshotStrip::press(const QString &key)
{
    // Checked again at the click: the store may have turned read-only since.
    if (m_store.isReadOnly())
        return;
    // Only a request: text and chips stay as they are until the row passes on another board.
    m_store.send(AppToServer { AppToServer::BoardPress { m_id, key } });
}

QSize BoardSnapshotStrip::sizeHint() const
{
    const int content = std::max({ kGlyph, m_text->sizeHint().height(), m_apply->sizeHint().height() });
    // The text adds no width because it may shrink to nothing: 32 of padding, 14 of glyph and 24
    // of gaps make 70, plus the two chips.
    return QSize(2 * kPaddingX + kGlyph + 3 * kSpacing + m_apply->sizeHint().width() + m_back->sizeHint().width(),
        content + 2 * kPaddingY);
}

QSize BoardSnapshotStrip::minimumSizeHint() const
{
    return sizeHint();
}

void BoardSnapshotStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void BoardSnapshotStrip::place()
{
    // The column is worked out inside the padding and then shifted right by it. columnFrame() does
    // the same sum without rounding, so change both together.
    const QRectF column = BoardRowColumn::content(std::max(0, width() - 2 * kPaddingX), m_alone);
    const int left = kPaddingX + int(column.left());
    const int right = kPaddingX + int(column.right());
    const int mid = height() / 2;
    m_glyphRect = QRect(left, mid - kGlyph / 2, kGlyph, kGlyph);
    const QSize back = m_back->sizeHint();
    const QSize apply = m_apply->sizeHint();
    // The chips keep their size; the text gives up its width first.
    int x = std::max(right, left + kGlyph + kSpacing + apply.width() + kSpacing + back.width());
    // x is now the right end of the chips, pushed past the column when that is too narrow. With
    // left 16, right 150 and chips of 50 and 100 it starts at 16 + 14 + 8 + 50 + 8 + 100 = 196:
    // Back takes 96 to 196, Apply 38 to 88, and the text gets width 0.
    x -= back.width();
    m_back->setGeometry(x, mid - back.height() / 2, back.width(), back.height());
    x -= kSpacing + apply.width();
    m_apply->setGeometry(x, mid - apply.height() / 2, apply.width(), apply.height());
    // QRect::right() is the last pixel inside the rectangle, hence the + 1.
    const int textLeft = m_glyphRect.right() + 1 + kSpacing;
    const int textHeight = m_text->sizeHint().height();
    m_text->setGeometry(textLeft, mid - textHeight / 2, std::max(0, x - kSpacing - textLeft), textHeight);
    update();
    Q_EMIT placed();
}

QRectF BoardSnapshotStrip::columnFrame() const
{
    const QRectF column = BoardRowColumn::content(std::max(0, width() - 2 * kPaddingX), m_alone);
    return QRectF(kPaddingX + column.left(), 0, column.width(), height());
}

void BoardSnapshotStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so a switch between light and dark needs no stored colours, only an
    // update().
    const bool dark = AppLook::current().isDark();
    p.fillRect(rect(), AppPalette::color(PaletteColor::snapshotStripFill, dark));
    Symbols::paint(p, QRectF(m_glyphRect), QStringLiteral("clock.arrow.circlepath"),
        AppPalette::color(PaletteColor::amber, dark));
}

} // namespace halvery
