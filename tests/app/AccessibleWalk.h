#pragma once

// What the accessible walk of the assembled app reads and does: the elements
// of a screen's accessible tree that have actions of their own, the ways of
// acting on one (a real click, each of its accessible actions as the AT-SPI
// bridge calls them, Space and Return on it focused, the keys coming through
// the window with the app's event filters), and the effect each way has (the
// requests and frames the loopback server received, the models that
// changed, the windows shown, the accessible trees of the windows, where the
// keyboard went, the element's checked state), taken once the app settled:
// every request it began answered and every frame it wrote read.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QAccessible>

#include <functional>
#include <optional>

class QWidget;

namespace halvery::test {

class WalkApp;

namespace walk {

enum class Way { click, press, toggle, showMenu, space, enter };
[[nodiscard]] QString wayName(Way way);

// One thing a user can act on: an accessible node with an action of its own.
struct Element
{
    QString key; // where it is, as a path from the screen's root
    QString name; // what a screen reader says it is
    QAccessible::Role role = QAccessible::NoRole;
    QList<Way> ways; // click first, then its accessible actions, then the keys
    QPointer<QObject> object; // the widget (or object) the node stands for
};

// The elements of the tree under `root`, depth first (the hidden, the
// disabled and those of `skip` left out, with what lies under them).
[[nodiscard]] QList<Element> elements(
    QAccessibleInterface *root, const std::function<bool(QAccessibleInterface *)> &skip);
// The node of `key` under `root`, or none.
[[nodiscard]] QAccessibleInterface *find(QAccessibleInterface *root, const QString &key);

// What a name check found wrong with a node's spoken name, or nothing.
// `asSent` are lines of the server's own text a name reads as they stand (a
// file's line in a diff): a glyph in one is the text's, not one the app draws.
[[nodiscard]] std::optional<QString> nameFault(const QString &name, bool actionable, const QStringList &asSent = {});
// Every node under `root` whose name says nothing of what it is, or which
// offers the keyboard a place that is no control (a focusable label):
// "key: what is wrong".
[[nodiscard]] QStringList nameFaults(QAccessibleInterface *root,
    const std::function<bool(QAccessibleInterface *)> &skip, const QStringList &asSent = {});

// What one way of acting had for effect.
struct Effect
{
    QStringList requests; // "METHOD path body", sorted
    QStringList frames; // the client's messages, in order
    QStringList models; // "shell.showsSettings", "session.draftText", ... sorted, once each
    QStringList windows; // the top-level windows shown after
    QStringList opened; // links handed to the desktop
    QStringList tree; // the accessible trees of those windows
    // Where the keyboard is: "unchanged" when it stayed or went to the element;
    // "fell to ..." when the widget that held it went (the desktop's focus
    // moving on, which a click and a press leave in different places).
    QString focus;
    QString focusWidget; // the widget the keyboard is on, whatever the way
    QString checked; // the element's checked state after: "checked", "unchecked", "", or "gone"

    bool operator==(const Effect &) const = default;
    // The same effect as `other`, a focus that fell where the other stayed alike.
    [[nodiscard]] bool matches(const Effect &other) const;
    // What differs from `other`, line by line.
    [[nodiscard]] QStringList differences(const Effect &other) const;
    // The effect in short, for a log line.
    [[nodiscard]] QString summary() const;
};

// The digest of the accessible trees of the shown windows: one line per
// node (role, name, value, checked, expanded, selected, disabled).
[[nodiscard]] QStringList treeDigest();
[[nodiscard]] QStringList shownWindows();

// Records the app's effects between start() and finish().
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(WalkApp &app);
    ~Recorder() override;
    // `element`: the widget acted on (what the keyboard may go to without
    // moving); `clickFocuses`: the way is a click that gives it the focus.
    void start(QObject *element, bool clickFocuses = false);
    // Waits until the app settled, then reads what happened.
    // `root` is asked for the screen's tree once the app settled (what
    // settling ran may have closed the screen).
    [[nodiscard]] Effect finish(const std::function<QAccessibleInterface *()> &root, const QString &key,
        QPointer<QObject> element, QPointer<QWidget> focusBefore);

private:
    void follow();
    void note(const QString &change);

    WalkApp &m_app;
    qsizetype m_requests = 0;
    qsizetype m_frames = 0;
    qsizetype m_opened = 0;
    qsizetype m_elsewhere = 0;
    QSet<QString> m_models;
    QString m_elementText;
    bool m_clickFocuses = false;
    bool m_hadFocus = false;
    bool m_fell = false;
    QList<QMetaObject::Connection> m_connections;
    bool m_recording = false;
};

// Waits until the app is still: every HTTP request it began answered, and
// every frame it wrote on the live socket read by the server; false when it
// never came to rest.
[[nodiscard]] bool settle(WalkApp &app);

// Counts the HTTP requests the app's network manager begins (as it asks for
// their proxy, on the thread that sends them) and hands the desktop's link
// opening to the walk. Install once for the test.
void installProbes();
void removeProbes();
[[nodiscard]] qint64 httpRequestsBegun(const QUrl &server);
// The requests begun to other hosts than this machine.
[[nodiscard]] QStringList httpRequestsElsewhere();
[[nodiscard]] const QStringList &linksOpened();

// Gives the element of `key` under `root` the keyboard focus, in its active
// window (before Space or Return).
bool focus(QAccessibleInterface *root, const QString &key, QString *why);
// Scrolls the element of `key` under `root` into its scroll areas' view, as
// a user reaching it does (before the pointer, a key or a screen reader acts
// on it: the scrolling is no part of the effect).
void reveal(QAccessibleInterface *root, const QString &key);
// Acts on the element of `key` under `root` in one way: true when it could
// (the element was found and, for a key, took the focus); `why` says why not.
bool act(QAccessibleInterface *root, const QString &key, Way way, QString *why);

} // namespace walk
} // namespace halvery::test
