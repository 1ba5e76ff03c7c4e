#pragma once

// Brings the find bar's landings into view in one pane's list: each scroll request for
// this pane and session is performed once (the window's handled sequence is advanced
// before the deferred scroll starts), and only while the list is shown, so a landing
// made while the pane was hidden is performed when it appears. A chat list pane and a
// board list pane each own one.

#include "store/shell/ShellTypes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace halvery {

class ShellState;

class FindScrollTarget final : public QObject
{
    Q_OBJECT
public:
    // The list's way to bring an anchor into view; `row` is the first chat item of the
    // row that holds it, when the hit names one.
    using ScrollToAnchor = std::function<void(const QString &anchor, const std::optional<QString> &row)>;

    // Watches `list` (its parent) for appearing; performs a pending request at once when
    // the list is shown already.
    FindScrollTarget(ShellState &shell, FindPane pane, QString sessionID, ScrollToAnchor scrollToAnchor, QWidget *list);

    // Performs the pending request when it is for this pane and session, newer than the
    // handled one, has an anchor, and the list is shown.
    void perform();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<ShellState> m_shell;
    FindPane m_pane;
    QString m_sessionID;
    ScrollToAnchor m_scrollToAnchor;
    QWidget *m_list = nullptr;
};

} // namespace halvery
