/*
 * Lists the hooks of a session and rebuilds the list when the session's hooks or the store's
 * read-only flag change. The signals lead to scheduleRefresh(), which folds them into one
 * refresh() on a later turn of the event loop; refresh() resets the form and fills it through
 * makeRow() and makeDetails(). Clicks only call the store, and their effect returns as a state
 * change. Which row is open therefore lives in the session state, and the row widgets can be
 * thrown away at any rebuild.
 */
#include "ui/sheets/HooksSheet.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/MarkedTextLabel.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/kit/TitledSheet.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/sheets/SheetParts.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

QColor systemColor(SystemColor which)
{
    return AppPalette::system(which, AppLook::current().isDark());
}

// One hook's line: chevron, matcher, the hook's text (cut at the tail) and
// its caption at the trailing edge. The whole line is the button. The
// server's texts show their hidden characters as marks.
class HookRowButton : public QAbstractButton
{
public:
    // The texts are converted once and never updated, since a change in the listing brings a new
    // button. The accessible name is the whole text, even where the painted one is cut.
    HookRowButton(const HooksListingHook &hook, bool expanded, QWidget *parent)
        : QAbstractButton(parent)
        , m_matcher(MarkedText::name(hook.matcher).shown())
        , m_text(MarkedText::prose(hook.displayText).shown())
        , m_caption(MarkedText::name(hook.caption()).shown())
        , m_expanded(expanded)
        , m_dimmed(hook.disabled)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The width of 200 is only a starting wish: the Expanding policy lets the row fill the group.
    // The height is fixed at one caption line plus 8.
    QSize sizeHint() const override { return { 200, QFontMetrics(appFont(TextStyle::caption)).height() + 8 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppPalette::color(PaletteColor::pressedFill));
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        const QColor primary = systemColor(m_dimmed ? SystemColor::secondaryLabel : SystemColor::label);
        const QColor secondary = systemColor(SystemColor::secondaryLabel);
        DisclosureChevron::paint(p, QRectF(0, 0, DisclosureChevron::kFrameWidth, height()), m_expanded, true,
            systemColor(SystemColor::tertiaryLabel));
        const QFont font = appFont(TextStyle::caption);
        const QFontMetrics metrics(font);
        p.setFont(font);
        // x is the running left edge of what is still to be drawn. The caption reserves its room
        // first: in a row 400 wide with a caption of 60, textRight is 332, and the matcher and
        // text share the space from x up to there.
        double x = DisclosureChevron::kFrameWidth + 8;
        const double right = width();
        const int captionWidth = m_caption.isEmpty() ? 0 : metrics.horizontalAdvance(m_caption);
        const double textRight = right - (captionWidth > 0 ? captionWidth + 8 : 0);
        const QRectF line(0, 0, width(), height());
        if (!m_matcher.isEmpty()) {
            const QString matcher = metrics.elidedText(m_matcher, Qt::ElideRight, int(std::max(0.0, textRight - x)));
            p.setPen(primary);
            p.drawText(QRectF(x, 0, textRight - x, height()), Qt::AlignVCenter | Qt::AlignLeft, matcher);
            // The cut matcher is measured, not the full one, so the text follows directly after
            // what was really drawn, with a gap of 8.
            x += metrics.horizontalAdvance(matcher) + 8;
        }
        p.setPen(primary);
        // A long matcher can use up the room, and the added gap then puts x beyond textRight.
        // Clamping to zero keeps a negative width out of elidedText() and the rectangle.
        const QString text = metrics.elidedText(m_text, Qt::ElideRight, int(std::max(0.0, textRight - x)));
        p.drawText(QRectF(x, 0, std::max(0.0, textRight - x), height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        if (captionWidth > 0) {
            p.setPen(m_dimmed ? secondary : secondary);
            p.drawText(line, Qt::AlignVCenter | Qt::AlignRight, m_caption);
        }
    }

private:
    QString m_matcher;
    QString m_text;
    QString m_caption;
    bool m_expanded;
    bool m_dimmed;
};

// The monospaced command box of a "command" hook.
class CommandBox : public QWidget
{
public:
    CommandBox(const QString &command, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 6, 10, 6);
        // Every hidden character of the command shows; a copy is the command.
        auto *text = new MarkedTextLabel(this);
        text->setMarkedText(MarkedText::command(command));
        // Wrapping lets a long command make the box taller instead of forcing the sheet wider.
        text->setWordWrap(true);
        QPalette palette = text->palette();
        palette.setColor(
            QPalette::WindowText, AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark()));
        text->setPalette(palette);
        text->setObjectName(QStringLiteral("hooks.command"));
        text->setFont(appFont(TextStyle::caption, std::nullopt, FontDesign::monospaced));
        selectableByPointer(text);
        layout->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A parent paints before its children, so this fill lies behind the label.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppPalette::color(PaletteColor::codeFill));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

} // namespace

// For event "Stop" and position 2 this gives "Stop#2". The click handler in makeRow() and the
// comparison in refresh() must both build the ID here, or an opened row would not be recognised.
QString HooksSheet::rowID(const QString &event, qsizetype position)
{
    return event + u'#' + QString::number(position);
}

// The state is looked up with m_id because id has already been moved from. That relies on m_id
// being declared before m_state, as members are initialised in declaration order.
HooksSheet::HooksSheet(AppStore &store, QString id, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_id(std::move(id))
    , m_state(&store.state(m_id))
{
    setObjectName(QStringLiteral("hooks.sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The card sits in a wrapper that carries its margins, so hiding the wrapper removes the empty
    // space as well as the card.
    m_bannerInset = new QWidget(this);
    auto *inset = new QVBoxLayout(m_bannerInset);
    inset->setContentsMargins(16, 8, 16, 8);
    m_banner = new AlertCard(AlertCardKind::caution, QStringLiteral("exclamationmark.triangle.fill"), m_bannerInset);
    m_banner->setObjectName(QStringLiteral("hooks.banner"));
    m_banner->setFloating(false);
    inset->addWidget(m_banner);
    column->addWidget(m_bannerInset);
    m_form = new SheetForm(this);
    column->addWidget(m_form, 1);

    // Rebuilt on the next turn: a click's own button is among the rows.
    connect(m_state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::hooks)
            scheduleRefresh();
    });
    // The read-only flag matters while there is neither a listing nor a failure: it decides
    // between the unreachable notice and the progress indicator.
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            scheduleRefresh();
    });
    // The signals report later changes only, so the state as it is now has to be drawn here.
    refresh();
}

// The result has no parent yet; the layout in makeRow() that receives it takes it into the row.
QWidget *HooksSheet::makeDetails(const HooksListingHook &hook)
{
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("hooks.detail"));
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(24, 0, 0, 4);
    column->setSpacing(4);
    column->addWidget(SheetParts::caption(MarkedText::name(hook.contentLabel).shown(), true, details));
    if (hook.type == QLatin1String("command")) {
        column->addWidget(new CommandBox(hook.commandText, details));
    } else {
        auto *markdown = new MarkdownText(hook.commandText, MarkdownText::Look::chat, details);
        markdown->setObjectName(QStringLiteral("hooks.markdown"));
        markdown->setSelectable(true);
        markdown->setTone(MarkdownTextTone::standard);
        column->addWidget(markdown);
    }
    column->addWidget(SheetParts::caption(MarkedText::name(hook.type).shown(), true, details));
    // The timeout line is added only when the hook yields a text for it, so there is no empty
    // label otherwise.
    if (const auto timeout = hook.timeoutText()) {
        QLabel *label = SheetParts::caption(*timeout, true, details);
        label->setObjectName(QStringLiteral("hooks.timeout"));
        column->addWidget(label);
    }
    // The braced list holds copies of both optionals for the length of the loop. The condition
    // comes before the status message, and an unset one adds no line.
    for (const std::optional<QString> &extra : { hook.condition, hook.statusMessage }) {
        if (extra)
            column->addWidget(SheetParts::caption(MarkedText::prose(*extra).shown(), true, details));
    }
    return details;
}

// The position must be a valid index into event.hooks, because at() does not accept one out of
// range.
QWidget *HooksSheet::makeRow(const HooksListingEvent &event, qsizetype position, bool expanded)
{
    const HooksListingHook &hook = event.hooks.at(position);
    auto *row = new QWidget;
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *button = new HookRowButton(hook, expanded, row);
    button->setObjectName(QStringLiteral("hooks.row.") + event.name + u'.' + QString::number(position));
    // The row ID is captured by value. The event belongs to a listing that may be replaced before
    // the click, so a reference to it could dangle.
    connect(button, &QAbstractButton::clicked, this, [this, row = rowID(event.name, position)] {
        if (m_store)
            m_store->toggleHookRow(m_id, row);
    });
    column->addWidget(button);
    // Details are built for an expanded row only; a closed one consists of its button.
    if (expanded)
        column->addWidget(makeDetails(hook));
    return row;
}

void HooksSheet::scheduleRefresh()
{
    // Three changes in the same turn start one timer and cause one rebuild.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // With this sheet as the timer's context, Qt drops the call if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void HooksSheet::refresh()
{
    // Cleared before the early return: if it stayed set, scheduleRefresh() would ignore all later
    // changes.
    m_refreshPending = false;
    if (!m_state || !m_store)
        return;
    const HooksListingState &hooks = m_state->hooks();
    const std::optional<QString> banner = hooks.listing ? bannerText(*hooks.listing) : std::nullopt;
    m_bannerInset->setVisible(banner.has_value());
    if (banner) {
        const QString shown = MarkedText::prose(*banner).shown();
        m_banner->setText(shown);
        m_banner->setAnnouncement(shown);
    }

    QVBoxLayout *rows = m_form->reset();
    QWidget *column = m_form->column();
    // The order of the cases matters. An existing listing wins even when a failure is set, so a
    // failed reload shows its error above the rows already known. Only without a listing does a
    // failure take the whole form and offer a retry; after that comes read-only, and loading is
    // what remains.
    if (hooks.listing) {
        if (hooks.failure)
            rows->addWidget(new SheetErrorText(MarkedText::prose(*hooks.failure).shown(), column));
        if (hooks.listing->events.isEmpty()) {
            rows->addWidget(
                SheetParts::emptyContent(QStringLiteral("No Hooks"), QStringLiteral("arrow.triangle.branch"),
                    QStringLiteral("This session has no hooks configured."), column));
        }
        for (const HooksListingEvent &event : hooks.listing->events) {
            auto *section = new QWidget(column);
            section->setObjectName(QStringLiteral("hooks.event.") + event.name);
            auto *stack = new QVBoxLayout(section);
            stack->setContentsMargins(0, 4, 0, 4);
            stack->setSpacing(4);
            QLabel *name = SheetParts::caption(MarkedText::name(event.name).shown(), false, section);
            name->setFont(appFont(TextStyle::caption, FontWeight::bold));
            stack->addWidget(name);
            stack->addWidget(SheetParts::caption(MarkedText::prose(event.summary).shown(), true, section));
            auto *group = new SheetGroup(section);
            // The state holds a single expanded ID, so opening another row closes the first. With
            // "Stop#1" stored, only index 1 under "Stop" gets true.
            for (qsizetype i = 0; i < event.hooks.size(); ++i)
                group->rows()->addWidget(makeRow(event, i, hooks.expandedRow == rowID(event.name, i)));
            stack->addWidget(group);
            rows->addWidget(section);
        }
    } else if (hooks.failure) {
        rows->addWidget(SheetParts::retryRow(
            MarkedText::prose(*hooks.failure).shown(),
            [this] {
                if (m_store)
                    m_store->openHooks(m_id);
            },
            column));
    } else if (m_store->isReadOnly()) {
        rows->addWidget(SheetParts::unreachable(column));
    } else {
        rows->addWidget(SheetParts::progress(column));
    }
    // The stretch takes the spare height and keeps the rows at the top of the form.
    rows->addStretch(1);
}

} // namespace halvery
