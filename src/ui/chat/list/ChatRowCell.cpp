/*
 * Holds the layout of one painted row and redoes it when its inputs change. configure() compares
 * the new entry and environment with the stored ones; on a difference it lets the subclass rebuild
 * through entryChanged() and marks the width as unset, which makes the next layOut() place the
 * content again. Hit testing then works on the subclass's buttons and texts, so a cell is
 * configured first, laid out second and asked last.
 */
#include "ui/chat/list/ChatRowCell.h"

#include "store/diagnostics/PerfSignpost.h"

#include "ui/chat/ChatColumn.h"
#include "ui/chat/list/ChatTextElement.h"

#include "net/Clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QScopeGuard>

#include <cmath>
#include <tuple>

namespace halvery {

ChatRowCell::ChatRowCell(QString reuseKind)
    : m_reuseKind(std::move(reuseKind))
{
}

ChatRowCell::~ChatRowCell() = default;

bool ChatRowCell::configure(
    const ChatListEntry &entry, const QString &sessionID, const ChatCellEnvironment &environment)
{
    const bool sameRow = m_hasEntry && m_entry.id() == entry.id() && m_sessionID == sessionID;
    if (!sameRow) {
        hoveredButton = -1;
        pressedButton = -1;
        focusedButton = -1;
        // Runs while m_entry still holds the old row, so a subclass can still look at what it is
        // leaving.
        if (m_hasEntry)
            reused();
    }
    // The actions are refreshed always; they take no part in equality.
    m_environment.openURL = environment.openURL;
    m_environment.onShowEarlier = environment.onShowEarlier;
    m_environment.clock = environment.clock;
    // A cell that shows no images takes over a new image revision here and keeps its layout; one
    // that does is rebuilt for it.
    if (sameRow && m_entry == entry
        && (m_environment == environment || (!showsImages() && m_environment.equalsApartFromImages(environment)))) {
        m_environment.imageRevision = environment.imageRevision;
        return true;
    }
    m_entry = entry;
    m_rowID = entry.id();
    m_sessionID = sessionID;
    m_environment = environment;
    m_hasEntry = true;
    // No real width equals -1, so the early return in layOut() cannot answer with the old entry's
    // height.
    m_width = -1;
    const FindHighlight::Recording matches;
    entryChanged();
    m_configuredMatches = matches.sum();
    m_laidOutMatches = 0;
    return false;
}

double ChatRowCell::layOut(double width, std::optional<ChatRowBand> band)
{
    // A provisional layout serves a request inside the band it placed exactly: one made for the
    // last 800 points answers for the last 500, but not for the first 500, a smaller skip or a
    // full layout.
    if (width == m_width
        && (!m_provisional
            || (band && band->fromEnd == m_exactBand.fromEnd && band->points <= m_exactBand.points
                && band->skip >= m_exactBand.skip)))
        return m_height;
    m_width = width;
    ++m_layoutPasses;
    return PerfSignpost::measure("chat row height", [&] {
        const FindHighlight::Recording matches;
        const auto recorded = qScopeGuard([&] { m_laidOutMatches = matches.sum(); });
        double height = 0;
        if (band) {
            std::tie(height, m_provisional) = layOutContentBand(width, *band);
            m_exactBand = *band;
        } else {
            height = layOutContent(width);
            m_provisional = false;
        }
        // Whole points, at least 1: 40.2 becomes 41, and a height of 0 becomes 1.
        m_height = std::max(1.0, std::ceil(height));
        return m_height;
    });
}

ChatRowCell::Hit ChatRowCell::hitTest(QPointF point) const
{
    Hit hit;
    const QList<Button> all = buttons();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].rect.contains(point)) {
            hit.button = i;
            hit.help = all[i].help;
            hit.cursor = all[i].isEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor;
            return hit;
        }
    }
    const QList<const ChatTextElement *> elements = texts();
    for (int i = 0; i < elements.size(); ++i) {
        if (!elements[i]->contains(point))
            continue;
        hit.element = i;
        hit.link = elements[i]->linkAt(point);
        hit.cursor = hit.link ? Qt::PointingHandCursor : Qt::IBeamCursor;
        if (hit.link)
            hit.help = hit.link->toDisplayString();
        return hit;
    }
    return hit;
}

double ChatRowCell::nowMs() const
{
    return m_environment.clock ? m_environment.clock->nowMs() : double(QDateTime::currentMSecsSinceEpoch());
}

QString ChatRowCell::accessibleText() const
{
    return m_rowID;
}

QRectF ChatRowCell::columnBand(double width) const
{
    return ChatColumn::contentBand(width, m_environment.typography);
}

} // namespace halvery
