#pragma once

// A window's find bar as the window root sees it: shown or not, the query,
// the current match, the panes find may search (written by the session
// screen), the pane in use and the latest request to scroll to a match. The
// find feature owns the matching and the bar; this is the state it shares
// with the window.

#include "store/shell/ShellTypes.h"

#include <QtCore/QObject>

namespace halvery {

class ShellState;

struct FindScrollRequest
{
    qint64 sequence = 0;
    QString sessionID;
    FindPane pane = FindPane::chat;
    QString anchor;
    qint64 row = 0;
    bool operator==(const FindScrollRequest &) const = default;
};

class FindBarState : public QObject
{
    Q_OBJECT
public:
    explicit FindBarState(ShellState *window, QObject *parent = nullptr)
        : QObject(parent)
        , m_window(window)
    {
    }

    [[nodiscard]] ShellState *window() const { return m_window; }

    [[nodiscard]] bool isShown() const { return m_isShown; }
    void setShown(bool shown) { assign(m_isShown, shown); }
    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query) { assign(m_query, query); }
    // Index of the current match among the pane's matches.
    [[nodiscard]] std::optional<qint64> current() const { return m_current; }
    void setCurrent(std::optional<qint64> current) { assign(m_current, current); }
    [[nodiscard]] const QList<FindPane> &shownPanes() const { return m_shownPanes; }
    void setShownPanes(const QList<FindPane> &panes) { assign(m_shownPanes, panes); }
    [[nodiscard]] const std::optional<FindScrollRequest> &scrollRequest() const { return m_scrollRequest; }
    void setScrollRequest(const std::optional<FindScrollRequest> &request) { assign(m_scrollRequest, request); }
    [[nodiscard]] std::optional<FindPane> usedPane() const { return m_usedPane; }
    // Records the pane in use when it differs from the last one.
    void usePane(FindPane pane) { assign(m_usedPane, std::optional<FindPane>(pane)); }

    // Shows the bar and asks its field for keyboard focus.
    void open()
    {
        setShown(true);
        ++m_fieldFocusRequest;
        Q_EMIT changed();
    }
    [[nodiscard]] qint64 fieldFocusRequest() const { return m_fieldFocusRequest; }

Q_SIGNALS:
    void changed();

private:
    template <class T> void assign(T &slot, const T &value)
    {
        if (slot == value)
            return;
        slot = value;
        Q_EMIT changed();
    }

    ShellState *m_window;
    bool m_isShown = false;
    QString m_query;
    std::optional<qint64> m_current;
    QList<FindPane> m_shownPanes;
    std::optional<FindScrollRequest> m_scrollRequest;
    std::optional<FindPane> m_usedPane;
    qint64 m_fieldFocusRequest = 0;
};

} // namespace halvery
