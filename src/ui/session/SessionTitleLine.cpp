/*
 * Measures the parts of a session's title, picks a layout for the current width and places the
 * labels by hand, without a Qt layout. Setting a session stores the marked texts and the badge
 * state, announces a new size hint and runs the placement; a resize or a change of look runs it
 * again. The natural widths are shared by the size hint and the placement, so both must count the
 * badge, dots and gaps alike. The stored texts stay whole, and only what the labels show is cut.
 */
#include "ui/session/SessionTitleLine.h"

#include "net/text/HiddenMarks.h"
#include "store/app/AppStore.h"
#include "store/app/SessionRowTitle.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/StatusLight.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/status/StatusBadgeView.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLabel>

#include <cmath>

namespace halvery {

namespace {

// Counted in the title's natural width and taken off again when the title is placed; the two must
// agree or the title would be cut too early.
constexpr double kBadgeGap = 6;

QLabel *textLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps Qt from guessing that a string holding tags is rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A part the user may select, whose copy is the exact text.
MarkedTextLabel *markedLabel(QWidget *parent, const QString &name)
{
    auto *label = new MarkedTextLabel(parent);
    label->setObjectName(name);
    selectableByPointer(label);
    return label;
}

// Measured in the label's own font, so the widths are right only after applyLook has set it.
double advance(const QLabel *label, const QString &text)
{
    return QFontMetricsF(label->font()).horizontalAdvance(text);
}

} // namespace

SessionTitleLine::SessionTitleLine(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_badge(new StatusBadgeView(this))
    , m_titleLabel(markedLabel(this, QStringLiteral("session.title")))
    , m_folderDot(textLabel(this, QStringLiteral("session.title.folderDot")))
    , m_folderLabel(markedLabel(this, QStringLiteral("session.title.folder")))
    , m_agentDot(textLabel(this, QStringLiteral("session.title.agentDot")))
    , m_agentLabel(markedLabel(this, QStringLiteral("session.title.agent")))
{
    applyLook();
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        applyLook();
        // New fonts change the natural widths, so the parent layout is told before the parts are
        // placed again at the current width.
        updateGeometry();
        relayout();
    });
    setObjectName(QStringLiteral("session.titleLine"));
    m_folderDot->setText(QStringLiteral("·"));
    m_agentDot->setText(QStringLiteral("·"));
    m_folderDot->setAccessibleName(QString());
    m_agentDot->setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SessionTitleLine::applyLook()
{
    const AppLook &look = AppLook::current();
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, look.isDark());
    for (QLabel *label :
        std::initializer_list<QLabel *> { m_titleLabel, m_folderDot, m_folderLabel, m_agentDot, m_agentLabel }) {
        label->setFont(look.font(TextStyle::headline));
        if (label == m_titleLabel || label == m_folderDot)
            continue; // the window's own text colour
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondary);
        label->setPalette(palette);
    }
}

QList<SessionTitleLine::Part> SessionTitleLine::titleParts(const SessionInfo &session)
{
    QList<Part> parts { Part::title, Part::folder };
    if (session.agent && !session.agent->isEmpty())
        parts.append(Part::agent);
    return parts;
}

// With title 200, folder 100 and agent 60, the folder layout needs 200 + 8 + 100 = 308 and the
// full one 308 + 8 + 60 = 376. A width of 400 gives 1, 350 gives 2 and 300 gives 3.
int SessionTitleLine::layoutFor(double width, double title, double folder, std::optional<double> agent)
{
    const double withFolder = title + kPartSpacing + folder;
    if (agent && withFolder + kPartSpacing + *agent <= width)
        return 1;
    if (!agent && withFolder <= width)
        return 1;
    // Without an agent this same test has already failed above, so layout 2 comes up only for a
    // session that has one.
    if (withFolder <= width)
        return 2;
    return 3;
}

void SessionTitleLine::setSession(const SessionInfo &session)
{
    m_session = session;
    // Each character that would make the title or folder read otherwise
    // shows as a mark; each part is laid out on its own, so no direction
    // runs from one into the next.
    m_title = MarkedText::name(SessionRowTitle::displayTitle(session));
    m_folder = MarkedText::name(SidebarLayout::folderName(session.cwd));
    m_agent = MarkedText::name(session.agent.value_or(QString()));
    // A session that has ended or finished shows no badge, and its title starts at the left edge.
    const bool showsStatus = session.status != SessionStatus::ended && !session.finishedAt;
    m_showsStatus = showsStatus;
    m_badge->setVisible(showsStatus);
    if (showsStatus && m_store) {
        const StatusLight light(session, m_store->boardHasUpdate(session.id), m_store->waitIsUnseen(session.id));
        m_badge->setBadge(StatusBadge(session, light, StatusBadge::Style::compact));
    }
    // The label shows just the folder's name; the tooltip and the accessible name carry the whole
    // path, with hidden characters revealed.
    const QString path = HiddenMarks::revealed(session.cwd);
    m_folderLabel->setToolTip(path);
    m_folderLabel->setAccessibleName(QStringLiteral("Folder ") + path);
    const QString &agent = m_agent.shown();
    m_agentLabel->setToolTip(QStringLiteral("Runs as agent ") + agent);
    m_agentLabel->setAccessibleName(QStringLiteral("Agent ") + agent);
    updateGeometry();
    relayout();
}

bool SessionTitleLine::showsBadge() const
{
    // Answers from the session and not from the badge's visibility: a very narrow line hides the
    // badge, yet its status is still measured and spoken.
    return m_showsStatus;
}

QString SessionTitleLine::shownTitle() const
{
    return m_titleLabel->text();
}

QString SessionTitleLine::spokenText() const
{
    QStringList parts;
    if (showsBadge() && !m_badge->accessibleName().isEmpty())
        parts.append(m_badge->accessibleName());
    parts.append(m_title.shown());
    // isHidden tells whether relayout turned the part off, whereas isVisible would also be false
    // while the window itself is not shown.
    if (!m_folderLabel->isHidden())
        parts.append(m_folderLabel->accessibleName());
    if (!m_agentLabel->isHidden())
        parts.append(m_agentLabel->accessibleName());
    return parts.join(QStringLiteral(", "));
}

double SessionTitleLine::titleNatural() const
{
    double width = advance(m_titleLabel, m_title.shown());
    if (showsBadge())
        width += m_badge->sizeHint().width() + kBadgeGap;
    // Rounded up so that the room left after badge and gap is not a fraction short. A badge of 20
    // and a text of 101.3 make 127.3, hence 128, which leaves 102 for the text.
    return std::ceil(width);
}

// Includes the dot and the gap before the name, so the cap covers them too: with a dot 4 wide, a
// folder at its cap of 140 leaves 140 - 4 - 8 = 128 for the name.
double SessionTitleLine::folderNatural() const
{
    return std::ceil(
        advance(m_folderDot, m_folderDot->text()) + kPartSpacing + advance(m_folderLabel, m_folder.shown()));
}

std::optional<double> SessionTitleLine::agentNatural() const
{
    if (!titleParts(m_session).contains(Part::agent))
        return std::nullopt;
    return std::ceil(advance(m_agentDot, m_agentDot->text()) + kPartSpacing + advance(m_agentLabel, m_agent.shown()));
}

QSize SessionTitleLine::sizeHint() const
{
    // Asks for the width of the fullest layout with each part capped, the same sum that layoutFor
    // tests. A title of 500 and a folder of 100 without an agent ask for 320 + 8 + 100 = 428.
    double width = std::min(kTitleCap, titleNatural()) + kPartSpacing + std::min(kFolderCap, folderNatural());
    if (const std::optional<double> agent = agentNatural())
        width += kPartSpacing + std::min(kAgentCap, *agent);
    const int height = int(std::ceil(QFontMetricsF(m_titleLabel->font()).height()));
    return { int(std::ceil(width)), std::max(height, m_badge->sizeHint().height()) };
}

// The line gives way to the top bar's pane switch down to nothing: in the
// narrowest bar the chevron beside it still opens the title menu.
QSize SessionTitleLine::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void SessionTitleLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SessionTitleLine::relayout()
{
    const double title = std::min(kTitleCap, titleNatural());
    const double folder = std::min(kFolderCap, folderNatural());
    std::optional<double> agent = agentNatural();
    if (agent)
        agent = std::min(kAgentCap, *agent);
    m_layout = layoutFor(width(), title, folder, agent);
    const bool showsFolder = m_layout <= 2;
    const bool showsAgent = m_layout == 1 && agent.has_value();
    const int h = height();
    const auto place = [h](QWidget *widget, double x, double w) {
        // The width is rounded up so that a label is not narrower than the text cut for it.
        widget->setGeometry(int(std::round(x)), 0, int(std::ceil(w)), h);
    };

    // The title part: the badge, then the title shortened at its tail.
    double x = 0;
    // In layouts 1 and 2 the title has its capped width, which is known to fit. Layout 3 hands it
    // the whole line, badge included.
    double titleRoom = m_layout == 3 ? width() : title;
    // A line narrower than the badge shows none of it rather than a sliver.
    m_badge->setVisible(showsBadge() && m_badge->sizeHint().width() <= width());
    if (showsBadge()) {
        const QSize badge = m_badge->sizeHint();
        m_badge->setGeometry(0, (h - badge.height()) / 2, badge.width(), badge.height());
        x = badge.width() + kBadgeGap;
        titleRoom -= x;
    }
    // Badge and gap can exceed the line: a width of 20 with a badge of 24 gives 20 - 30 = -10, and
    // the title then gets no room.
    titleRoom = std::max(0.0, titleRoom);
    m_titleLabel->setMarkedText(
        m_title, QFontMetricsF(m_titleLabel->font()).elidedText(m_title.shown(), Qt::ElideRight, titleRoom));
    place(m_titleLabel, x, titleRoom);
    // The title's width already contains the badge and its gap, so the folder starts one spacing
    // after it. This position is used only in the layouts that show a folder.
    x = title + kPartSpacing;

    m_folderDot->setVisible(showsFolder);
    m_folderLabel->setVisible(showsFolder);
    if (showsFolder) {
        const double dot = advance(m_folderDot, m_folderDot->text());
        place(m_folderDot, x, dot);
        // The folder's width includes its dot and gap; taking them off leaves the room for the
        // name.
        const double room = std::max(0.0, folder - dot - kPartSpacing);
        // Cut in the middle, so that both the start and the end of the name stay readable.
        m_folderLabel->setMarkedText(
            m_folder, QFontMetricsF(m_folderLabel->font()).elidedText(m_folder.shown(), Qt::ElideMiddle, room));
        place(m_folderLabel, x + dot + kPartSpacing, room);
        x += folder + kPartSpacing;
    }

    m_agentDot->setVisible(showsAgent);
    m_agentLabel->setVisible(showsAgent);
    if (showsAgent) {
        const double dot = advance(m_agentDot, m_agentDot->text());
        place(m_agentDot, x, dot);
        // As with the folder, the agent's capped width includes its dot and gap.
        const double room = std::max(0.0, *agent - dot - kPartSpacing);
        m_agentLabel->setMarkedText(
            m_agent, QFontMetricsF(m_agentLabel->font()).elidedText(m_agent.shown(), Qt::ElideRight, room));
        place(m_agentLabel, x + dot + kPartSpacing, room);
    }
}

} // namespace halvery
