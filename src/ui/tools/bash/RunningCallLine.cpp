/*
 * Builds the small status line of a Bash call: a state word, the elapsed time where it is known,
 * and the buttons that fit the state. layOut picks the buttons from the handlers and flags and
 * fixes their places in m_buttons; paint and buttons() both follow that list, so hover and focus
 * indexes mean the same button in each. The time is worked out anew from nowMs at each paint and
 * needs no new layout.
 */
#include "ui/tools/bash/RunningCallLine.h"

#include "store/session/CommandRunText.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/RunningLineLook.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {
constexpr double kCallLineSpacing = 8;
// The time's room: wide enough for the usual time texts, so the buttons do not move as
// the seconds tick (the app's fonts have equal-width digits).
const QString kTimeRoom = QStringLiteral(" 00m 00s");
} // namespace

QString RunningCallLine::elapsedText(double startedAt, double nowMs)
{
    // Milliseconds to seconds: a start at 10000 and a now of 52000 give 42.
    return CommandRunText::durationText(std::max(0.0, (nowMs - startedAt) / 1000));
}

QString RunningCallLine::text(double nowMs) const
{
    if (isMoved) {
        // The same condition as ticks(): a moved call shows a time only while its task is listed
        // and its start is known.
        if (movedTaskIsListed && startedAt)
            return QStringLiteral("background ") + elapsedText(*startedAt, nowMs);
        return QStringLiteral("background");
    }
    return startedAt ? QStringLiteral("running ") + elapsedText(*startedAt, nowMs) : QStringLiteral("running");
}

double RunningCallLine::layOut(double width, const BashViewStyle &style)
{
    m_style = style;
    m_width = width;
    const QFont font = style.font(TextStyle::caption2);
    const QFontMetricsF metrics(font);
    const QString prefix = isMoved ? QStringLiteral("background") : QStringLiteral("running");
    // Room for the time is kept only when one will be drawn; otherwise the buttons sit right after
    // the word.
    m_textWidth = std::ceil(metrics.horizontalAdvance(ticks() ? prefix + kTimeRoom : prefix));
    m_buttons.clear();
    const auto add = [&](const QString &title, const QString &help, bool working, std::function<void()> action) {
        m_buttons.append(Placed { title, {}, working, help, std::move(action) });
    };
    if (!isMoved) {
        if (onStopTurn)
            add(QStringLiteral("Stop turn"), QStringLiteral("Stops the turn; background work keeps running"), false,
                onStopTurn);
        // A missing handler hides the button as the hidden state does. While working, the button
        // stays but gets an empty action, which paint shows as disabled and which keeps a second
        // request from being sent.
        if (onBackground && backgroundState != BackgroundButtonState::hidden) {
            const bool working = backgroundState == BackgroundButtonState::working;
            add(QStringLiteral("Background"), working ? QString() : ButtonHelpText::help(ButtonHelp::sendToBackground),
                working, working ? std::function<void()>() : onBackground);
        }
    } else if (onShowMoved) {
        add(QStringLiteral("Show"), QStringLiteral("Opens the run's output"), false, onShowMoved);
    }
    double x = m_textWidth;
    // As tall as its buttons whether or not any shows, so the line (and the row holding it)
    // keeps its height as buttons come and go, and a height measured without the store's
    // state is the painted one.
    double height = std::max(std::ceil(metrics.height()), RunningLineLook::size(QString(), font, false).height());
    // Runs left to right with a gap before each button: after 60 points of text, a 50-point button
    // spans 68 to 118 and the next starts at 126.
    for (Placed &b : m_buttons) {
        const QSizeF size = RunningLineLook::size(b.title, font, b.isWorking);
        x += kCallLineSpacing;
        b.rect = QRectF(QPointF(x, 0), size);
        x += size.width();
        height = std::max(height, size.height());
    }
    // A second pass, because the line's height is settled only after every button is measured; a
    // 16-point button in a 20-point line gets a top of 2.
    for (Placed &b : m_buttons)
        b.rect.moveTop((height - b.rect.height()) / 2);
    m_height = height;
    return m_height;
}

void RunningCallLine::paint(QPainter &painter, QPointF origin, double nowMs) const
{
    const BashTextColors colors = m_style.colors();
    const QFont font = m_style.font(TextStyle::caption2);
    painter.save();
    painter.setFont(font);
    painter.setPen(colors.tertiary);
    painter.drawText(QRectF(origin, QSizeF(m_width, m_height)), Qt::AlignLeft | Qt::AlignVCenter, text(nowMs));
    for (int i = 0; i < m_buttons.size(); ++i) {
        const Placed &b = m_buttons[i];
        RunningLineLook::State state;
        state.isEnabled = bool(b.action);
        state.isHovered = i == hoveredButton;
        state.isFocused = i == focusedButton;
        state.isWorking = b.isWorking;
        state.isDark = m_style.isDark;
        state.nowMs = nowMs;
        RunningLineLook::paint(painter, b.rect.translated(origin), b.title, font, colors.tertiary, state);
    }
    painter.restore();
}

QList<BashElement::Button> RunningCallLine::buttons() const
{
    QList<Button> out;
    // A working button is reported as "Working", while its own title stays in m_buttons for
    // measuring and painting.
    for (const Placed &b : m_buttons)
        out.append(Button { b.rect, b.isWorking ? QStringLiteral("Working") : b.title, b.help, b.action });
    return out;
}

} // namespace halvery
