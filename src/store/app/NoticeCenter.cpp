#include "store/app/NoticeCenter.h"

#include <QtCore/QPointer>

namespace halvery {

NoticeCenter::NoticeCenter(Clock &clock, std::optional<qint64> displayDurationMs, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_displayDurationMs(displayDurationMs)
{
}

void NoticeCenter::showNotice(
    const QString &message, std::optional<NoticeAction> action, NoticeLevel level, std::optional<NoticeKind> kind)
{
    AppNotice notice { QUuid::createUuid(), message, std::move(action), level, m_clock.nowMs(), kind };
    if (notice.action && notice.action->isUndo) {
        // A delete's undo lasts as long as the server keeps the trash. Any other undo (an
        // archive's) outlives its notice on screen: it stays on offer, to the undo key, until
        // the next undoable notice replaces it, so a notice that went unseen loses nothing.
        const bool trash = kind == NoticeKind::deleted || kind == NoticeKind::deletedArchived;
        m_lastUndo = notice;
        if (trash)
            m_lastUndoExpiresAt = notice.createdAt + double(kTrashUndoLifetimeMs);
        else
            m_lastUndoExpiresAt.reset();
    }
    m_clearTimer.cancel();
    if (level == NoticeLevel::info && kind && m_hiddenKinds.contains(*kind)) {
        m_hiddenNotice = notice;
        m_notice.reset();
    } else {
        m_notice = notice;
        m_hiddenNotice.reset();
    }
    if (level == NoticeLevel::info && m_displayDurationMs) {
        // The centre may go first (its store removed or replaced).
        m_clearTimer = m_clock.schedule(*m_displayDurationMs, [self = QPointer<NoticeCenter>(this)] {
            if (!self)
                return;
            self->m_notice.reset();
            self->m_hiddenNotice.reset();
            Q_EMIT self->noticeChanged();
        });
    }
    Q_EMIT noticeChanged();
}

void NoticeCenter::closeNotice()
{
    if (m_notice && m_notice->level == NoticeLevel::info && m_notice->kind) {
        m_hiddenKinds.insert(*m_notice->kind);
        if (!m_readOnly)
            Q_EMIT hideKindRequested(*m_notice->kind);
    }
    dismiss();
}

void NoticeCenter::dismiss()
{
    m_clearTimer.cancel();
    const bool had = m_notice || m_hiddenNotice;
    m_notice.reset();
    m_hiddenNotice.reset();
    if (had)
        Q_EMIT noticeChanged();
}

std::optional<AppNotice> NoticeCenter::liveUndo() const
{
    if (!m_lastUndo)
        return std::nullopt;
    if (m_lastUndoExpiresAt && m_clock.nowMs() >= *m_lastUndoExpiresAt)
        return std::nullopt;
    if (!m_lastUndo->action || !m_lastUndo->action->isUndo)
        return std::nullopt;
    return m_lastUndo;
}

bool NoticeCenter::undoNotice()
{
    const std::optional<AppNotice> undo = liveUndo();
    if (!undo)
        return false;
    const bool shown = (m_notice && m_notice->id == undo->id) || (m_hiddenNotice && m_hiddenNotice->id == undo->id);
    if (shown)
        dismiss();
    m_lastUndo.reset();
    m_lastUndoExpiresAt.reset();
    if (undo->action->perform)
        undo->action->perform();
    return true;
}

} // namespace halvery
