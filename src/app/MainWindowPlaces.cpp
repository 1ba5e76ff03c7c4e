/*
 * Window places are kept in and restored from the settings, one set of "area", "frame" and
 * "maximized" values per slot. Keeping writes the normal area even for a maximized window.
 * Restoring reads it back and passes it through the fitting step, which works on plain rectangles
 * and so needs no window or screen.
 */
#include "app/MainWindowPlaces.h"

#include "store/prefs/SettingsFile.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace halvery {

namespace {

QString slotKey(int slot, const char *field)
{
    return QStringLiteral("mainWindows/%1/%2").arg(slot).arg(QLatin1String(field));
}

QList<QRect> freeAreas()
{
    QList<QRect> out;
    for (const QScreen *screen : QGuiApplication::screens())
        out.append(screen->availableGeometry());
    return out;
}

QRect primaryFreeArea()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect();
}

// The product is taken in 64 bits, since two int sides can multiply past int.
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

MainWindowPlaces::MainWindowPlaces(SettingsFile &settings)
    : m_settings(settings)
{
}

QRect MainWindowPlaces::fitted(
    const QRect &area, const QMargins &frame, const QList<QRect> &screens, const QRect &fallback)
{
    const QRect outer = area.marginsAdded(frame);
    QRect screen = fallback;
    qint64 best = 0;
    for (const QRect &candidate : screens) {
        // Strictly greater: a tie keeps the earlier screen, and no overlap at all leaves the
        // fallback.
        if (const qint64 shared = overlap(outer, candidate); shared > best) {
            best = shared;
            screen = candidate;
        }
    }
    if (screen.isEmpty())
        return area;
    const QSize room = screen.size().shrunkBy(frame);
    const QSize size(std::min(area.width(), room.width()), std::min(area.height(), room.height()));
    QRect placed(area.topLeft(), size);
    const QRect inside = screen.marginsRemoved(frame);
    // QRect::right() is left + width - 1, hence the + 1. With no side borders, a free area 1920
    // wide from 0 and a window 800 wide, the limit is 1919 + 1 - 800 = 1120, so a left of 1500
    // becomes 1120. The max keeps the upper bound from dropping below the lower, which std::clamp
    // requires.
    placed.moveLeft(
        std::clamp(placed.left(), inside.left(), std::max(inside.left(), inside.right() + 1 - size.width())));
    placed.moveTop(std::clamp(placed.top(), inside.top(), std::max(inside.top(), inside.bottom() + 1 - size.height())));
    return placed;
}

bool MainWindowPlaces::restore(QWidget &window, int slot) const
{
    const QRect area = m_settings.value(slotKey(slot, "area")).toRect();
    if (!area.isValid()) {
        const QRect screen = primaryFreeArea();
        if (!screen.isEmpty())
            window.resize(window.size().boundedTo(screen.size()));
        return false;
    }
    const QRect frameRect = m_settings.value(slotKey(slot, "frame")).toRect();
    // The stored rectangle is only a carrier for four margins: its width and height hold the right
    // and bottom ones. A missing value reads as zero margins.
    const QMargins frame(frameRect.left(), frameRect.top(), frameRect.width(), frameRect.height());
    window.setGeometry(fitted(area, frame, freeAreas(), primaryFreeArea()));
    if (m_settings.value(slotKey(slot, "maximized")).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

void MainWindowPlaces::keep(const QWidget &window, int slot)
{
    if (window.isMinimized() || !window.isVisible())
        return;
    const bool maximized = window.isMaximized() || window.isFullScreen();
    // A full-screen window counts as maximized, so it comes back maximized over its normal area.
    const QRect area = maximized ? window.normalGeometry() : window.geometry();
    if (!area.isValid())
        return;
    m_settings.setValue(slotKey(slot, "area"), area);
    m_settings.setValue(slotKey(slot, "maximized"), maximized);
    // A maximized window leaves the slot's earlier frame alone, as its present frame need not
    // match the normal area being stored.
    if (!maximized) {
        // The desktop's frame around it (title bar and borders), as margins.
        const QRect outer = window.frameGeometry();
        const QRect inner = window.geometry();
        m_settings.setValue(slotKey(slot, "frame"),
            QRect(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                outer.bottom() - inner.bottom()));
    }
}

} // namespace halvery
