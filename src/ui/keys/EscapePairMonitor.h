#pragma once

// Two Escapes within half a second in a main window interrupt the selected
// session while it works, or open the rewind picker when it is idle. One
// application filter watches every Escape; each main window registers a
// handler with its shell state and a function giving the store of its
// selected session's server. Other windows (sheets, dialogs) pass untouched.
// A single Escape keeps its other meanings, and the one that leaves an
// earlier board snapshot is carried out here.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace halvery {

class AppStore;
class ShellState;

class EscapePairMonitor : public QObject
{
    Q_OBJECT
public:
    using StoreResolver = std::function<AppStore *()>;

    [[nodiscard]] static EscapePairMonitor &shared();

    // Installs the application filter; a second call does nothing.
    void install();
    // The handler of a main window, replacing an earlier one of that window.
    void registerWindow(QWidget *window, ShellState &shell, StoreResolver store);
    void unregisterWindow(QWidget *window);
    [[nodiscard]] bool hasHandler(const QWidget *window) const;

    // The handler's step for an Escape of `window` at `atMs`: whether the key is swallowed.
    bool escapePressed(QWidget *window, const QKeyEvent &event, qint64 atMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    struct Handler
    {
        QPointer<QWidget> window;
        QPointer<ShellState> shell;
        StoreResolver store;
    };
    // The outcome given at a key's shortcut check, used again at its press.
    struct Decided
    {
        QPointer<QWidget> window;
        quint64 timestamp = 0;
        bool swallowed = false;
    };
    Handler *handler(const QWidget *window);

    QList<Handler> m_handlers;
    std::optional<Decided> m_decided;
    bool m_installed = false;
};

} // namespace halvery
