#pragma once

// A window's Vim-style key state: the parser with its pending "g", and the
// latest scroll and pane requests the keys published. A request carries a
// sequence that grows by one per request of its kind, so two equal commands
// in a row are two different values and both reach the observers: the
// panes' scroll targets carry out scroll requests, the session screen shows
// a requested pane. The key routing (src/ui/keys) decides which keys come
// here; this model says whether the Vim keys would take an input and what a
// command does. Main thread only.

#include "store/keys/VimKeyParser.h"
#include "store/shell/ShellTypes.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;
class Preferences;
class ShellState;

struct VimScrollRequest
{
    qint64 sequence = 0;
    QString sessionID;
    FindPane pane = FindPane::chat;
    VimCommand command;
    bool operator==(const VimScrollRequest &) const = default;
};

struct VimPaneRequest
{
    qint64 sequence = 0;
    FindPane pane = FindPane::chat;
    bool operator==(const VimPaneRequest &) const = default;
};

class VimKeysState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<VimScrollRequest> &scrollRequest() const { return m_scrollRequest; }
    [[nodiscard]] const std::optional<VimPaneRequest> &paneRequest() const { return m_paneRequest; }
    [[nodiscard]] const VimKeyParser &parser() const { return m_parser; }

    // Where the "vimKeys" flag is read: the app's preferences unless set.
    void setDefaults(Preferences *defaults) { m_defaults = defaults; }
    [[nodiscard]] bool isOn() const;
    // The "vimKeys" preference: the Vim keys are on; off when absent.
    [[nodiscard]] static bool isOn(const Preferences &defaults);

    // Asks for a pane; every request notifies.
    void requestPane(FindPane pane);
    // Publishes a scroll request for a session's pane; every request notifies.
    void requestScroll(const QString &sessionID, FindPane pane, const VimCommand &command);

    // Whether the Vim keys would take `input` now; changes nothing.
    [[nodiscard]] bool wouldHandle(const VimKeyInput &input, const ShellState &shell) const;
    // Feeds the window's parser.
    std::optional<VimCommand> feed(const VimKeyInput &input) { return m_parser.feed(input); }
    void clearPrefix() { m_parser = VimKeyParser(); }
    // Carries out one command for the window. Without a selected session
    // only `escape` acts.
    void perform(const VimCommand &command, ShellState &shell, AppStore &store);
    // A navigation key's command (line, page, top, bottom) with a selected
    // session: clears the prefix and performs it. False for anything else.
    bool handleScrollKey(const VimCommand &command, ShellState &shell, AppStore &store);
    // Whether another focused list or popover of the window owns the arrow
    // keys: the subagent strip, the picks tray, the rewind picker or an
    // options menu of the selected session.
    [[nodiscard]] static bool listOwnsKeys(const ShellState &shell, AppStore &store);

Q_SIGNALS:
    void scrollRequestChanged();
    void paneRequestChanged();

private:
    std::optional<VimScrollRequest> m_scrollRequest;
    std::optional<VimPaneRequest> m_paneRequest;
    qint64 m_scrollSequence = 0;
    qint64 m_paneSequence = 0;
    VimKeyParser m_parser;
    Preferences *m_defaults = nullptr;
};

} // namespace halvery
