/*
 * Builds and updates the header at the top of a run panel, with small private widgets that paint
 * the badge, title and state glyph in the current look. The constructor makes the widgets and
 * layout once; setConfig then pushes each new Config into them. Button clicks read their callback
 * from m_config at that moment, so a new Config needs no reconnecting. The status line is
 * evaluated on every Config and on a timer of the store's clock: each tick books the next,
 * hideEvent cancels the pending one and showEvent books again.
 */
#include "ui/subagents/RunPanelHeader.h"

#include "store/app/AppStore.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/status/WorkingPulseFrames.h"
#include "ui/subagents/AgentBadge.h"
#include "ui/subagents/SubagentStateGlyph.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/bash/BashCommandText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

namespace halvery {

namespace {

// The badge: a short label in a capsule filled with the disclosure border colour.
class HeaderBadge final : public QWidget
{
public:
    explicit HeaderBadge(QWidget *parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setText(const QString &text)
    {
        m_text = text;
        // The badge's width follows its text, and its fixed size policy makes the size hint
        // binding, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override { return AgentBadge::size(font(), m_text, 4, 2).toSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool dark = AppLook::current().isDark();
        AgentBadge::paint(painter, QRectF(rect()), m_text, font(),
            AppPalette::color(PaletteColor::disclosureBorder, dark), AppPalette::system(SystemColor::label, dark));
    }

private:
    QString m_text;
};

// The title: plain text on at most two lines, the second cut at its tail, or a
// prebuilt attributed text on one line cut at its tail.
class HeaderTitle final : public QWidget
{
public:
    static constexpr int kMaxLines = 2;

    explicit HeaderTitle(QWidget *parent)
        : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The layout asks heightForWidth, which counts the wrapped lines, so a title gets its
        // second line of height only at widths where it wraps.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The title may shrink far below its size hint, so a long one wraps or is cut instead of
        // forcing the panel wider.
        setMinimumWidth(20);
    }
    void set(const QString &text, const std::optional<AttributedText> &attributed)
    {
        m_text = text;
        m_attributed = attributed;
        updateGeometry();
        update();
    }
    [[nodiscard]] QString shown() const { return m_attributed ? m_attributed->text() : m_text; }
    bool hasHeightForWidth() const override { return true; }
    // With a line height of 17, a title that wraps gives 34 and an attributed one 17, whatever the
    // width.
    int heightForWidth(int width) const override { return int(std::ceil(lines(width).size() * lineHeight())); }
    QSize sizeHint() const override
    {
        // Rounding up and adding a pixel leaves room for fractional advances: 100.3 gives 102. The
        // height is only an estimate for a width of 240; the layout asks heightForWidth for the
        // real one.
        return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown()))) + 1, heightForWidth(240));
    }
    QSize minimumSizeHint() const override { return QSize(20, int(std::ceil(lineHeight()))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool dark = AppLook::current().isDark();
        if (m_attributed) {
            // The element is made anew at each paint, as the cut depends on the current width.
            ChatTextElement element(makeShared(elided(*m_attributed, width())), false);
            element.layOut(width());
            element.origin = QPointF(0, 0);
            element.paint(painter, dark ? MarkdownColors::dark() : MarkdownColors::light());
            return;
        }
        painter.setFont(font());
        painter.setPen(AppPalette::system(SystemColor::label, dark));
        const QFontMetricsF metrics(font());
        // drawText places the baseline, so the first line starts one ascent below the top.
        double y = metrics.ascent();
        for (const QString &line : lines(width())) {
            painter.drawText(QPointF(0, y), line);
            y += lineHeight();
        }
    }

private:
    [[nodiscard]] double lineHeight() const { return std::ceil(QFontMetricsF(font()).height()); }
    // Breaks the title line by line with QTextLayout. Once one line is out, the next takes all the
    // remaining text and elides it, so an overlong title ends in an ellipsis. Where "alpha beta"
    // just fits, "alpha beta gamma delta" gives "alpha beta" and a cut line such as "gamma d…".
    [[nodiscard]] QStringList lines(int width) const
    {
        if (m_attributed)
            return { m_attributed->text() };
        const QFontMetricsF metrics(font());
        QStringList out;
        QTextLayout layout(m_text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A width of 0 or less becomes 1, so line breaking and eliding get a positive width.
            line.setLineWidth(std::max(1, width));
            if (out.size() == kMaxLines - 1) {
                // simplified() turns line feeds and runs of spaces into single spaces, so the rest
                // is measured and drawn as one line.
                const QString rest = m_text.mid(line.textStart()).simplified();
                out << metrics.elidedText(rest, Qt::ElideRight, std::max(1, width));
                break;
            }
            out << m_text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        // At least one line comes back, which keeps heightForWidth from returning 0.
        if (out.isEmpty())
            out << QString();
        return out;
    }
    [[nodiscard]] AttributedText elided(const AttributedText &text, int width) const
    {
        return BashCommandText::elided(text, font(), width);
    }

    QString m_text;
    std::optional<AttributedText> m_attributed;
};

// The state glyph at the start of the status line: 14 points wide.
class HeaderGlyph final : public QWidget
{
public:
    HeaderGlyph(QWidget *parent, std::shared_ptr<WorkingPulseFrames> frames)
        : QWidget(parent)
        , m_frames(std::move(frames))
    {
        setFixedWidth(int(SubagentStateGlyph::kWidth));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    // The frames were handed a callback that captures this widget, so it is withdrawn here; the
    // shared pointer keeps them alive until then.
    ~HeaderGlyph() override { m_frames->remove(this); }
    void setState(SubagentState state)
    {
        m_state = state;
        m_frames->setPulsing(this, SubagentStateGlyph::pulses(state, false), [this] { update(); });
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SubagentStateGlyph::paint(painter, QRectF(rect()), m_state, false, AppLook::current().isDark(),
            m_frames->pulseMs(), WorkingPulseFrames::motionAllowed());
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Renews the registration with the frames when the glyph is shown, without waiting for a
        // new Config.
        setState(m_state);
    }

private:
    std::shared_ptr<WorkingPulseFrames> m_frames;
    SubagentState m_state = SubagentState::done;
};

QString escapeDisplay()
{
    return ShortcutCatalog::display(Qt::Key_Escape, 0);
}

} // namespace

// Makes every child before the first applyLook and setConfig, as both write to them. The clock is
// held by reference and must outlive the header; the store is held by a QPointer and checked for
// null before use.
RunPanelHeader::RunPanelHeader(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_clock(store.clock())
    , m_back(new KitButton(KitButton::Look::line, this))
    , m_badge(new HeaderBadge(this))
    , m_title(new HeaderTitle(this))
    , m_menu(new RunPanelMenuButton(this))
    , m_stop(new HeaderIconButton(QStringLiteral("stop.circle"), QString(), QStringLiteral("Stop"), this))
    , m_close(new HeaderIconButton(
          QStringLiteral("xmark"), ButtonHelpText::help(ButtonHelp::closePanel), QStringLiteral("Close"), this))
    , m_status(new QLabel(this))
    , m_position(new QLabel(this))
    , m_summary(new MarkdownText(this))
    , m_frames(WorkingPulseFrames::forClock(store.clock()))
{
    setObjectName(QStringLiteral("runPanel.header"));
    // Made in the body because m_frames is declared after m_glyph, and so is not set yet when the
    // initializers reach m_glyph.
    m_glyph = new HeaderGlyph(this, m_frames);
    m_back->setObjectName(QStringLiteral("runPanel.back"));
    m_back->setSymbol(QStringLiteral("chevron.left"), 11);
    m_back->setTextStyle(TextStyle::callout);
    m_back->setForeground([] { return AppLook::current().accent(); });
    m_back->setFocusPolicy(Qt::TabFocus);
    m_badge->setObjectName(QStringLiteral("runPanel.badge"));
    m_title->setObjectName(QStringLiteral("runPanel.title"));
    m_stop->setObjectName(QStringLiteral("runPanel.stop"));
    m_close->setObjectName(QStringLiteral("runPanel.close"));
    m_status->setObjectName(QStringLiteral("runPanel.status"));
    m_position->setObjectName(QStringLiteral("runPanel.position"));
    m_summary->setObjectName(QStringLiteral("runPanel.summary"));
    for (QWidget *button : { static_cast<QWidget *>(m_stop), static_cast<QWidget *>(m_close) })
        button->setFocusPolicy(Qt::TabFocus);
    // Not offered, the stop button keeps its width: hidden with its size kept.
    QSizePolicy kept = m_stop->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    m_stop->setSizePolicy(kept);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::NoTextInteraction);
    m_summary->setSelectable(false);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    top->addWidget(m_back, 0, Qt::AlignVCenter);
    top->addWidget(m_badge, 0, Qt::AlignVCenter);
    // The title alone stretches in this row, so it takes the spare width.
    top->addWidget(m_title, 1, Qt::AlignVCenter);
    top->addWidget(m_menu, 0, Qt::AlignVCenter);
    top->addWidget(m_stop, 0, Qt::AlignVCenter);
    top->addWidget(m_close, 0, Qt::AlignVCenter);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    status->addWidget(m_glyph);
    status->addWidget(m_status, 1);
    status->addWidget(m_position, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    const int pad = int(kPadding);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(4);
    column->addLayout(top);
    column->addLayout(status);
    column->addWidget(m_summary);

    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_config.onBack)
            m_config.onBack();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        // The read-only flag is asked again at the click; with the store gone it counts as not
        // set.
        if (m_config.onStop && !(m_store && m_store->isReadOnly()))
            m_config.onStop();
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_config.onClose)
            m_config.onClose();
    });
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly)
            applyReadOnly();
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &RunPanelHeader::applyLook);
    applyLook();
    // An empty Config hides the optional items and books the first tick, at the idle rate, before
    // the panel has set anything.
    setConfig({});
}

RunPanelHeader::~RunPanelHeader()
{
    // The tick's callback captures this header, so none may be pending once it is gone.
    m_tick.cancel();
}

// Replaces the whole Config: an item absent from the new one is hidden even if the last one had
// it. m_config is set first because applyReadOnly, applyLook, refreshStatus and scheduleTick read
// from it.
void RunPanelHeader::setConfig(Config config)
{
    // Read before the move overwrites it; the end of the method compares it to see whether the
    // tick rate changes.
    const bool wasLive = m_config.isLive;
    m_config = std::move(config);
    const Config &c = m_config;

    m_back->setVisible(bool(c.onBack));
    const QString place = c.backTitle.value_or(MarkedText()).shown();
    m_back->setText(place);
    m_back->setAccessibleName(QStringLiteral("Back to ") + place);
    hoverHelp(m_back, QStringLiteral("Back to %1 (%2)").arg(place, escapeDisplay()));

    static_cast<HeaderBadge *>(m_badge)->setText(c.badge.value_or(MarkedText()).shown());
    m_badge->setVisible(c.badge.has_value());
    static_cast<HeaderTitle *>(m_title)->set(c.title.shown(), c.attributedTitle);
    m_title->setAccessibleName(static_cast<HeaderTitle *>(m_title)->shown());

    m_menu->setMenu(c.menu);
    m_stop->setAccessibleName(c.stopLabel);
    m_stop->setToolTip(c.stopHelp);
    m_stop->setVisible(bool(c.onStop));
    applyReadOnly();
    m_close->setVisible(c.showsClose);

    static_cast<HeaderGlyph *>(m_glyph)->setState(c.glyphState);
    m_position->setText(c.position.value_or(QString()));
    m_position->setVisible(c.position.has_value());
    // Without a summary the last Markdown stays in the hidden widget, so visibility, not its text,
    // tells whether there is one.
    if (c.summary)
        m_summary->setMarkdown(*c.summary);
    m_summary->setVisible(c.summary.has_value());
    // The title's font and the summary's colour depend on the Config as well as on the look.
    applyLook();
    refreshStatus();
    // A pending tick of the right rate is left alone, so Configs set in quick succession do not
    // push it back. When a run goes live, the pending tick can be up to 60,000 ms away, so one of
    // 1,000 ms is booked at once.
    if (!m_tick.isActive() || wasLive != c.isLive)
        scheduleTick();
}

QString RunPanelHeader::shownTitle() const
{
    return static_cast<HeaderTitle *>(m_title)->shown();
}

qint64 RunPanelHeader::tickInterval() const
{
    // m_tickInterval keeps its last value after a cancel, so the handle decides; 0 means no tick
    // is pending.
    return m_tick.isActive() ? m_tickInterval : 0;
}

void RunPanelHeader::applyReadOnly()
{
    // Visibility is set apart, in setConfig: a read-only store leaves an offered stop button
    // visible but disabled.
    m_stop->setEnabled(bool(m_config.onStop) && !(m_store && m_store->isReadOnly()));
}

void RunPanelHeader::applyLook()
{
    const AppLook &look = AppLook::current();
    const bool dark = look.isDark();
    m_badge->setFont(look.font(TextStyle::caption, FontWeight::medium));
    m_title->setFont(look.font(TextStyle::callout, FontWeight::semibold,
        m_config.isMonospacedTitle ? std::optional(FontDesign::monospaced) : std::nullopt));
    QFont caption = look.font(TextStyle::caption);
    for (QLabel *label : { m_status, m_position }) {
        label->setFont(caption);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppPalette::system(SystemColor::secondaryLabel, dark));
        label->setPalette(palette);
    }
    m_summary->setBaseFont(look.font(TextStyle::callout));
    MarkdownColors colors = dark ? MarkdownColors::dark() : MarkdownColors::light();
    // The error tone changes the text colour in this local copy only.
    if (m_config.summaryTone == SummaryTone::error)
        colors.label = colors.errorText;
    m_summary->setColors(colors);
    update();
}

// The status function gets the clock's time as its argument, so the line follows the store's
// clock. Without a function the label is emptied.
void RunPanelHeader::refreshStatus()
{
    ++m_statusEvaluations;
    m_status->setText(m_config.statusLine ? m_config.statusLine(m_clock.nowMs()).shown() : QString());
}

void RunPanelHeader::scheduleTick()
{
    // Chosen anew for each tick, so the rate follows the Config held at that moment.
    m_tickInterval = m_config.isLive ? kLiveTickMs : kIdleTickMs;
    m_tick = m_clock.schedule(m_tickInterval, [this] {
        refreshStatus();
        scheduleTick();
    });
}

void RunPanelHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The text may date from before the header was hidden, so it is renewed at once instead of at
    // the next tick.
    refreshStatus();
    scheduleTick();
}

void RunPanelHeader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick.cancel();
}

} // namespace halvery
