/*
 * Walks the accessibility tree of a running app, operates its controls in several ways and tells
 * whether the ways have the same effect. elements() gives each operable node a key, a path of
 * roles and labels, and find() resolves that key in the tree of the moment, so no node has to be
 * kept across a rebuild. Around an act(), Recorder::start() notes how long the server's logs are,
 * and finish() waits in settle() and gathers what came since into an Effect for matches() to
 * compare. installProbes() goes first, since settle() learns of requests under way only from its
 * proxy factory.
 */
#include "AccessibleWalk.h"

#include "WalkApp.h"
#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

namespace halvery::test::walk {

namespace {

// Children past this number are not looked at in any walk: they get no key, no line in the digest,
// and find() does not see them either.
constexpr int kMostChildren = 600;
// elements() starts at depth 0, so a key has at most 41 segments. treeDigest() starts at 1 and so
// reads 40 levels under a window.
constexpr int kDeepest = 40;

// ---------------------------------------------------------------- probes

// The HTTP requests begun, by the address they go to (host and port).
QMutex g_httpLock;
// This table and the list of requests gone elsewhere are touched only under g_httpLock.
QHash<QString, qint64> g_httpBegun;
QStringList g_httpElsewhere;
// Only grows, so a length noted in Recorder::start() still marks the right place in finish().
QStringList g_linksOpened;

QString authority(const QUrl &url)
{
    // The port is written out even where the URL has none, so an http URL without a port and one
    // with port 80 are counted under the same key. Any scheme but https falls back to 80.
    return url.host() + u':' + QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// Answers every query with no proxy, and counts the HTTP requests among them.
class CountingProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        // Queries for plain sockets come here too and are not counted. The prefix covers https as
        // well. The query is made before the request goes out, so this count runs ahead of the
        // server's log, and the gap tells settle() what is still on its way.
        if (query.queryType() == QNetworkProxyQuery::UrlRequest && query.url().scheme().startsWith(u"http")) {
            const QMutexLocker lock(&g_httpLock);
            const QString to = authority(query.url());
            ++g_httpBegun[to];
            if (query.url().host() != QLatin1String("127.0.0.1"))
                g_httpElsewhere << query.url().toString();
        }
        // Requests go straight to their host, whatever proxy the desktop has set.
        return { QNetworkProxy(QNetworkProxy::NoProxy) };
    }
};

// QDesktopServices calls a slot by its name on a QObject, hence a class for one append. While it
// is registered, a link the app opens ends in the list and starts no browser. Q_OBJECT in a source
// file is why the moc file is included at the end.
class LinkCatcher final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
public Q_SLOTS:
    void open(const QUrl &url) { g_linksOpened.append(url.toString()); }
};

// The catcher is a child of qApp. When the application is deleted first, this pointer reads null,
// and the delete in removeProbes() does nothing.
QPointer<LinkCatcher> g_links;

// ---------------------------------------------------------------- tree

QString roleName(QAccessible::Role role)
{
    static const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char *name = roles.valueToKey(role);
    // A role without a name in the enum, such as one an application defines for itself, reads as
    // its number.
    return name ? QString::fromLatin1(name) : QString::number(role);
}

// The node stands for its object itself (not for a part the object paints).
QWidget *ownWidget(QAccessibleInterface *node)
{
    // A painted part may report the object of the widget that paints it. Only the interface
    // registered for the widget passes the comparison, so such a part yields null, and callers
    // take null to mean "painted".
    auto *widget = qobject_cast<QWidget *>(node->object());
    return widget && QAccessible::queryAccessibleInterface(widget) == node ? widget : nullptr;
}

// The widget behind a node: its own, or the one that paints it.
QWidget *ownerWidget(QAccessibleInterface *node)
{
    for (QAccessibleInterface *up = node; up; up = up->parent()) {
        if (auto *widget = qobject_cast<QWidget *>(up->object()))
            return widget;
    }
    return nullptr;
}

// The list widget that holds the keyboard for a part it paints (one Tab reaches).
QWidget *keyList(QAccessibleInterface *node)
{
    // Goes up from widget to widget and stops below the window. A part painted on a widget that
    // takes no Tab belongs to the nearest parent that does, and null means that no such list
    // exists.
    for (QWidget *up = ownerWidget(node); up && !up->isWindow(); up = up->parentWidget()) {
        if (up->focusPolicy() & Qt::TabFocus)
            return up;
    }
    return nullptr;
}

// An object name wins over the spoken name, since it does not depend on the text shown. A node
// without one is known by the first 48 characters of its name, so its key changes when that text
// does.
QString segmentLabel(QAccessibleInterface *node)
{
    QString label;
    if (QWidget *widget = ownWidget(node); widget && !widget->objectName().isEmpty())
        label = widget->objectName();
    else
        label = node->text(QAccessible::Name).left(48);
    // find() splits keys at slashes, so a slash inside a label would break the path: "Save/Close"
    // becomes "Save|Close". Line breaks become spaces to keep a key on one line.
    label.replace(u'/', u'|');
    label.replace(u'\n', u' ');
    label.replace(QChar::ParagraphSeparator, u' ');
    label.replace(QChar::LineSeparator, u' ');
    return roleName(node->role()) + u':' + label;
}

// The children of `node`, each with its path segment ("Role:label#n").
QList<std::pair<QAccessibleInterface *, QString>> children(QAccessibleInterface *node)
{
    QList<std::pair<QAccessibleInterface *, QString>> out;
    QHash<QString, int> seen;
    const int count = std::min(node->childCount(), kMostChildren);
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = node->child(i);
        if (!child || !child->isValid())
            continue;
        const QString label = segmentLabel(child);
        // The old count is used before it goes up, so two alike siblings labelled OK end in "OK#0"
        // and "OK#1". Hidden siblings are numbered too: hiding one leaves the others' keys alone,
        // while adding or removing an alike one before them shifts the numbers. Null and invalid
        // children take no number.
        out.append({ child, label + u'#' + QString::number(seen[label]++) });
    }
    return out;
}

// The walks do not descend into a hidden node, so its whole subtree is left out. find() does not
// ask this, and a key still resolves after its node was hidden.
bool hidden(QAccessibleInterface *node)
{
    const QAccessible::State state = node->state();
    if (state.invisible)
        return true;
    // The desktop's tooltips come and go with the pointer; the window's focus
    // ring only draws where the keyboard is.
    return node->object()
        && (node->object()->inherits("QTipLabel") || node->object()->inherits("halvery::FocusRingOverlay"));
}

QList<Way> waysOf(QAccessibleInterface *node)
{
    QList<Way> ways;
    QAccessibleActionInterface *actions = node->actionInterface();
    const QStringList names = actions ? actions->actionNames() : QStringList();
    if (names.contains(QAccessibleActionInterface::pressAction()))
        ways << Way::press;
    if (names.contains(QAccessibleActionInterface::toggleAction()))
        ways << Way::toggle;
    if (names.contains(QAccessibleActionInterface::showMenuAction()))
        ways << Way::showMenu;
    // Having a size is not enough: a node that names none of the three actions, such as plain
    // text, gets no click either.
    if (ways.isEmpty())
        return ways;
    // The click comes first, as the way the reports of differences() measure the others by. A node
    // without an area has no middle to click, which act() would refuse.
    if (!node->rect().isEmpty())
        ways.prepend(Way::click);
    auto *button = qobject_cast<QAbstractButton *>(ownWidget(node));
    // A button that only the pointer reaches gets no key ways, because focus() could not bring the
    // keyboard to it as Tab does.
    if (button && (button->focusPolicy() & Qt::TabFocus) && button->isEnabled())
        ways << Way::space << Way::enter;
    // A button a list paints, which Tab may reach inside the list.
    if (!ownWidget(node) && node->role() == QAccessible::Button && keyList(node))
        ways << Way::space << Way::enter;
    return ways;
}

// Lists a parent before its children. A node that `skip` picks is left out with everything under
// it.
void collect(QAccessibleInterface *node, const QString &path, int depth, QList<Element> &out,
    const std::function<bool(QAccessibleInterface *)> &skip)
{
    if (depth > kDeepest)
        return;
    for (const auto &[child, segment] : children(node)) {
        if (hidden(child) || (skip && skip(child)))
            continue;
        // The root has the empty path and stays out of the keys, which read like "/A#0/B#1". An
        // empty key therefore leads find() back to the root.
        const QString key = path + u'/' + segment;
        // A disabled node is not listed itself, but its children are still visited below.
        if (!child->state().disabled) {
            const QList<Way> ways = waysOf(child);
            if (!ways.isEmpty())
                out.append({ key, child->text(QAccessible::Name), child->role(), ways, child->object() });
        }
        collect(child, key, depth + 1, out, skip);
    }
}

// Lines of a row a list shows start with the row's mark: which rows a list
// shows is where it is scrolled, which a click and a key may leave apart.
const QString kRowMark = QStringLiteral("\u241E");

// Writes one line for each node that is read, indented by two spaces a level, so a node that moves
// to another level changes its line. `row` is empty outside list rows and is handed down unchanged
// inside one.
void digest(QAccessibleInterface *node, int depth, QStringList &lines, const QString &row = QString())
{
    if (depth > kDeepest)
        return;
    for (const auto &[child, segment] : children(node)) {
        if (hidden(child))
            continue;
        // A nameless, empty widget is drawing alone (a frame, a ring): nothing is read of it.
        if (child->role() == QAccessible::Client && child->text(QAccessible::Name).isEmpty()
            && child->childCount() == 0)
            continue;
        const QAccessible::State state = child->state();
        QString line = QString(depth * 2, u' ') + roleName(child->role()) + u' ' + child->text(QAccessible::Name);
        const QString value = child->text(QAccessible::Value);
        if (!value.isEmpty())
            line += QStringLiteral(" = ") + value.left(200);
        // A state is written only where it can apply. A plain text thus has no mark at all, which
        // differs from a check box that reads "[unchecked]".
        if (state.checkable)
            line += state.checked ? QStringLiteral(" [checked]") : QStringLiteral(" [unchecked]");
        if (state.expandable)
            line += state.expanded ? QStringLiteral(" [expanded]") : QStringLiteral(" [collapsed]");
        if (state.selected)
            line += QStringLiteral(" [selected]");
        if (state.disabled)
            line += QStringLiteral(" [disabled]");
        QString inRow = row;
        // The outermost row marks its whole subtree, also the rows of a list nested in it. A row
        // is known by its value or, without one, by the first 80 characters of its name; rows that
        // share this text share a mark, and splitRows() puts their lines together.
        if (inRow.isEmpty() && child->role() == QAccessible::ListItem && node->role() == QAccessible::List)
            inRow = kRowMark + (value.isEmpty() ? child->text(QAccessible::Name).left(80) : value) + kRowMark;
        lines << inRow + line;
        digest(child, depth + 1, lines, inRow);
    }
}

// The tree's lines out of rows, and each row's lines by the row.
std::pair<QStringList, QMap<QString, QStringList>> splitRows(const QStringList &tree)
{
    QStringList plain;
    QMap<QString, QStringList> rows;
    for (const QString &line : tree) {
        if (!line.startsWith(kRowMark)) {
            plain << line;
            continue;
        }
        // The search starts at 1, past the opening mark. With M for the mark, "MInboxM  Button
        // Open" gives the key "MInboxM" and the line "  Button Open", whose indentation is kept.
        const qsizetype end = line.indexOf(kRowMark, 1);
        rows[line.left(end + 1)] << line.mid(end + 1);
    }
    return { plain, rows };
}

// The same trees, the rows both show alike.
bool treesMatch(const QStringList &a, const QStringList &b)
{
    if (a == b)
        return true;
    const auto [plainA, rowsA] = splitRows(a);
    const auto [plainB, rowsB] = splitRows(b);
    if (plainA != plainB)
        return false;
    // Lines outside rows had to agree in number and order above. Here only rows found in both
    // trees are compared: with rows 1 to 5 in one and 3 to 7 in the other, rows 3, 4 and 5 count.
    // A row of `b` alone needs no look, so one loop over `a` is enough.
    for (auto it = rowsA.cbegin(); it != rowsA.cend(); ++it) {
        if (rowsB.contains(it.key()) && rowsB.value(it.key()) != it.value())
            return false;
    }
    return true;
}

QString windowName(QWidget *window)
{
    return QString::fromLatin1(window->metaObject()->className()) + u':' + window->objectName();
}

// The windows shown, in an order that does not depend on when each was made.
QList<QWidget *> windowsShown()
{
    QList<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && !top->inherits("QTipLabel") && top->objectName() != QLatin1String("walk.rest"))
            out << top;
    }
    // A stable sort, so windows with the same class and object name keep the order in which Qt
    // lists them.
    std::stable_sort(out.begin(), out.end(), [](QWidget *a, QWidget *b) { return windowName(a) < windowName(b); });
    return out;
}

// Builds a text that can be compared after the widget is gone: finish() recognises a rebuilt
// widget by it. The window is added for every widget but a window itself, so alike buttons in two
// windows read differently.
QString describe(QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nowhere");
    QString out = QString::fromLatin1(widget->metaObject()->className()) + u':' + widget->objectName();
    if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget))
        out += QStringLiteral(" \"") + node->text(QAccessible::Name).left(60) + u'"';
    if (widget->window() != widget)
        out += QStringLiteral(" in ") + QString::fromLatin1(widget->window()->metaObject()->className()) + u':'
            + widget->window()->objectName();
    return out;
}

// A request or frame with what differs from one run to the next (ids the
// app makes up, times) taken out.
QString normalised(QString text)
{
    static const QRegularExpression made(QStringLiteral(
        "\"(requestId|clientId|nonce|sentAt|at|ts|messageId|uuid|localId)\"\\s*:\\s*(\"[^\"]*\"|[0-9.eE+-]+)"));
    // The key stays and only the value goes: `"ts": 17.5` becomes `"ts":_`. A field sent in one
    // run and left out in the other therefore still shows as a difference.
    text.replace(made, QStringLiteral("\"\\1\":_"));
    return text;
}

} // namespace

QString wayName(Way way)
{
    switch (way) {
    case Way::click:
        return QStringLiteral("click");
    case Way::press:
        return QStringLiteral("press");
    case Way::toggle:
        return QStringLiteral("toggle");
    case Way::showMenu:
        return QStringLiteral("showMenu");
    case Way::space:
        return QStringLiteral("Space");
    case Way::enter:
        return QStringLiteral("Return");
    }
    // There is no default label, so a compiler can warn when a new Way has no name. A value
    // outside the enum gives an empty string.
    return {};
}

// The root itself is never listed, only what lies under it. A null or invalid root gives an empty
// list.
QList<Element> elements(QAccessibleInterface *root, const std::function<bool(QAccessibleInterface *)> &skip)
{
    QList<Element> out;
    if (root && root->isValid())
        collect(root, QString(), 0, out, skip);
    return out;
}

// Lists the children anew at each level through children(), which numbers them just as it did when
// the key was made. Gives null at the first segment without a match. A control known by its text
// is not found under its old key once an action changes that text, and finish() then records it as
// "gone".
QAccessibleInterface *find(QAccessibleInterface *root, const QString &key)
{
    QAccessibleInterface *node = root;
    const QStringList segments = key.split(u'/', Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        QAccessibleInterface *next = nullptr;
        if (node && node->isValid()) {
            for (const auto &[child, label] : children(node)) {
                if (label == segment) {
                    next = child;
                    break;
                }
            }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// The tests run in order and the first that hits is the one told; nothing is returned for a good
// name. An empty name is a fault only for something the user can operate.
std::optional<QString> nameFault(const QString &name, bool actionable, const QStringList &asSent)
{
    const QString spoken = name.trimmed();
    if (spoken.isEmpty())
        return actionable ? std::optional<QString>(QStringLiteral("no name")) : std::nullopt;
    // The first form is words joined by dots, underscores or colons, the second is camel case:
    // "walk.rest" and "sendButton" match, "Send", "send" and "Send now" do not.
    static const QRegularExpression identifier(
        QStringLiteral("^([A-Za-z][A-Za-z0-9-]*([._:][A-Za-z0-9-]+)+|[a-z]+[A-Z][A-Za-z0-9]*)$"));
    if (identifier.match(spoken).hasMatch())
        return QStringLiteral("an identifier for a name");
    if (std::none_of(spoken.cbegin(), spoken.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return QStringLiteral("a bare glyph for a name");
    static const QString chevrons
        = QStringLiteral("\u203A\u2039\u00BB\u00AB\u25B8\u25B9\u25BE\u25BF\u25B6\u25C0\u2304\u2303");
    if (std::any_of(spoken.cbegin(), spoken.cend(), [](QChar c) { return chevrons.contains(c); }))
        return QStringLiteral("a chevron spoken in the name");
    // A glyph drawn beside a text (a delete mark, a bullet) is read with it.
    static const QRegularExpression glyph(QStringLiteral("(^|\\s)[#\u2022\u25E6\u25AA](\\s|$)"));
    // Lines found in `asSent` are content and may hold such a glyph: "# Title" passes when it is
    // listed there, trimmed, and is a fault when not. "#12" and "C#" pass in any case, as the
    // glyph must stand alone between spaces or ends. Only this test makes the exception; those
    // above look at the whole name.
    QStringList drawn = spoken.split(u'\n');
    drawn.removeIf([&asSent](const QString &line) { return asSent.contains(line.trimmed()); });
    if (glyph.match(drawn.join(u'\n')).hasMatch())
        return QStringLiteral("a glyph read in the name");
    return std::nullopt;
}

QStringList nameFaults(
    QAccessibleInterface *root, const std::function<bool(QAccessibleInterface *)> &skip, const QStringList &asSent)
{
    QStringList faults;
    // A std::function, since the lambda has to call itself by name.
    const std::function<void(QAccessibleInterface *, const QString &, int)> walk = [&](QAccessibleInterface *node,
                                                                                       const QString &path, int depth) {
        if (depth > kDeepest)
            return;
        for (const auto &[child, segment] : children(node)) {
            if (hidden(child) || (skip && skip(child)))
                continue;
            // Disabled nodes are checked as well, unlike in collect(), because their names are
            // read out too.
            const QString key = path + u'/' + segment;
            // What takes typing says what it is for, as a control does.
            const bool actionable = !waysOf(child).isEmpty() || child->role() == QAccessible::EditableText;
            if (const std::optional<QString> fault = nameFault(child->text(QAccessible::Name), actionable, asSent))
                faults << key + QStringLiteral(": ") + *fault + QStringLiteral(" \"") + child->text(QAccessible::Name)
                        + u'"';
            const QAccessible::Role role = child->role();
            // Text to read (and select with the pointer) is no stop of the
            // keyboard; text selected or followed by keys may be one.
            const auto *label = qobject_cast<QLabel *>(child->object());
            const bool byKeys = label
                && (label->textInteractionFlags()
                    & (Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByKeyboard | Qt::TextEditable));
            // Being focusable is no fault for a label whose flags let keys select its text, follow
            // its links or edit it; for another static text or a graphic it is.
            if ((role == QAccessible::StaticText || role == QAccessible::Graphic) && child->state().focusable
                && !byKeys)
                faults << key + QStringLiteral(": a label that takes the keyboard");
            walk(child, key, depth + 1);
        }
    };
    if (root && root->isValid())
        walk(root, QString(), 0);
    return faults;
}

namespace {
// Compares the texts finish() writes into `focus`. A fall matches any other fall and also
// "unchanged", because where the desktop puts a lost focus is not the control's doing. Thus "fell
// to A" matches "fell to B" and "A", while "A" does not match "B", nor "fell to A" the plain move
// "B".
bool focusesMatch(const QString &a, const QString &b)
{
    const bool aFell = a.startsWith(QLatin1String("fell to "));
    const bool bFell = b.startsWith(QLatin1String("fell to "));
    const bool aStayed = a == QLatin1String("unchanged");
    const bool bStayed = b == QLatin1String("unchanged");
    const QString fell = QStringLiteral("fell to ");
    const QString aWhere = aFell ? a.mid(fell.size()) : a;
    const QString bWhere = bFell ? b.mid(fell.size()) : b;
    return aWhere == bWhere || (aFell && (bFell || bStayed)) || (bFell && aStayed);
}
} // namespace

// Requests and models arrive here sorted, so their order does not count; frames and links are
// compared in the order they came. The focus agrees when it ends on widgets of the same
// description, however it got there, or when focusesMatch() lets the difference pass.
bool Effect::matches(const Effect &other) const
{
    return requests == other.requests && frames == other.frames && models == other.models && windows == other.windows
        && opened == other.opened && treesMatch(tree, other.tree) && checked == other.checked
        && (focusWidget == other.focusWidget || focusesMatch(focus, other.focus));
}

// Reads this effect as the click's and `other` as that of another way. It compares the same fields
// by the same rules as matches(), and the two have to change together, so that effects which do
// not match give at least one line.
QStringList Effect::differences(const Effect &other) const
{
    QStringList out;
    const auto list = [&out](const char *what, const QStringList &a, const QStringList &b) {
        if (a == b)
            return;
        for (const QString &line : a) {
            if (!b.contains(line))
                out << QStringLiteral("%1 only after the click: %2").arg(QLatin1String(what), line);
        }
        for (const QString &line : b) {
            if (!a.contains(line))
                out << QStringLiteral("%1 only this way: %2").arg(QLatin1String(what), line);
        }
        if (out.isEmpty()) {
            // The same lines, in another order or number: the first place they part.
            qsizetype i = 0;
            while (i < a.size() && i < b.size() && a[i] == b[i])
                ++i;
            out << QStringLiteral("%1 parts at line %2: after the click \"%3\", this way \"%4\"")
                       .arg(QLatin1String(what))
                       .arg(i)
                       .arg(a.value(i), b.value(i));
        }
    };
    list("request", requests, other.requests);
    list("frame", frames, other.frames);
    list("model", models, other.models);
    list("window", windows, other.windows);
    list("link", opened, other.opened);
    // list() compares line by line, and without this test it would report rows that merely
    // scrolled in or out of sight.
    if (!treesMatch(tree, other.tree))
        list("tree", tree, other.tree);
    if (focusWidget != other.focusWidget && !focusesMatch(focus, other.focus))
        out << QStringLiteral("focus: %1 after the click, %2 this way").arg(focus, other.focus);
    if (checked != other.checked)
        out << QStringLiteral("checked: %1 after the click, %2 this way").arg(checked, other.checked);
    return out;
}

QString Effect::summary() const
{
    QStringList parts;
    if (!requests.isEmpty())
        parts << QStringLiteral("requests %1").arg(requests.join(u','));
    if (!frames.isEmpty())
        parts << QStringLiteral("%1 frames").arg(frames.size());
    if (!models.isEmpty())
        parts << QStringLiteral("models %1").arg(models.join(u','));
    if (!opened.isEmpty())
        parts << QStringLiteral("links %1").arg(opened.join(u','));
    // The number of windows is always told, so the summary is never empty. The other parts appear
    // only when there is something to tell, and the tree is left out.
    parts << QStringLiteral("%1 windows").arg(windows.size());
    if (focus != QLatin1String("unchanged"))
        parts << QStringLiteral("focus %1").arg(focus);
    if (!checked.isEmpty())
        parts << checked;
    return parts.join(QStringLiteral("; "));
}

// digest() starts with a node's children, so the window gets its line here, and depth 1 indents
// its content below it. A window without an accessible interface still leaves this line.
QStringList treeDigest()
{
    QStringList lines;
    for (QWidget *window : windowsShown()) {
        lines << QStringLiteral("window ") + QString::fromLatin1(window->metaObject()->className()) + u':'
                + window->objectName();
        if (QAccessibleInterface *node = QAccessible::queryAccessibleInterface(window))
            digest(node, 1, lines);
    }
    return lines;
}

// The title is part of the text, so an action that only retitles a window shows as a difference
// too.
QStringList shownWindows()
{
    QStringList out;
    for (QWidget *window : windowsShown())
        out << QString::fromLatin1(window->metaObject()->className()) + u':' + window->objectName()
                + QStringLiteral(" '") + window->windowTitle() + u'\'';
    return out;
}

// ---------------------------------------------------------------- recording

Recorder::Recorder(WalkApp &app)
    : m_app(app)
{
}

// The connected lambdas write to members, and members are destroyed before the QObject base drops
// its connections. Cutting them here keeps a late signal from reaching a half destroyed recorder.
Recorder::~Recorder()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
}

// The connections outlive a recording, so changes also arrive between two runs and are dropped
// here.
void Recorder::note(const QString &change)
{
    if (!m_recording)
        return;
    // Where the keyboard and the pointer are, and what the layout measured,
    // are told by the focus of the effect, not by the models.
    static const QSet<QString> moves {
        QStringLiteral("shell.isSessionListFocused"),
        QStringLiteral("shell.isChatFocused"),
        QStringLiteral("shell.focusRingsFromKeyboard"),
        QStringLiteral("shell.isComposerFocused"),
        QStringLiteral("shell.sidebarHoverOverride"),
        QStringLiteral("shell.chatReplyHoverOverride"),
        QStringLiteral("shell.sidebarFolderHoverOverride"),
        QStringLiteral("shell.sidebarPointerFolder"),
        QStringLiteral("shell.sidebarFolderHoverPinnedOff"),
        QStringLiteral("shell.detailWidth"),
        QStringLiteral("shell.sessionContentHeight"),
        QStringLiteral("shell.isWindowNarrow"),
        QStringLiteral("shell.isAttended"),
        QStringLiteral("session.draftCaret"),
        QStringLiteral("session.composerEditorHeight"),
    };
    if (!moves.contains(change))
        m_models.insert(change);
}

// Connects anew for each recording, so windows and sessions that came since the last one are
// followed. Those that appear while a recording runs are not.
void Recorder::follow()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    const QMetaEnum shellFields = QMetaEnum::fromType<ShellState::Field>();
    const QMetaEnum storeFields = QMetaEnum::fromType<AppStore::Field>();
    const QMetaEnum sessionFields = QMetaEnum::fromType<SessionState::Field>();
    for (MainWindow *window : m_app.windows->windows()) {
        m_connections << connect(
            &window->shell(), &ShellState::changed, this, [this, shellFields](ShellState::Field f) {
                // The text is made from the enumerator's own name. The entries of the list in
                // note() have to be spelled the same, or the change they mean to leave out is
                // recorded.
                note(QStringLiteral("shell.") + QLatin1String(shellFields.valueToKey(int(f))));
            });
    }
    AppStore &store = m_app.store();
    m_connections << connect(&store, &AppStore::changed, this, [this, storeFields](AppStore::Field f) {
        note(QStringLiteral("store.") + QLatin1String(storeFields.valueToKey(int(f))));
    });
    for (const QString &id : store.sessionIDs()) {
        SessionState *state = store.existingState(id);
        // An id in the store's list may have no state yet, and then there is nothing to follow.
        if (!state)
            continue;
        m_connections << connect(state, &SessionState::changed, this, [this, sessionFields](SessionState::Field f) {
            note(QStringLiteral("session.") + QLatin1String(sessionFields.valueToKey(int(f))));
        });
    }
}

// follow() goes first, since it empties the connections to which the focus watch is then added.
// Recording is switched on last, when all the starting points are taken.
void Recorder::start(QObject *element, bool clickFocuses)
{
    follow();
    m_fell = false;
    m_connections << connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *) {
        // A widget that loses the keyboard while it is hidden or disabled did not pass it on but
        // had it taken away. This has to be caught at the moment of the change, as the widget may
        // be back by the time finish() looks.
        if (m_recording && old && (!old->isVisible() || !old->isEnabled()))
            m_fell = true;
    });
    m_clickFocuses = clickFocuses;
    m_hadFocus = QApplication::focusWidget() != nullptr;
    auto *widget = qobject_cast<QWidget *>(element);
    m_elementText = widget ? describe(widget) : QString();
    m_models.clear();
    // Only lengths are kept: the logs go on growing through the run, and finish() reads them from
    // here to their end.
    m_requests = m_app.server.requests().size();
    m_frames = m_app.server.frames().size();
    m_opened = g_linksOpened.size();
    m_elsewhere = httpRequestsElsewhere().size();
    m_recording = true;
}

// `root` is a function because the action may replace the tree, so it is asked only once
// everything has settled. `element` and `focusBefore` turn null by themselves when their objects
// are deleted.
Effect Recorder::finish(const std::function<QAccessibleInterface *()> &root, const QString &key,
    QPointer<QObject> element, QPointer<QWidget> focusBefore)
{
    Effect effect;
    // The extra line goes into the requests, so a run that never settled cannot match one that
    // did.
    if (!settle(m_app))
        effect.requests << QStringLiteral("(the app never settled)");
    m_recording = false;
    // Ids the app makes up (of a new session, a prompt) read the same in every run.
    const QStringList known = m_app.store().sessionIDs();
    const auto madeUp = [&known](QString text) -> QString {
        static const QRegularExpression uuid(
            QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
        QString out;
        qsizetype last = 0;
        for (QRegularExpressionMatchIterator it = uuid.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += text.mid(last, match.capturedStart() - last);
            // An id the store lists stays, since it tells which session was meant; any other is
            // replaced. `last` is the end of the previous match, from where the text in between is
            // copied unchanged.
            out += known.contains(match.captured()) ? match.captured() : QStringLiteral("<made-up id>");
            last = match.capturedEnd();
        }
        return out + text.mid(last);
    };
    const QList<TestSessionServer::Request> &requests = m_app.server.requests();
    for (qsizetype i = m_requests; i < requests.size(); ++i)
        effect.requests << madeUp(QString::fromLatin1(requests[i].method + ' ' + requests[i].target + ' ')
            + normalised(QString::fromUtf8(requests[i].body)));
    // Requests may reach the server in any order, so they are sorted before two runs are compared.
    // The frames below keep the order in which they came.
    effect.requests.sort();
    const QList<QByteArray> &frames = m_app.server.frames();
    for (qsizetype i = m_frames; i < frames.size(); ++i)
        effect.frames << madeUp(normalised(QString::fromUtf8(frames[i])));
    effect.models = QStringList(m_models.cbegin(), m_models.cend());
    effect.models.sort();
    effect.windows = shownWindows();
    effect.opened = g_linksOpened.mid(m_opened);
    for (const QString &url : httpRequestsElsewhere().mid(m_elsewhere))
        effect.requests << QStringLiteral("elsewhere ") + url;
    effect.tree = treeDigest();
    // The keyboard stays where it was, or goes to the element (a click
    // focuses what it clicks; a part a list paints focuses its list).
    QWidget *focus = QApplication::focusWidget();
    // Null for a deleted element and for one that is no widget; then only focusBefore and the text
    // kept by start() can show that the focus stayed. With a widget, the focus may also be inside
    // it or on its proxy. A focused ancestor counts only if it is a scroll area, such as the list
    // around a clicked row.
    auto *owner = qobject_cast<QWidget *>(element.data());
    // A click that rebuilds what it clicks leaves the keyboard on the new one.
    const bool stayed = !focus || focus == focusBefore || (!m_elementText.isEmpty() && describe(focus) == m_elementText)
        || (owner
            && (focus == owner || owner->focusProxy() == focus || owner->isAncestorOf(focus)
                || (focus->isAncestorOf(owner) && qobject_cast<QAbstractScrollArea *>(focus))));
    // The widget that held the keyboard (the clicked one, for a click that
    // focuses) went: the desktop moved the focus on.
    // (A hidden or disabled widget gives the focus up as one gone does, also
    // one that came back since.)
    const auto gone = [](const QWidget *w) { return !w || !w->isVisible() || !w->isEnabled(); };
    // When the click focuses, the clicked widget should hold the keyboard, so that one is looked
    // at, otherwise the earlier holder. A null focusBefore can mean that nothing had the focus or
    // that its widget was deleted, and m_hadFocus tells the two apart.
    const bool fell = m_fell || (m_clickFocuses ? gone(owner) : (m_hadFocus && gone(focusBefore)));
    effect.focusWidget = describe(focus);
    if (stayed)
        effect.focus = QStringLiteral("unchanged");
    else
        effect.focus = (fell ? QStringLiteral("fell to ") : QString()) + describe(focus);
    // The key is looked up afresh, as the node may have been rebuilt. `checked` stays empty for a
    // node that cannot be checked.
    if (QAccessibleInterface *node = find(root(), key)) {
        const QAccessible::State state = node->state();
        if (state.checkable)
            effect.checked = state.checked ? QStringLiteral("checked") : QStringLiteral("unchecked");
    } else {
        effect.checked = QStringLiteral("gone");
    }
    return effect;
}

// Repeats a round of running events and waiting for the server until a whole round brings no new
// request or frame. Returns false when a wait times out or 20 rounds pass without such a quiet
// one.
bool settle(WalkApp &app)
{
    // Counts on over all calls, so each ping has a payload of its own. The pongs are searched by
    // content, and a repeated "walk-1" would be found at once from an earlier wait.
    static int barrier = 0;
    const QUrl server = app.server.baseUrl();
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const qsizetype requests = app.server.requests().size();
        const qsizetype frames = app.server.frames().size();
        // The probe counts for the whole process, so the wait below takes off what was begun
        // before this app: with 12 begun and 5 at its start, the server must have logged 7.
        const qint64 begun = httpRequestsBegun(server);
        // Every request begun is answered: the server has them all.
        if (!QTest::qWaitFor(
                [&] { return httpRequestsBegun(server) - app.httpBegunAtStart() <= app.server.requests().size(); },
                kEventuallyMs))
            return false;
        // A pong comes after every frame the app wrote before it.
        if (app.server.openSocketCount() > 0) {
            const QByteArray payload = "walk-" + QByteArray::number(++barrier);
            app.server.sendPing(payload);
            if (!QTest::qWaitFor([&] { return app.server.pongs().contains(payload); }, kEventuallyMs))
                return false;
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The numbers from the top of the round are compared after the last events have run,
        // because handling an answer may send the next request. If so, another round follows.
        if (requests == app.server.requests().size() && frames == app.server.frames().size()
            && begun == httpRequestsBegun(server))
            return true;
    }
    return false;
}

void installProbes()
{
    // Qt takes ownership of the factory and deletes the one set before, so it needs no pointer
    // here.
    QNetworkProxyFactory::setApplicationProxyFactory(new CountingProxyFactory);
    if (!g_links)
        g_links = new LinkCatcher(qApp);
    // Only these schemes are caught; a link with another still goes to the desktop. removeProbes()
    // has to name the same ones.
    for (const char *scheme : { "http", "https", "mailto", "file" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), g_links, "open");
}

void removeProbes()
{
    // The handlers are unset before the object they call is deleted below.
    for (const char *scheme : { "http", "https", "mailto", "file" })
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // Passing null makes Qt delete the counting factory. The counts themselves are globals and
    // stay.
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
    delete g_links;
}

qint64 httpRequestsBegun(const QUrl &server)
{
    const QMutexLocker lock(&g_httpLock);
    // An address nothing was sent to gives 0.
    return g_httpBegun.value(authority(server));
}

QStringList httpRequestsElsewhere()
{
    const QMutexLocker lock(&g_httpLock);
    // Returned as a copy, made while the lock is held.
    return g_httpElsewhere;
}

// A reference to the live list, which grows as links are opened; a caller that wants to compare
// later has to copy it.
const QStringList &linksOpened()
{
    return g_linksOpened;
}

// A widget inside a scroll area is scrolled into sight first, as a hand would.
void bringIntoView(QWidget *widget)
{
    // Goes from the innermost scroll area outwards, running events after each so that the next one
    // works with the new positions. A null widget does nothing. Views that are no QScrollArea are
    // not scrolled.
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up && !up->isWindow(); up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(widget, 0, 0);
            QCoreApplication::processEvents();
        }
    }
}

// Tab from the list's start until the part holds the keyboard, as a
// keyboard user reaches it; false when Tab leaves the list first.
bool tabToPart(QAccessibleInterface *root, const QString &key, QString *why)
{
    QAccessibleInterface *node = find(root, key);
    QWidget *list = node ? keyList(node) : nullptr;
    if (!list) {
        *why = QStringLiteral("no list to focus");
        return false;
    }
    // A widget in an inactive window does not get the keyboard, so the window is activated before
    // the focus is set and waited for.
    QApplication::setActiveWindow(list->window());
    list->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([list] { return list->hasFocus(); }, kEventuallyMs)) {
        *why = QStringLiteral("its list takes no focus");
        return false;
    }
    // The keys go to the window and not to the list, so Qt passes each to whatever widget holds
    // the focus by then.
    QWindow *window = list->window()->windowHandle();
    // The limit ends the loop for a list in which Tab goes round and round without reaching the
    // part.
    for (int step = 0; step < 120; ++step) {
        // Looked up at each step, since the list may rebuild its parts as the focus moves. It is
        // asked before the key is sent, so a part that already has the focus needs no Tab.
        if (QAccessibleInterface *part = find(root, key); part && part->state().focused)
            return true;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || (focus != list && !list->isAncestorOf(focus))) {
            *why = QStringLiteral("Tab leaves its list before it reaches it");
            return false;
        }
        QTest::keyClick(window, Qt::Key_Tab);
    }
    *why = QStringLiteral("Tab never reaches it");
    return false;
}

// A painted part has no widget to give the focus to and is reached with Tab. `why` is written only
// on failure and must not be null.
bool focus(QAccessibleInterface *root, const QString &key, QString *why)
{
    QAccessibleInterface *node = find(root, key);
    QWidget *widget = node ? ownWidget(node) : nullptr;
    if (node && !widget)
        return tabToPart(root, key, why);
    if (!widget) {
        *why = QStringLiteral("no widget to focus");
        return false;
    }
    bringIntoView(widget);
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([widget] { return widget->hasFocus(); }, kEventuallyMs)) {
        *why = QStringLiteral("it takes no focus (the focus is on %1)").arg(describe(QApplication::focusWidget()));
        return false;
    }
    return true;
}

// Does nothing for an unknown key, nor for a painted part, for which ownWidget() gives null.
void reveal(QAccessibleInterface *root, const QString &key)
{
    if (QAccessibleInterface *node = find(root, key))
        bringIntoView(ownWidget(node));
}

// True means that the input was sent, not that it had an effect; that is for finish() to tell. The
// two key ways need a call of focus() first.
bool act(QAccessibleInterface *root, const QString &key, Way way, QString *why)
{
    QAccessibleInterface *node = find(root, key);
    if (!node) {
        *why = QStringLiteral("not found");
        return false;
    }
    switch (way) {
    case Way::click: {
        QWidget *widget = ownWidget(node);
        bringIntoView(widget);
        // Read after the scrolling, which moves it. The rectangle is in screen coordinates and is
        // mapped into the window for the click.
        const QRect rect = node->rect();
        QWidget *owner = ownerWidget(node);
        QWindow *window = node->window();
        // A node may name no window of its own, and then the one of the widget behind it takes the
        // click.
        if (!window && owner)
            window = owner->window()->windowHandle();
        if (!window || rect.isEmpty()) {
            *why = QStringLiteral("no place to click");
            return false;
        }
        const QPoint at = rect.center();
        // What lies under the middle of it in its window (the desktop's own
        // finding of windows plays no part offscreen).
        QWidget *top = owner ? owner->window() : nullptr;
        QWidget *under = top ? top->childAt(top->mapFromGlobal(at)) : nullptr;
        // A widget that leaves the pointer to the one under it (a part its
        // parent paints and handles) is clicked through that one.
        const bool passesThrough
            = widget && under && widget->testAttribute(Qt::WA_TransparentForMouseEvents) && under->isAncestorOf(widget);
        // A widget a scroll area shows only in part, its middle out of sight.
        if (widget && !widget->visibleRegion().contains(widget->mapFromGlobal(at))) {
            *why = QStringLiteral("out of view");
            return false;
        }
        // The click goes to whatever lies on top, so with another widget there it would try the
        // wrong control. A child of the widget may lie there. `under` is null where the window has
        // no child at that point, and this is not held against the element.
        if (widget && under && under != widget && !widget->isAncestorOf(under) && !passesThrough) {
            *why = QStringLiteral("its middle lies under %1").arg(describe(under));
            return false;
        }
        // A part a list paints, scrolled (partly) out of its view.
        if (!widget && owner && (!under || (under != owner && !owner->isAncestorOf(under)))) {
            *why = QStringLiteral("out of view");
            if (qEnvironmentVariableIsSet("HALVERY_WALK_VERBOSE"))
                qInfo().noquote() << key << "out of view: under" << describe(under) << "owner" << describe(owner)
                                  << rect << QRect(owner->mapToGlobal(QPoint()), owner->size());
            return false;
        }
        // Drawn before the click, so each image shows what the click is about to meet: the
        // element's rectangle in red and a circle at the point to be clicked.
        if (qEnvironmentVariableIsSet("HALVERY_WALK_SHOTS") && owner) {
            static int shot = 0;
            QWidget *top = owner->window();
            QImage image(top->size(), QImage::Format_ARGB32_Premultiplied);
            top->render(&image);
            QPainter p(&image);
            p.setPen(QPen(Qt::red, 2));
            p.drawRect(QRect(top->mapFromGlobal(rect.topLeft()), rect.size()));
            p.drawEllipse(top->mapFromGlobal(at), 4, 4);
            p.end();
            image.save(QStringLiteral("/tmp/walk-shot-%1.png").arg(++shot, 3, 10, QLatin1Char('0')));
            qInfo().noquote() << "shot" << shot << key;
        }
        // As a hand does: onto the element, then the click.
        QTest::mouseMove(window, window->mapFromGlobal(at));
        QTest::mouseClick(window, Qt::LeftButton, {}, window->mapFromGlobal(at));
        return true;
    }
    case Way::press:
    case Way::toggle:
    case Way::showMenu: {
        const QString name = way == Way::press ? QAccessibleActionInterface::pressAction()
            : way == Way::toggle               ? QAccessibleActionInterface::toggleAction()
                                               : QAccessibleActionInterface::showMenuAction();
        // The action interface is used without a null test, because waysOf() offers these three
        // ways only to a node that names the action. Callers must pass a way the element was
        // listed with.
        node->actionInterface()->doAction(name);
        return true;
    }
    case Way::space:
    case Way::enter: {
        QWidget *widget = ownWidget(node);
        // A widget is asked itself. For a painted part the list holds the keyboard, so the part's
        // own accessible state tells whether it is the current one. Without this test the key
        // would operate whichever control has the focus.
        const bool holds = widget ? widget->hasFocus() : bool(node->state().focused);
        QWidget *target = widget ? widget : keyList(node);
        if (!holds || !target) {
            *why = QStringLiteral("it lost the focus to %1").arg(describe(QApplication::focusWidget()));
            return false;
        }
        QTest::keyClick(target->window()->windowHandle(), way == Way::space ? Qt::Key_Space : Qt::Key_Return);
        return true;
    }
    }
    return false;
}

} // namespace halvery::test::walk

#include "AccessibleWalk.moc"
