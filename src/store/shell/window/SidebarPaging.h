#pragma once

// One window's paging of the sidebar's long lists and its keyboard focus:
// how many rows each paged list of each server shows (5 until asked for
// more, 10 more per show-more), and the stop that has the keyboard focus
// when it is not a session (a selected session stands for itself). Lives as
// long as the window; nothing is stored on disk. Main thread only.

#include "store/sidebar/SidebarStop.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class SidebarFoldStore;

class SidebarPaging : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultShown = 5;
    static constexpr qint64 kShowMoreStep = 10;

    // Rows shown per scope key ("archived:<cwd>", "routine:<id>").
    using Counts = QHash<QString, qint64>;

    using QObject::QObject;

    // The counts of a server (empty when none was changed).
    [[nodiscard]] Counts shown(const QString &server) const { return m_shown.value(server); }
    // The count of one list: its stored count, else the default.
    [[nodiscard]] qint64 shownCount(const QString &server, const SidebarFoldScope &scope) const;
    // The list shows 10 rows more than it does now.
    void showMore(const QString &server, const SidebarFoldScope &scope);
    // The list falls back to the default; a focused line of it loses the focus.
    void reset(const QString &server, const SidebarFoldScope &scope);
    // Forgets the counts of the server's lists not named in `keeping`
    // (scope keys); a focused line of a forgotten list loses the focus.
    void prune(const QString &server, const QSet<QString> &keeping);

    [[nodiscard]] const std::optional<SidebarStop> &focusedStop() const { return m_focusedStop; }
    void setFocusedStop(const std::optional<SidebarStop> &stop);

    // Carries out a paging line: show-more raises the count; hide closes the
    // list's open-key in the fold state (an archived list with the fold
    // animation when `animationsEnabled`) and resets its count. Either way
    // the focus is cleared.
    static void perform(const SidebarLineRef &line, SidebarPaging &paging, SidebarFoldStore &folds, bool isFirstServer,
        bool animationsEnabled);

Q_SIGNALS:
    void changed();

private:
    void clearFocusIfLine(const QString &server, const QString &scopeKey);

    QHash<QString, Counts> m_shown;
    std::optional<SidebarStop> m_focusedStop;
};

} // namespace halvery
