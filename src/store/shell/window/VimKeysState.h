#pragma once

// A window's Vim-style key state as far as the window root reads it: a Vim
// key's latest request to show a pane. The key handling is the keyboard
// feature's.

#include "store/shell/ShellTypes.h"

#include <QtCore/QObject>

#include <optional>

namespace halvery {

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

    [[nodiscard]] const std::optional<VimPaneRequest> &paneRequest() const { return m_paneRequest; }
    // Asks for a pane; every request notifies.
    void requestPane(FindPane pane)
    {
        m_paneRequest = VimPaneRequest { ++m_sequence, pane };
        Q_EMIT paneRequestChanged();
    }

Q_SIGNALS:
    void paneRequestChanged();

private:
    std::optional<VimPaneRequest> m_paneRequest;
    qint64 m_sequence = 0;
};

} // namespace halvery
