/*
 * Shows the last sent message in two widgets: LastSentLabel is the caption row with its controls
 * and fold chevron, and LastSentPreviewView paints the message text. In the label everything runs
 * through refresh, called for a new preview, a keyboard change or the redraw timer. It reads the
 * store and session, fills the caption line, fits the key hints to the width and schedules the
 * next refresh. The preview view has no timer and repaints when its preview, fold state or text
 * position changes. It measures and paints with the same line-breaking function, so both agree on
 * the lines.
 */
#include "ui/composer/LastSentLabel.h"

#include "store/app/AppStore.h"
#include "store/keys/HardwareKeyboard.h"
#include "store/session/SessionFooterCaption.h"
#include "store/session/SessionState.h"
#include "ui/composer/ComposerMetrics.h"
#include "ui/composer/LastSentCaption.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LaidOutLine.h"
#include "ui/kit/LookColor.h"
#include "ui/kit/Symbols.h"
#include "ui/session/SessionCaptionLine.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>

namespace halvery {

namespace {

QColor lastSentSecondary()
{
    return AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
}

// The fold chevron: up while unfolded, down while folded.
class FoldChevron final : public QAbstractButton
{
public:
    explicit FoldChevron(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("composer.lastSent.chevron"));
        setFixedSize(18, 16);
        setCursor(Qt::PointingHandCursor);
        // Clicking the chevron leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }
    void setExpanded(bool expanded)
    {
        m_expanded = expanded;
        const QString tab = ShortcutCatalog::display(Qt::Key_Tab, 0);
        const QString help = expanded ? QStringLiteral("Fold the last sent message")
                                      : QStringLiteral("Show the whole last sent message");
        // The key is added in brackets only if the catalog has a text for it, so the tooltip never
        // ends in an empty pair.
        setToolTip(tab.isEmpty() ? help : help + QStringLiteral(" (") + tab + u')');
        setAccessibleName(expanded ? QStringLiteral("Fold") : QStringLiteral("Show whole"));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(rect().center());
        // The symbol points right; in Qt's downward y axis -90 degrees turns it up and 90 turns it
        // down.
        painter.rotate(m_expanded ? -90 : 90);
        Symbols::paint(painter, QRectF(-6, -6, 12, 12), QStringLiteral("chevron.right"), lastSentSecondary());
    }

private:
    bool m_expanded = false;
};

KeyHintText *hintText(QWidget *parent, const QString &name)
{
    auto *hint = new KeyHintText(QString(), parent);
    hint->setObjectName(name);
    return hint;
}

} // namespace

LastSentLabel::LastSentLabel(AppStore &store, SessionState &state, QString id, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_state(&state)
    , m_id(std::move(id))
    , m_line(new SessionCaptionLine(this))
    , m_interruptHint(hintText(this, QStringLiteral("composer.lastSent.interruptHint")))
    , m_chevron(new FoldChevron(this))
{
    setObjectName(QStringLiteral("composer.lastSent"));
    // The caption's preferred width is ignored, so a long text cannot force the row wider; with
    // its stretch of 1 the line takes what the hint and chevron leave.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_line->setPulseClock(store.clock());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_line, 1);
    row->addWidget(m_interruptHint);
    row->addWidget(m_chevron);

    connect(m_chevron, &QAbstractButton::clicked, this, &LastSentLabel::toggle);
    // The interrupt hint is for a hardware keyboard.
    connect(&HardwareKeyboard::shared(), &HardwareKeyboard::isConnectedChanged, this, &LastSentLabel::refresh);
}

LastSentLabel::~LastSentLabel()
{
    // Drops the pending redraw together with the label.
    m_redraw.cancel();
}

void LastSentLabel::setPreview(const LastSentPreview &preview, bool isExpanded, bool showsChevron)
{
    m_preview = preview;
    m_isExpanded = isExpanded;
    m_showsChevron = showsChevron;
    refresh();
}

// True only if the store permits it, the session's status is working and the preview is queued.
// Session info that has not arrived counts as no.
bool LastSentLabel::offersSendNow() const
{
    if (!m_store || !m_state)
        return false;
    const std::optional<SessionInfo> &info = m_state->info();
    return m_store->canSendQueuedNow(m_id) && info && info->status == SessionStatus::working && m_preview.isQueued();
}

QString LastSentLabel::interruptHint() const
{
    const QString escape = ShortcutCatalog::display(Qt::Key_Escape, 0);
    return escape + u' ' + escape + QStringLiteral(" stop");
}

QString LastSentLabel::backgroundTitle() const
{
    if (!m_state)
        return QString();
    // No call or one call gives the singular title; from two on it says "all".
    return m_state->foregroundCallIDs().size() < 2 ? QStringLiteral("Background") : QStringLiteral("Background all");
}

QString LastSentLabel::captionText() const
{
    return m_caption;
}

// Rebuilds the row from current state and sets up its own next call, so a running clock or age
// keeps moving without outside help. If the store or session is gone it returns before scheduling,
// which ends that chain.
void LastSentLabel::refresh()
{
    if (!m_store || !m_state)
        return;
    const bool working = SessionFooterCaption::isWorking(*m_state);
    // Read once and used for both the text and the delay, so the next redraw is counted from the
    // moment the text shows.
    const double now = m_store->clock().nowMs();
    const bool sendNow = offersSendNow();
    const ShortcutInfo &sendQueued = ShortcutCatalog::info(AppShortcut::sendQueuedNow);
    const QString sendNowKey = ShortcutCatalog::display(Qt::Key_Return, sendQueued.modifiers);
    const LastSentCaption::Parts parts = LastSentCaption::parts(m_preview, working, m_state->activity(), now,
        sendNow ? std::optional<QString>(QStringLiteral("Send now ") + sendNowKey) : std::nullopt);
    m_caption = parts.line();
    setAccessibleDescription(parts.spoken().value_or(QString()));

    // The button handlers below hold a guarded store pointer and a copy of the id, not this label,
    // so they do not depend on its lifetime.
    QPointer<AppStore> store = m_store;
    const QString id = m_id;
    std::optional<SendNowControl> sendNowControl;
    if (sendNow) {
        sendNowControl = SendNowControl { QStringLiteral("Send now"), [store, id] {
                                             // Asked again at the click, because the queue or the
                                             // read-only state may have changed since the last
                                             // refresh.
                                             if (store && store->canSendQueuedNow(id) && !store->isReadOnly())
                                                 store->send(AppToServer { AppToServer::SendQueuedNow { id } });
                                         } };
    }
    std::optional<BackgroundControl> backgroundControl;
    const BackgroundButtonState background = m_store->backgroundButtonState(m_id, std::nullopt);
    // Offered only beside a queued message; states other than hidden are passed on for the line to
    // show.
    if (m_preview.isQueued() && background != BackgroundButtonState::hidden) {
        backgroundControl = BackgroundControl { backgroundTitle(), background, [store, id] {
                                                   if (store)
                                                       store->backgroundTask(id, std::nullopt);
                                               } };
    }
    m_line->setContent(SessionFooterCaption::Parts { parts.activity, parts.tail, parts.sendNow }, parts.isWorking,
        parts.isQueued, QStringLiteral("composer.lastSent.caption"), backgroundControl, sendNowControl);

    // Only records whether the hint applies; whether it is visible is settled by fitHints, which
    // also knows the width.
    m_offersInterruptHint = working && !m_store->isReadOnly();
    m_interruptHint->setDisplay(interruptHint());
    m_chevron->setVisible(m_showsChevron);
    // Must follow setContent and setDisplay, since it measures the caption, the controls and the
    // hint they have just filled.
    fitHints();
    // The cast holds because the constructor makes m_chevron a FoldChevron.
    static_cast<FoldChevron *>(m_chevron)->setExpanded(m_isExpanded);
    scheduleRedraw(LastSentCaption::redrawDelayMs(m_preview, working, m_state->activity().workingSince(), now));
}

void LastSentLabel::scheduleRedraw(qint64 delayMs)
{
    // At most one redraw is pending: a refresh from elsewhere replaces the waiting one instead of
    // starting a second chain.
    m_redraw.cancel();
    if (!m_store)
        return;
    QPointer<LastSentLabel> self(this);
    // The callback checks a guarded pointer, so a call that comes after the label's end does
    // nothing.
    m_redraw = m_store->clock().schedule(delayMs, [self] {
        if (self)
            self->refresh();
    });
}

void LastSentLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHints();
}

// The line's controls keep their width; the key hints show only where the
// whole caption fits beside everything else, so they give way before any of
// its text does: the controls' own hints go first, then the interrupt hint.
void LastSentLabel::fitHints()
{
    const int spacing = layout()->spacing();
    const int chevron = m_showsChevron ? m_chevron->width() + spacing : 0;
    const int interrupt = m_offersInterruptHint ? m_interruptHint->sizeHint().width() + spacing : 0;
    // What remains for controls and hints once the full caption and the chevron have their place;
    // it is negative when the caption alone is too wide, and then no hint fits.
    const int room = width() - chevron - m_line->captionWidth();
    // Example: with a room of 128, controls of 90 with hints or 60 without, and 54 for the
    // interrupt hint, 144 is too much and the controls lose their hints. The second test then
    // finds 114, and the interrupt hint stays.
    const bool lineHints = m_line->controlsWidth(true) + interrupt <= room;
    m_line->setShowsKeyHints(lineHints);
    m_interruptHint->setVisible(m_offersInterruptHint && m_line->controlsWidth(lineHints) + interrupt <= room);
}

void LastSentLabel::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Sent on the press, not the release, and for whichever mouse button. A press on the chevron
    // goes to that button instead.
    Q_EMIT clicked();
}

// ---------------------------------------------------------------- preview

LastSentPreviewView::LastSentPreviewView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("composer.lastSent.preview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // In the draft's font, as the text size changes (the pane measures it again).
    followLookFont(this, TextStyle::body);
}

void LastSentPreviewView::setPreview(const std::optional<LastSentPreview> &preview, bool isExpanded)
{
    // An unchanged preview and fold state cost no repaint, so callers may set them freely.
    if (preview == m_preview && isExpanded == m_isExpanded)
        return;
    m_preview = preview;
    m_isExpanded = isExpanded;
    update();
}

void LastSentPreviewView::setTextTop(int top)
{
    if (top != m_textTop) {
        m_textTop = top;
        update();
    }
}

int LastSentPreviewView::lineLimit() const
{
    const ComposerMetrics &metrics = ComposerMetrics::desktop();
    return m_isExpanded ? metrics.lastSentExpandedLines : metrics.lastSentCollapsedLines;
}

double LastSentPreviewView::opacity() const
{
    if (!m_preview)
        return 1;
    // Sending is tested before queued, so a message that is both gets the fainter 0.4.
    if (m_preview->isSending)
        return 0.4;
    return m_preview->isQueued() ? 0.55 : 1.0;
}

namespace {

// Lays the text out line by line up to `limit` lines; the last shown line
// ends in "…" when text is left over.
struct PreviewLines
{
    QList<std::pair<QString, double>> lines; // text and baseline-free top
    double height = 0;
};

PreviewLines layoutPreview(const QString &text, const QFont &font, double width, int limit)
{
    PreviewLines out;
    const QFontMetricsF metrics(font);
    // Lines as far apart as the editor's, whose place the preview takes.
    const double lineHeight = laidOutLineHeight(font);
    // Negative or zero widths, as in a view narrower than its two insets, become 1 px so that line
    // breaking has a usable width.
    width = std::max(1.0, width);
    const QStringList paragraphs = text.split(u'\n');
    // The limit counts lines over the whole text, not per paragraph. An empty paragraph still
    // yields one line, so blank lines in the message keep their height and use up the limit.
    for (qsizetype p = 0; p < paragraphs.size() && out.lines.size() < limit; ++p) {
        QTextLayout layout(paragraphs.at(p), font);
        layout.beginLayout();
        while (out.lines.size() < limit) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Setting the width is what breaks the line, so it must come before textStart and
            // textLength are read and before the next line is created.
            line.setLineWidth(width);
            out.lines.append({ paragraphs.at(p).mid(line.textStart(), line.textLength()), 0 });
        }
        layout.endLayout();
    }
    const bool cut = out.lines.size() == limit;
    if (cut && !out.lines.isEmpty()) {
        QString &last = out.lines.last().first;
        last = metrics.elidedText(last + QStringLiteral(" …"), Qt::ElideRight, width);
    }
    out.height = double(out.lines.size()) * lineHeight;
    return out;
}

} // namespace

// Needs the same width and text top that painting will use, as paintEvent takes the latter from
// setTextTop. Three lines of 20 px with a text top of 10 give 60 + 10 + 8 = 78; without a preview
// the height is 0.
double LastSentPreviewView::heightForText(double width, int textTop) const
{
    if (!m_preview)
        return 0;
    const double inset = ComposerMetrics::desktop().textInset;
    return layoutPreview(m_preview->text.shown(), font(), width - 2 * inset, lineLimit()).height + textTop + 8;
}

void LastSentPreviewView::paintEvent(QPaintEvent *)
{
    if (!m_preview)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity());
    painter.setFont(font());
    painter.setPen(lastSentSecondary());
    const double inset = ComposerMetrics::desktop().textInset;
    // Broken afresh at each paint from the current width, font and fold state, so there is no
    // stored layout to go stale.
    const PreviewLines lines = layoutPreview(m_preview->text.shown(), font(), width() - 2 * inset, lineLimit());
    const QFontMetricsF metrics(font());
    const double lineHeight = laidOutLineHeight(font());
    double y = m_textTop;
    for (const auto &line : lines.lines) {
        painter.drawText(QPointF(inset, y + metrics.ascent()), line.first);
        y += lineHeight;
    }
}

} // namespace halvery
