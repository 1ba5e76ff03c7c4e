// The suggestion popup offscreen: captions, row layouts and their columns,
// the 140-px cap with scrolling to the highlighted row, clicks, and renders of
// commands, mentions and folders in both appearances.

#include "platform/DesktopColorScheme.h"
#include "store/prefs/AppearancePreferences.h"
#include "ComposerTestLook.h"
#include "support/TestMain.h"
#include "ui/composer/SlashSuggestions.h"
#include "ui/composer/SuggestionRow.h"
#include "ui/kit/RelativeDate.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

// The fixed present, in milliseconds since the epoch. The popups here get it through setNow, so
// session ages and the rendered pictures don't change with the day the test runs.
constexpr double kNowMs = 1'750'000'000'000.0;

CommandInfo command(const QString &name, const QString &description = QString(), const QString &hint = QString())
{
    return CommandInfo { name, description, hint, std::nullopt };
}

// Makes command0, command1 and so on, each with a description. The number alone decides whether
// the popup stays short (2 entries) or hits its height cap (8 entries); zero gives an empty list.
QList<ComposerSuggestion> commands(int count)
{
    QList<ComposerSuggestion> out;
    for (int i = 0; i < count; ++i)
        out.append(command(QStringLiteral("command%1").arg(i), QStringLiteral("Does thing %1").arg(i)));
    return out;
}

ComposerSuggestion agent(const QString &name, const QString &description)
{
    return AgentEntry { name, description, std::nullopt, std::nullopt };
}

// The shown name is the part after the last slash, so "src/ui/composer" becomes "composer", and a
// path with no slash is its own name.
ComposerSuggestion file(const QString &path, bool isDirectory = false)
{
    return FolderFile { path, path.section(u'/', -1), isDirectory };
}

// SessionMention takes its time in seconds while kNowMs is in milliseconds, hence the division.
// With hoursAgo = 2, 1,750,000,000,000 less 7,200,000 gives 1,749,992,800 seconds.
ComposerSuggestion session(const QString &id, const QString &title, double hoursAgo)
{
    return SessionMention { id, title, QStringLiteral("/Users/u/code/halvery"), (kNowMs - hoursAgo * 3'600'000) / 1000,
        true };
}

// Two agents, two sessions and two files, in that order. Tests address these entries by index: 0
// and 1 are agents, 2 and 3 sessions, 4 and 5 files, and captions stand before 0, 2 and 4.
// Reordering or inserting an entry changes the expectations of the caption, click, screen reader
// and render tests.
QList<ComposerSuggestion> mixedMentions()
{
    return { agent("reviewer", "Reviews a change for **correctness**, style and `tests`; use it before merging."),
        agent("tree-walker", QString()), session("s1", "Tidy the Ünïcode parser", 2),
        session("s2", "Release notes for 2.4", 30), file("src/store/composer/MentionSource.cpp"),
        file("src/ui/composer", true) };
}

QList<ComposerSuggestion> folders()
{
    return { FolderEntry { "/Users/u/code/halvery", "halvery", true },
        FolderEntry { "/home/w/projects/a very long folder name indeed/with/depth", "depth", false },
        FolderEntry { "/srv/app", "app", true } };
}

// Group headers with and without a fold, painted one under the other.
class HeaderStrip : public QWidget
{
public:
    HeaderStrip()
    {
        setAutoFillBackground(true);
        // Room for three headers at a 24-pixel step, with 4 pixels above and 4 below: 80 in all.
        // The start value and the step in paintEvent must match this.
        resize(240, 3 * 24 + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const SuggestionGroupHeader headers[]
            = { { "Files", std::nullopt }, { "Project agents", SuggestionGroupHeader::Fold { true, 3 } },
                  { "Plug-in agents", SuggestionGroupHeader::Fold { false, 0 } } };
        double y = 4;
        for (const SuggestionGroupHeader &header : headers) {
            // The appearance is read at each paint, not stored, so one strip follows whatever
            // appearance the running test has set.
            header.paint(painter, QPointF(10, y), width() - 20, AppLook::current().isDark());
            y += 24;
        }
    }
};

// A popup at a fixed width, shown offscreen and sized to its height.
struct Popup
{
    SlashSuggestions view;
    explicit Popup(const QList<ComposerSuggestion> &matches, int width = 420)
    {
        // The clock goes in before the matches, so anything worked out from the entries already
        // uses the fixed time. The height is asked for last, since it depends on both the matches
        // and the width.
        view.setNow([] { return kNowMs; });
        view.setMatches(matches);
        view.resize(width, view.heightForWidth(width));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    int scroll() const { return view.verticalScrollBar()->value(); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name. As a Q_OBJECT class inside a .cpp file, it needs the
// .moc include at the end of the file to link.
class SlashSuggestionsTest : public QObject
{
    Q_OBJECT
private:
    // Shared by all the tests: installed once before the first and uninstalled after the last. It
    // holds the preferences that switch the appearance and gives the paths for the saved pictures.
    ComposerTestLook m_look;

    // Shows the widget, grabs it and saves a PNG. The picture is written before its content is
    // checked, so an empty render still leaves a file to look at.
    void render(QWidget *widget, const QString &name)
    {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        // Lets queued layout and paint events run, so that the grab shows the settled state.
        QCoreApplication::processEvents();
        const QPixmap pixmap = widget->grab();
        const QString file = m_look.pngPath(name);
        QVERIFY2(pixmap.save(file), qPrintable(file));
        const QImage image = pixmap.toImage();
        QVERIFY2(hasContent(image, QPoint(image.width() / 2, 0)), qPrintable(name + " renders empty"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If this fails, Qt Test skips the test functions, so none runs without the installed
        // look.
        QVERIFY(m_look.install(QStringLiteral("composer")));
    }
    void cleanupTestCase()
    {
        m_look.uninstall();
    }
    // Runs before each test function and each data row. Without it, the dark row of renders would
    // carry its appearance into whatever runs after it.
    void init() { m_look.prefs.setAppearance(QStringLiteral("light")); }

    void captions_data()
    {
        QTest::addColumn<QList<ComposerSuggestion>>("matches");
        QTest::addColumn<QStringList>("captions"); // one per entry, "" for none
        QTest::newRow("commands only") << commands(3) << QStringList { "", "", "" };
        QTest::newRow("files once") << QList<ComposerSuggestion> { file("a"), file("b") }
                                    << QStringList { "Files", "" };
        // A caption depends only on the entry just before: it appears wherever the kind changes.
        // Files that return after an agent therefore get a second "Files" caption, and nothing is
        // regrouped.
        QTest::newRow("a kind coming back") << QList<ComposerSuggestion> { file("a"), file("b"), agent("x", ""),
            file("c") } << QStringList { "Files", "", "Agents", "Files" };
        QTest::newRow("mixed mentions") << mixedMentions() << QStringList { "Agents", "", "Sessions", "", "Files", "" };
    }
    void captions()
    {
        QFETCH(QList<ComposerSuggestion>, matches);
        QFETCH(QStringList, captions);
        Popup popup(matches);
        for (qsizetype i = 0; i < matches.size(); ++i) {
            // An entry with no caption yields nullopt, which turns into a null string here;
            // QString treats null and "" as equal, so it matches the "" in the table.
            QCOMPARE(SlashSuggestions::groupHeader(matches, i).value_or(QString()), captions[i]);
            // The text and the geometry must agree: a header rectangle takes up space exactly
            // where there is a caption.
            QCOMPARE(popup.view.headerRect(i).isEmpty(), captions[i].isEmpty());
            QVERIFY(popup.view.rowRect(i).height() >= SlashSuggestions::kRowMinHeight);
        }
    }

    void heightCapAndScrolling()
    {
        Popup popup(commands(8));
        QCOMPARE(popup.view.height(), SlashSuggestions::kMaxHeight);
        // The content height counts all eight rows, including those past the cap, which is what
        // leaves something to scroll.
        QVERIFY(popup.view.contentHeight() >= 8 * SlashSuggestions::kRowMinHeight);
        QCOMPARE(popup.scroll(), 0);
        popup.view.setHighlightedIndex(7);
        QVERIFY(popup.scroll() > 0);
        const QRectF last = popup.view.rowRect(7);
        // rowRect is in viewport coordinates and moves with the scroll position. After scrolling
        // down, the last row's bottom edge sits exactly on the viewport's bottom edge, not higher.
        QCOMPARE(last.bottom(), double(popup.view.viewport()->height())); // by the least amount
        popup.view.setHighlightedIndex(0);
        QCOMPARE(popup.scroll(), 0);

        Popup shortList(commands(2));
        // Below the cap the popup is as tall as its content. Row heights can be fractional while
        // widget heights are whole pixels, so the value is rounded up and the last row is not
        // clipped.
        QCOMPARE(shortList.view.height(), int(std::ceil(shortList.view.contentHeight())));
        QVERIFY(shortList.view.height() < SlashSuggestions::kMaxHeight);
    }

    // An index outside the list removes the highlight but does not move the list. The values tried
    // are -1, 8 (one past the last of eight rows) and 99.
    void outOfRangeHighlight()
    {
        Popup popup(commands(8));
        popup.view.setHighlightedIndex(3);
        const int scroll = popup.scroll();
        // A point near the right edge at the middle of row 3. It is computed once, so the
        // unchanged scroll position checked in the loop is also what keeps it on row 3.
        const QPoint probe(popup.view.width() - 20, int(popup.view.rowRect(3).center().y()));
        const QColor highlighted = popup.view.grab().toImage().pixelColor(probe);
        for (const qint64 index : { qint64(-1), qint64(8), qint64(99) }) {
            popup.view.setHighlightedIndex(index);
            QCOMPARE(popup.scroll(), scroll);
            const QImage image = popup.view.grab().toImage();
            QVERIFY(image.pixelColor(probe) != highlighted);
            // The colour must not merely differ from the highlight; it must equal that of row 2,
            // which was never highlighted.
            QCOMPARE(image.pixelColor(probe), image.pixelColor(probe.x(), int(popup.view.rowRect(2).center().y())));
        }
    }

    // Nothing under the popup shows through its rows: over a red card the
    // panel keeps the plain window colour.
    void popupIsOpaque()
    {
        QWidget host;
        host.resize(460, 400);
        QPalette red = host.palette();
        red.setColor(QPalette::Window, Qt::red);
        host.setPalette(red);
        host.setAutoFillBackground(true);
        SlashSuggestions view(&host);
        view.setNow([] { return kNowMs; });
        view.setMatches(commands(3));
        view.setGeometry(10, 10, 420, view.heightForWidth(420));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QImage image = host.grab().toImage();
        const QColor panel = AppPalette::system(SystemColor::windowBackground, AppLook::current().isDark());
        // Row 1 is probed because row 0 is highlighted as soon as matches are set and would show
        // the highlight colour. rowRect is relative to the popup, so the popup's top is added to
        // reach host coordinates.
        const QPoint probe(view.geometry().right() - 4, view.geometry().top() + int(view.rowRect(1).center().y()));
        // Compared as plain RGB values, since QColor's own equality also takes in the colour's
        // format and its finer 16-bit channels.
        QCOMPARE(image.pixelColor(probe).rgb(), panel.rgb());
    }

    void clicksAcceptTheRow()
    {
        Popup popup(mixedMentions());
        QList<QString> accepted;
        popup.view.setOnAccept([&](const ComposerSuggestion &entry) { accepted << entry.id(); });
        // On the agent's Markdown description: the row takes the click.
        const SuggestionRowLayout &layout = popup.view.rowLayout(0);
        // The width is the list's less the padding on both sides, which is the space a row has for
        // its content. The result is a reference into the layout, so it can be used only as long
        // as that layout lives.
        const auto &geometry = layout.geometry(popup.view.listWidth() - 2 * SlashSuggestions::kRowPaddingX, false);
        const auto description = std::find_if(geometry.placed.cbegin(), geometry.placed.cend(),
            [](const SuggestionRowLayout::Placed &p) { return p.markdown != nullptr; });
        QVERIFY(description != geometry.placed.cend());
        const QRectF row = popup.view.rowRect(0);
        // Placed rectangles start at the row's content edge, so the left padding is added back to
        // get a viewport position.
        const QPoint onDescription(
            int(SlashSuggestions::kRowPaddingX + description->rect.center().x()), int(row.center().y()));
        QTest::mouseClick(popup.view.viewport(), Qt::LeftButton, {}, onDescription);
        QCOMPARE(accepted, QStringList { "agent:reviewer" });
        // The empty right-hand end of a row; a caption is no row.
        QTest::mouseClick(popup.view.viewport(), Qt::LeftButton, {},
            QPoint(popup.view.width() - 3, int(popup.view.rowRect(1).center().y())));
        // Entry 2 is the first session, so this clicks the "Sessions" caption above it. The
        // expected list has no third id because of that.
        QTest::mouseClick(popup.view.viewport(), Qt::LeftButton, {}, popup.view.headerRect(2).center().toPoint());
        QCOMPARE(accepted, (QStringList { "agent:reviewer", "agent:tree-walker" }));
        // Pressed in one row and released in another accepts nothing.
        QTest::mousePress(popup.view.viewport(), Qt::LeftButton, {}, popup.view.rowRect(0).center().toPoint());
        QTest::mouseRelease(popup.view.viewport(), Qt::LeftButton, {}, popup.view.rowRect(1).center().toPoint());
        QCOMPARE(accepted.size(), 2);
    }

    // To a screen reader the popup is a list: each caption a heading, each
    // entry named by the texts of its row (whole; Markdown as it shows), the
    // highlighted entry selected, and focused in the active window (the keys
    // stay in the editor), each accepted by its press action; a new list is
    // read anew.
    void readByAScreenReader()
    {
        Popup popup(mixedMentions());
        QStringList accepted;
        popup.view.setOnAccept([&](const ComposerSuggestion &entry) { accepted << entry.id(); });
        popup.view.activateWindow();
        // The focused state checked below is set only in the active window, so the test must wait
        // for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&popup.view));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&popup.view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Suggestions"));
        QStringList headings;
        QStringList entries;
        // Maps an entry's index to its child index, because headings are children too. With three
        // captions and six entries this becomes 1, 2, 4, 5, 7, 8, so entry 3 is child 5.
        QList<int> entryChildren;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *row = list->child(i);
            QVERIFY(row && row->isValid());
            QCOMPARE(list->indexOfChild(row), i);
            if (row->role() == QAccessible::Heading) {
                headings << row->text(QAccessible::Name);
                QVERIFY(!row->state().selectable);
                QVERIFY(row->actionInterface()->actionNames().isEmpty());
                continue;
            }
            QCOMPARE(row->role(), QAccessible::ListItem);
            QVERIFY(row->state().selectable);
            entries << row->text(QAccessible::Name);
            entryChildren << i;
        }
        QCOMPARE(headings, (QStringList { "Agents", "Sessions", "Files" }));
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries[0],
            QStringLiteral("reviewer, Reviews a change for correctness, style and tests; use it before merging."));
        QCOMPARE(entries[1], QStringLiteral("tree-walker"));
        // Only the start and end of a session's name are fixed here: the title comes first and the
        // relative date last.
        QVERIFY2(entries[2].startsWith(QStringLiteral("Tidy the Ünïcode parser, "))
                && entries[2].endsWith(RelativeDate::named(kNowMs - 2 * 3'600'000, kNowMs)),
            qPrintable(entries[2]));
        QCOMPARE(entries[4], QStringLiteral("MentionSource.cpp, src/store/composer/MentionSource.cpp"));
        // A folder is marked by a slash after its name, but its path is read without one.
        QCOMPARE(entries[5], QStringLiteral("composer/, src/ui/composer"));
        // Where each row is painted.
        QCOMPARE(list->child(entryChildren[3])->rect(),
            QRect(popup.view.viewport()->mapToGlobal(popup.view.rowRect(3).toAlignedRect().topLeft()),
                popup.view.rowRect(3).toAlignedRect().size()));

        // Lists the selected entries and adds -1 for each entry whose focused state differs from
        // "selected, in an active window". One comparison with a single index thus checks both
        // states for all entries.
        const auto current = [&] {
            QList<int> out;
            for (int e = 0; e < entryChildren.size(); ++e) {
                const QAccessible::State state = list->child(entryChildren[e])->state();
                if (state.selected)
                    out << e;
                if (state.focused != (state.selected && popup.view.isActiveWindow()))
                    out << -1;
            }
            return out;
        };
        // Setting matches highlights the first entry without any call to setHighlightedIndex.
        QCOMPARE(current(), QList<int> { 0 });
        popup.view.setHighlightedIndex(2);
        QCOMPARE(current(), QList<int> { 2 });

        QAccessibleActionInterface *press = list->child(entryChildren[1])->actionInterface();
        QVERIFY(press);
        QCOMPARE(press->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        // Entry 2 is highlighted at this point, yet entry 1 is accepted: the action belongs to the
        // row it is called on, not to the highlight.
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(accepted, QStringList { "agent:tree-walker" });

        // The same list interface is kept and its children are asked for again. Commands have no
        // caption, so child and entry indexes now coincide. Texts are read in the order name,
        // hint, description, and absent ones leave no stray comma.
        popup.view.setMatches({ command("review", "Review the change", "[focus]"), command("release") });
        QCOMPARE(list->childCount(), 2);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("/review, [focus], Review the change"));
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("/release"));
    }

    // A row paints what it names to a screen reader: every text of a server's
    // entry with its hidden characters as marks, none raw.
    void paintsServerTextMarked_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : { "command", "folder", "file", "agent", "session" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void paintsServerTextMarked()
    {
        const QString h = QStringLiteral("x\u202Eexe.\u200Bm");
        QFETCH(QString, kind);
        // Server text goes into several fields of an entry. The command has it on both sides of
        // the colon, so its namespace is covered as well as its name.
        const ComposerSuggestion entry = kind == u"command" ? ComposerSuggestion(command(h + u':' + h, h, h))
            : kind == u"folder" ? ComposerSuggestion(FolderEntry { QStringLiteral("/srv/") + h, h, false })
            : kind == u"file"   ? file(QStringLiteral("src/") + h)
            : kind == u"agent"  ? agent(h, QStringLiteral("Reviews ") + h)
                                : ComposerSuggestion(SessionMention {
                                   QStringLiteral("s1"), h, QStringLiteral("/srv/") + h, kNowMs / 1000, true });
        const QString marked = QStringLiteral("x\u27E8U+202E\u27E9exe.\u27E8U+200B\u27E9m");
        // A wide popup leaves room for the marks, which make the texts much longer; a cut in the
        // middle could otherwise remove part of a mark.
        Popup popup({ entry }, 900);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&popup.view);
        QString name;
        // Captions are passed over, so the name is that of the single entry. With no interface the
        // loop doesn't run, the name stays empty and the next check fails.
        for (int i = 0; list && i < list->childCount(); ++i) {
            if (list->child(i)->role() == QAccessible::ListItem)
                name = list->child(i)->text(QAccessible::Name);
        }
        QVERIFY2(name.contains(marked), qPrintable(name));
        const SuggestionRowLayout &layout = popup.view.rowLayout(0);
        const auto &geometry = layout.geometry(popup.view.listWidth() - 2 * SlashSuggestions::kRowPaddingX, false);
        QStringList painted;
        for (const SuggestionRowLayout::Placed &placed : geometry.placed) {
            // A placed piece holds only positions: its part index, then its piece index, lead back
            // to the description of what it is. Markdown text comes from the laid-out document,
            // other text from the string after shortening, and further kinds of piece are left
            // out.
            const RowPiece &piece = layout.parts().at(placed.part).pieces.at(placed.piece);
            if (piece.kind == RowPiece::Kind::markdown)
                painted << (placed.markdown ? placed.markdown->text() : QString());
            else if (piece.kind == RowPiece::Kind::text)
                painted << placed.shown;
        }
        QVERIFY(painted.join(u'|').contains(marked));
        for (const QString &text : std::as_const(painted)) {
            QVERIFY2(!text.contains(QChar(0x202E)) && !text.contains(QChar(0x200B)), qPrintable(text));
            // Each text that shows the entry is read as it is painted.
            if (text.contains(QChar(0x27E8)))
                QVERIFY2(name.contains(text.trimmed()), qPrintable(text + QStringLiteral(" not in ") + name));
        }
    }

    void commandColumns()
    {
        const QString longName = QStringLiteral("plugin:") + QString(60, u'x') + QStringLiteral("-end");
        Popup popup({ command(longName, QString(), QStringLiteral("<seventeen chars>")), command("plain") });
        const double width = popup.view.listWidth() - 2 * SlashSuggestions::kRowPaddingX;
        const auto &g = popup.view.rowLayout(0).geometry(width, false);
        QCOMPARE(g.placed.size(), 3); // name, hint, description (empty, still reserved)
        // The description column keeps its share even when there is no description, so columns
        // line up from row to row. The share is taken of the whole list width, not the padded one;
        // half a pixel is allowed for rounding.
        QVERIFY(g.parts[2].width() >= SlashSuggestions::kSecondaryShare * popup.view.listWidth() - 0.5);
        const QString shownName = g.placed[0].shown;
        // A name too long for its column is cut in the middle, so both the namespace at its start
        // and the distinguishing end stay readable.
        QVERIFY(shownName.startsWith("/plugin:x") && shownName.endsWith("-end") && shownName.contains(QChar(0x2026)));
        // The dimmed prefix is a character count that includes the slash and the colon: 1 + 6 + 1
        // = 8. A name with no colon has nothing dimmed.
        QCOMPARE(popup.view.rowLayout(0).parts()[0].pieces[0].dimPrefix, 8); // "/plugin:"
        QCOMPARE(popup.view.rowLayout(1).parts()[0].pieces[0].dimPrefix, 0);
        // A hint of 16 characters is kept whole. One of 17 is cut to 15 plus an ellipsis, so the
        // result is again 16.
        QCOMPARE(SlashSuggestions::shownHint(QString(16, u'h')), QString(16, u'h'));
        QCOMPARE(SlashSuggestions::shownHint(QString(17, u'h')), QString(15, u'h') + QChar(0x2026));
        // Cut between user-perceived characters: never half a flag.
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        // Each flag is two code points, or four UTF-16 units, so eight make 32 units. Of the 15
        // units that may stay, three flags use 12; a fourth would need 16, so it is dropped whole.
        QCOMPARE(SlashSuggestions::shownHint(france.repeated(8)), france.repeated(3) + QChar(0x2026));
    }

    void suggestionRows()
    {
        // Absent and empty descriptions reserve nothing.
        const SuggestionRow absent { "doc", "a", std::nullopt, 1, 100, false };
        const SuggestionRow empty { "doc", "a", QString(), 1, 100, true };
        QCOMPARE(absent.layout().parts().size(), 1);
        QCOMPARE(empty.layout().parts().size(), 1);
        // A large least width for the description cuts the name in the middle.
        const SuggestionRow row { "person.crop.square", QStringLiteral("begin-") + QString(80, u'm') + "-finish",
            QStringLiteral("A description"), 1, 200, false };
        // A named local is needed: taking the geometry from a temporary layout would leave the
        // reference below dangling.
        const SuggestionRowLayout layout = row.layout(); // the geometry lives in it
        const auto &g = layout.geometry(320, false);
        QVERIFY(g.parts[1].width() >= 200);
        QVERIFY2(g.placed[1].shown.startsWith("begin-") && g.placed[1].shown.endsWith("finish"),
            qPrintable(g.placed[1].shown));
        // Of the 320 pixels, 200 belong to the description, so the name must end within the
        // remaining 120 less the spacing between parts. Half a pixel is allowed for rounding.
        QVERIFY(g.placed[1].rect.right() <= 320 - 200 - SuggestionRowLayout::kPartSpacing + 0.5);
    }

    // Both arguments are in milliseconds, the moment first and the present second. Thirty hours is
    // more than one day but less than two and reads as "yesterday"; no difference at all reads as
    // "now".
    void relativeDates()
    {
        QCOMPARE(RelativeDate::named(kNowMs - 2 * 3'600'000.0, kNowMs), QStringLiteral("2 hours ago"));
        QCOMPARE(RelativeDate::named(kNowMs - 30 * 3'600'000.0, kNowMs), QStringLiteral("yesterday"));
        QCOMPARE(RelativeDate::named(kNowMs - 3 * 86'400'000.0, kNowMs), QStringLiteral("3 days ago"));
        QCOMPARE(RelativeDate::named(kNowMs, kNowMs), QStringLiteral("now"));
    }

    void renders_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }
    void renders()
    {
        QFETCH(QString, appearance);
        m_look.prefs.setAppearance(appearance);
        QList<ComposerSuggestion> withNamespaces = commands(3);
        // Each prepend puts its command in front, so the list is compact, superpowers:brainstorm,
        // command0 to command2. Highlight 1 below is therefore the command with a namespace.
        withNamespaces.prepend(command("superpowers:brainstorm", "Refine a rough idea into a design", "[topic]"));
        withNamespaces.prepend(command("compact", "Clear history but keep a summary", "<optional instructions here>"));
        const struct
        {
            const char *name;
            QList<ComposerSuggestion> matches;
            qint64 highlight;
        } cases[] = { { "commands", withNamespaces, 1 }, { "mentions", mixedMentions(), 0 },
            { "mentions-scrolled", mixedMentions(), 5 }, { "folders", folders(), 2 } };
        for (const auto &c : cases) {
            auto *frame = new QWidget;
            frame->setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(frame);
            layout->setContentsMargins(16, 16, 16, 16);
            auto *popup = new SlashSuggestions;
            popup->setNow([] { return kNowMs; });
            popup->setMatches(c.matches);
            // The layout makes the popup a child of the frame, so deleting the frame deletes the
            // popup too.
            layout->addWidget(popup);
            // 468 is the frame's 500 less a margin of 16 on each side, and 32 is the top and
            // bottom margins together. These numbers must change along with the margins.
            frame->resize(500, popup->heightForWidth(468) + 32);
            std::unique_ptr<QWidget> owner(frame);
            frame->show();
            // Set after the frame is shown, when the popup has its real height, so that scrolling
            // to the row is worked out from the final size.
            popup->setHighlightedIndex(c.highlight);
            render(frame, QString::fromLatin1(c.name));
            QVERIFY(popup->height() <= SlashSuggestions::kMaxHeight);
            // Each case has at least three entries, so a popup shorter than three rows means the
            // layout has squeezed it.
            QVERIFY(popup->height() >= 3 * SlashSuggestions::kRowMinHeight);
        }
        // Group headers as the agent picker shows them: plain, folded open, folded with no entries.
        HeaderStrip strip;
        // Runs once for each appearance, outside the loop, since the headers don't depend on the
        // cases.
        render(&strip, QStringLiteral("group-headers"));
    }
};

HALVERY_TEST(SlashSuggestionsTest);
#include "tst_slashsuggestions.moc"
