// Renders a realistic chat (earlier row, prompts, replies with Markdown and code, a tool
// run, the new-messages divider, turn footers, the working row and a queued prompt) to
// PNG under $HALVERY_TEST_OUTPUT/chat, light and dark, 420 and 1000 points wide.

#include "ChatListFixture.h"
#include "ChatRenderCheck.h"
#include "store/prefs/AppPreferences.h"
#include "support/TestChild.h"
#include "support/TestFaces.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/theme/AppPalette.h"
#include "ui/theme/ColourEmojiFace.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

QList<ChatItem> realisticChat()
{
    const double t0 = 1'700'000'000'000.0;
    QList<ChatItem> chat;
    ChatItem ask = person(QStringLiteral("p1"));
    ask.at = t0;
    ask.text = QStringLiteral("Why does the chat jump when a long reply streams in above the fold?");
    chat << ask;
    ChatItem reply = item(QStringLiteral("r1"));
    reply.at = t0 + 20'000;
    reply.text = QStringLiteral(
        "The list re-tiles rows whose **measured** height differs from the estimate. Two things keep the place:\n\n"
        "1. heights change in one batch, and\n2. the coordinator holds the row at the top of the view.\n\n"
        "```cpp\nlist.heightsChanged(ids); // re-tile\ncoordinator.restoreHeldRow();\n```\n\n"
        "See [the notes](https://example.org/notes) for details.");
    reply.workedMs = 42'000;
    reply.cost = TurnCost { 0.0421, 0.01, 0.002, 0.03, 1200, 830, 45'000, 120 };
    chat << reply;
    ChatItem ask2 = person(QStringLiteral("p2"));
    ask2.at = t0 + 120'000;
    ask2.text = QStringLiteral("Run the tests and fix what fails.");
    chat << ask2;
    for (int i = 0; i < 3; ++i) {
        ChatItem call = toolCall(QStringLiteral("t%1").arg(i), QStringLiteral("use-t%1").arg(i),
            QStringLiteral("ok: %1 tests passed").arg(12 + i));
        call.at = t0 + 130'000 + i * 1000;
        call.text = i == 1 ? QStringLiteral("Read: src/ui/chat/list/ChatListView.cpp")
                           : QStringLiteral("Bash: ctest --output-on-failure -R chat");
        call.tool->name = i == 1 ? QStringLiteral("Read") : QStringLiteral("Bash");
        call.tool->input = QStringLiteral("{\"command\":\"ctest -R chat\"}");
        chat << call;
    }
    ChatItem reply2 = item(QStringLiteral("r2"));
    reply2.at = t0 + 200'000;
    reply2.text = QStringLiteral("All 14 chat tests pass now. The width change keeps the reading place.");
    reply2.workedMs = 90'000;
    reply2.turnOutcome = ChatItemTurnOutcome::worked;
    chat << reply2;
    ChatItem ask3 = person(QStringLiteral("p3"));
    ask3.at = t0 + 260'000;
    ask3.text = QStringLiteral("Now render it in both looks.");
    chat << ask3;
    ChatItem reply3 = item(QStringLiteral("r3"));
    reply3.at = t0 + 262'000;
    reply3.text = QStringLiteral("Rendering the chat at 420 and 1000 points wide…");
    chat << reply3;
    ChatItem queued = person(QStringLiteral("q1"));
    queued.at = t0 + 270'000;
    queued.text = QStringLiteral("And check the dark one twice.");
    queued.queued = true;
    chat << queued;
    return chat;
}

// The faces of an ordinary desktop that draw emoji: Noto Color Emoji and the
// monochrome Noto Sans Symbols2 (fonts-noto-color-emoji, fonts-noto-core).
const QString kColourEmojiFile = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
const QString kSymbolsFile = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf");

// The tests' fontconfig file with the two emoji faces added, ordered as such a
// desktop orders them for the app's face (the monochrome symbols first) and
// with the generic "emoji" naming the colour face; written into `dir`.
QString emojiFontconfig(const QTemporaryDir &dir)
{
    QFile base(qEnvironmentVariable("FONTCONFIG_FILE"));
    if (!base.open(QIODevice::ReadOnly))
        return {};
    QString conf = QString::fromUtf8(base.readAll());
    const QString faces = dir.filePath(QStringLiteral("faces"));
    QDir().mkpath(faces);
    QFile::link(kColourEmojiFile, faces + QStringLiteral("/NotoColorEmoji.ttf"));
    QFile::link(kSymbolsFile, faces + QStringLiteral("/NotoSansSymbols2-Regular.ttf"));
    const QString added = QStringLiteral(
        "  <dir>%1</dir>\n"
        "  <alias><family>sans-serif</family><accept><family>Noto Sans Symbols2</family>"
        "<family>Noto Color Emoji</family></accept></alias>\n"
        "  <alias><family>monospace</family><accept><family>Noto Sans Symbols2</family>"
        "<family>Noto Color Emoji</family></accept></alias>\n"
        "  <alias binding=\"same\"><family>emoji</family><prefer><family>Noto Color Emoji</family></prefer></alias>\n"
        "</fontconfig>")
                              .arg(faces);
    conf.replace(QStringLiteral("</fontconfig>"), added);
    conf.replace(QRegularExpression(QStringLiteral("<cachedir>[^<]*</cachedir>")),
        QStringLiteral("<cachedir>%1</cachedir>").arg(dir.filePath(QStringLiteral("cache"))));
    QFile out(dir.filePath(QStringLiteral("fonts.conf")));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(conf.toUtf8());
    return out.fileName();
}

// As emojiFontconfig(), with Noto Sans (which has no ballot boxes, as many a
// desktop's face) as the app's face ahead of DejaVu Sans.
QString textFaceFontconfig(const QTemporaryDir &dir)
{
    const QString conf = emojiFontconfig(dir);
    QFile file(conf);
    if (conf.isEmpty() || !QFile::exists(kNotoSansFile) || !file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    QFile::link(kNotoSansFile, dir.filePath(QStringLiteral("faces/NotoSans-Regular.ttf")));
    text.replace(QStringLiteral("<prefer><family>DejaVu Sans</family></prefer>"),
        QStringLiteral("<prefer><family>Noto Sans</family><family>DejaVu Sans</family></prefer>"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(text.toUtf8());
    return conf;
}

// The faces that draw `text` in `font`, one per glyph run, and the glyphs in all.
std::pair<QStringList, int> faces(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        families << run.rawFont().familyName();
        glyphs += int(run.glyphIndexes().size());
    }
    return { families, glyphs };
}

// The box of what differs clearly from the background (read at the box's
// bottom-right corner) inside `box`.
QRect inkBox(const QImage &image, const QRect &box)
{
    const QColor background = image.pixelColor(box.bottomRight());
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Pixels of clear colour (not grey) in an image.
int colourPixels(const QImage &image, const QRect &within)
{
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 80 && c.value() > 60)
                ++count;
        }
    }
    return count;
}

} // namespace

class ChatListRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersBothLooksAtBothWidths_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light-420") << false << 420;
        QTest::newRow("dark-420") << true << 420;
        QTest::newRow("light-1000") << false << 1000;
        QTest::newRow("dark-1000") << true << 1000;
    }
    void rendersBothLooksAtBothWidths()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        ChatPaneFixture p(dark, QSize(width, 1100));
        AppPreferences::shared()->setNerdMode(true);
        AppLook::current().applyToApplication();
        SessionInfo info = sampleInfo("s");
        info.status = SessionStatus::working;
        p.state().setInfo(info);
        p.state().setEarlierRows(24);
        const QList<ChatItem> chat = realisticChat();
        p.state().setChatItemExpanded(QStringLiteral("run-t0"), true);
        p.state().setNewChatDividerItemID(QStringLiteral("p3"));
        p.setChat(chat);
        p.state().setNewChatDividerItemID(QStringLiteral("p3"));
        p.settle();
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        QVERIFY(p.list().frame(QStringLiteral("new-divider")));
        QVERIFY(p.list().frame(QStringLiteral("working")));
        QVERIFY(p.list().frame(QStringLiteral("queued-q1")));

        const QString dir = renderOutputDir(QStringLiteral("chat"));
        const QPixmap pixmap = p.window.grab();
        const QString name = QStringLiteral("chat-list-%1-%2.png").arg(width).arg(dark ? u"dark" : u"light");
        QVERIFY(pixmap.save(dir + u'/' + name));
        QCOMPARE(pixmap.width(), width);
        QVERIFY(pixmap.height() >= 1000);
        const QImage shot = pixmap.toImage();
        QVERIFY2(hasContent(shot, QPoint(shot.width() - 3, shot.height() / 2)),
            qPrintable(name + QStringLiteral(" renders empty")));
    }

    // The jump-to-bottom arrow stands out from the page in both looks, and
    // the end of the chat, where it goes away, leaves the last row whole.
    void jumpArrowStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void jumpArrowStandsOut()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark, QSize(600, 500));
        AppLook::current().applyToApplication();
        p.setChat(conversation(60));
        for (int i = 0; i < 6; ++i) {
            p.wheel(120);
            p.settle();
        }
        auto *arrow = p.listPane().findChild<QWidget *>(QStringLiteral("chat.jumpToBottom"));
        QVERIFY(arrow);
        QTRY_VERIFY(arrow->isVisible());
        const QImage shot = p.window.grab().toImage();
        const QRect at(arrow->mapTo(&p.window, QPoint()), arrow->size());
        QVERIFY(shot.copy(at.adjusted(-40, -20, 40, 8))
                    .save(renderOutputDir(QStringLiteral("chat")) + QStringLiteral("/jump-arrow-")
                        + (dark ? u"dark" : u"light") + QStringLiteral(".png")));
        const auto distance = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // The page beside the disc, the disc's ring and its fill beside the glyph.
        const QColor page = AppPalette::system(SystemColor::windowBackground, dark);
        const QColor ring = shot.pixelColor(at.left(), at.center().y());
        const QColor fill = shot.pixelColor(at.left() + 4, at.center().y());
        QVERIFY2(distance(ring, page) >= 60, qPrintable(ring.name() + u' ' + page.name()));
        QVERIFY2(distance(fill, page) >= 30, qPrintable(fill.name() + u' ' + page.name()));
        p.coordinator().jumpToBottom();
        p.settle();
        QVERIFY(!arrow->isVisible());
        const ChatScroll::Geometry g = p.list().geometry();
        const std::optional<ChatVisibleRow> last = p.list().frame(p.list().entries().last().id());
        QVERIFY(last && last->maxY <= g.visibleMaxY + 0.5);
    }

    // Near the end of the chat the floating buttons stand on a band the rows are not drawn
    // into, so no line of the last bubble or tool row sits under them; at the very end
    // the last row ends above them.
    void bottomButtonsLeaveTheLastLineReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("toolRow");
        QTest::addColumn<bool>("newMessages");
        QTest::newRow("light, over a bubble") << false << false << false;
        QTest::newRow("dark, over a bubble") << true << false << false;
        QTest::newRow("light, over a tool row") << false << true << false;
        QTest::newRow("dark, over a tool row") << true << true << false;
        QTest::newRow("light, new messages over a bubble") << false << false << true;
        QTest::newRow("dark, new messages over a tool row") << true << true << true;
    }
    void bottomButtonsLeaveTheLastLineReadable()
    {
        QFETCH(bool, dark);
        QFETCH(bool, toolRow);
        QFETCH(bool, newMessages);
        ChatPaneFixture p(dark, QSize(600, 500));
        AppLook::current().applyToApplication();
        QList<ChatItem> chat = conversation(20);
        if (toolRow) {
            ChatItem call = toolCall(QStringLiteral("t0"), QStringLiteral("use-t0"),
                QStringLiteral("line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8"));
            call.at = chat.last().at + 1000;
            call.text = QStringLiteral("Bash: ctest --output-on-failure -R chat");
            call.tool->name = QStringLiteral("Bash");
            call.tool->input = QStringLiteral("{\"command\":\"ctest -R chat\"}");
            chat << call;
            p.state().setChatItemExpanded(QStringLiteral("t0"), true);
            p.state().setChatItemExpanded(QStringLiteral("run-t0"), true);
        } else {
            ChatItem ask = person(QStringLiteral("p-last"));
            ask.at = chat.last().at + 1000;
            ask.text = paragraph(3, 8);
            chat << ask;
        }
        p.setChat(chat);
        p.coordinator().jumpToBottom();
        p.settle();
        const auto lastListed = [&] {
            QString id;
            for (const ChatListEntry &entry : p.list().entries()) {
                if (entry.id() != u"working" && !entry.id().startsWith(u"queued-"))
                    id = entry.id();
            }
            return id;
        };
        const QString lastRow = lastListed();
        auto *arrow = p.listPane().findChild<QWidget *>(QStringLiteral("chat.jumpToBottom"));
        auto *more = p.listPane().findChild<QWidget *>(QStringLiteral("chat.newMessages"));
        QVERIFY(arrow && more);
        QWidget *viewport = p.list().viewport();
        const auto inViewport
            = [&](QWidget *w) { return QRect(viewport->mapFrom(&p.window, w->mapTo(&p.window, QPoint())), w->size()); };
        const QRect arrowAt = inViewport(arrow);
        // Wheel up until the last row runs on under the arrow: there its lines would show
        // under the arrow without the band.
        const auto runsUnder = [&] {
            const ChatScroll::Geometry g = p.list().geometry();
            const std::optional<ChatVisibleRow> row = p.list().frame(lastRow);
            const double viewTop = g.visibleMinY - ChatListView::kContentInset;
            return arrow->isVisible() && row && row->minY - viewTop < arrowAt.top() - 20
                && row->maxY - viewTop > arrowAt.bottom() + 4;
        };
        for (int i = 0; i < 20 && !runsUnder(); ++i) {
            p.wheel(20);
            p.settle();
        }
        QVERIFY(runsUnder());
        QWidget *button = arrow;
        if (newMessages) {
            chat << item(QStringLiteral("late"), ChatItemKind::claude, chat.last().at + 1000);
            chat.last().text = QStringLiteral("A late reply.");
            p.setChat(chat);
            QTRY_VERIFY(more->isVisible());
            button = more;
        }
        const QRect buttonAt = inViewport(button);

        const QImage shot = p.window.grab().toImage();
        const QString name
            = QStringLiteral("bottom-button-%1-%2-%3.png")
                  .arg(dark ? u"dark" : u"light", toolRow ? u"tool" : u"bubble", newMessages ? u"new" : u"arrow");
        const QRect band(viewport->mapTo(&p.window, QPoint(0, buttonAt.top() - 4)),
            QSize(viewport->width(), viewport->height() - buttonAt.top() + 4));
        QVERIFY(shot.copy(band.adjusted(0, -80, 0, 0)).save(renderOutputDir(QStringLiteral("chat")) + u'/' + name));
        // Beside and around the button (left of it, right of it short of the scroll bar),
        // the band shows only the page: no glyph of a row.
        const QColor page = AppPalette::system(SystemColor::windowBackground, dark);
        const QRect inWindow(button->mapTo(&p.window, QPoint()), button->size());
        int marked = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x < band.right() - 16; ++x) {
                if (inWindow.adjusted(-2, -2, 2, 2).contains(x, y))
                    continue;
                const QColor c = shot.pixelColor(x, y);
                marked += std::abs(c.red() - page.red()) + std::abs(c.green() - page.green())
                            + std::abs(c.blue() - page.blue())
                        > 12
                    ? 1
                    : 0;
            }
        }
        QVERIFY2(marked == 0, qPrintable(name + QStringLiteral(": %1 pixels of rows under the button").arg(marked)));

        // At the end the last row ends above where the buttons stand.
        p.coordinator().jumpToBottom();
        p.settle();
        const QRect last = p.list().rowRect(lastListed()).toAlignedRect();
        QVERIFY(!last.isEmpty());
        QVERIFY2(last.bottom() < buttonAt.top(),
            qPrintable(QStringLiteral("%1 >= %2").arg(last.bottom()).arg(buttonAt.top())));
    }

    // With a colour emoji face installed behind a monochrome symbol face that
    // has some emoji too (as an ordinary desktop orders them), the app's faces
    // draw emoji whole and in colour: a thumbs-up with a skin tone is one
    // picture, not an outline hand and a brown square, in a reply and in the
    // composer. Run in a child with the tests' fonts and those two faces;
    // with the emoji face named after the app's, and with fontconfig giving
    // it first among the app's faces' stand-ins, as the app's start has it.
    void emojiTakeTheColourFace_data()
    {
        QTest::addColumn<bool>("givenByFontconfig");
        QTest::newRow("named after the face") << false;
        QTest::newRow("given first by fontconfig") << true;
    }
    void emojiTakeTheColourFace()
    {
        QFETCH(bool, givenByFontconfig);
        QTemporaryDir dir;
        if (!isTestChild()) {
            if (!QFile::exists(kColourEmojiFile) || !QFile::exists(kSymbolsFile))
                QSKIP("needs fonts-noto-color-emoji and fonts-noto-core (scripts/deps.sh)");
            const QString conf = emojiFontconfig(dir);
            QVERIFY(!conf.isEmpty());
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
            HALVERY_RUN_IN_CHILD(environment);
        }
        QVERIFY(QFontDatabase::hasFamily(QStringLiteral("Noto Color Emoji")));
        QCOMPARE(ColourEmojiFace::family(), std::optional<QString>(QStringLiteral("Noto Color Emoji")));
        const QString thumbs = QStringLiteral("\U0001F44D");
        const QString toned = QStringLiteral("\U0001F44D\U0001F3FD");
        if (givenByFontconfig) {
            // Before any face is sorted (a family's stand-ins are sorted once).
            ColourEmojiFace::preferInFontconfig(AppLook::current().typography().faces());
        } else {
            // What fontconfig alone does here: the monochrome face takes the hand.
            QFont plain(QStringLiteral("DejaVu Sans"));
            plain.setPixelSize(13);
            QCOMPARE(faces(plain, thumbs).first, QStringList { QStringLiteral("Noto Sans Symbols2") });
        }

        ChatPaneFixture p;
        const AppTypography &type = AppLook::current().typography();
        for (const QFont &font : { type.font(TextStyle::body), type.font(TextStyle::body, FontWeight::bold),
                 type.font(TextStyle::body, std::nullopt, FontDesign::monospaced) }) {
            // Given first by fontconfig, a font names its own face alone: its
            // stand-ins are sorted only when a text lacks a character.
            QCOMPARE(font.families().size(), givenByFontconfig ? 1 : 2);
            QCOMPARE(faces(font, thumbs).first, QStringList { QStringLiteral("Noto Color Emoji") });
            QCOMPARE(faces(font, toned), std::pair(QStringList { QStringLiteral("Noto Color Emoji") }, 1));
            // The text around keeps the app's face.
            QVERIFY(!faces(font, QStringLiteral("ok 12")).first.contains(QStringLiteral("Noto Color Emoji")));
        }

        // A reply and the composer draw it as one picture a little wider than a
        // letter is tall, in colour (split, it took twice that: a hand and a square).
        const double size = p.list().environment()->bodySize();
        const auto isOnePicture = [size](const QImage &shot, const QRect &box, const QString &name) {
            shot.save(renderOutputDir(QStringLiteral("chat")) + QStringLiteral("/emoji-%1.png").arg(name));
            const QRect ink = inkBox(shot, box);
            const bool one = ink.width() > size * 0.7 && ink.width() < size * 1.6
                && colourPixels(shot, ink) > int(size * size / 4);
            if (!one)
                qWarning(
                    "%s: ink %d wide, %d pixels of colour", qPrintable(name), ink.width(), colourPixels(shot, ink));
            return one;
        };
        ChatItem reply = item(QStringLiteral("r"));
        reply.text = toned;
        p.setChat({ reply });
        ChatRowCell *cell = p.list().cell(QStringLiteral("r"));
        QVERIFY(cell && !cell->texts().isEmpty());
        const ChatTextElement *text = cell->texts().first();
        QVERIFY(isOnePicture(p.list().viewport()->grab().toImage(),
            QRectF(
                text->origin + p.list().rowRect(QStringLiteral("r")).topLeft(), QSizeF(text->width(), text->height()))
                .toAlignedRect(),
            QStringLiteral("reply")));

        ComposerEditor editor(p.state());
        editor.setPlainText(toned);
        editor.resize(300, 80);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QImage typed = editor.viewport()->grab().toImage();
        QVERIFY(isOnePicture(typed, typed.rect().adjusted(0, 0, -2, -2), QStringLiteral("composer")));
    }

    // Symbols that read as text unless asked otherwise draw in a text face,
    // as the letters around them: a task list's checked ☑ beside its open ☐,
    // a ✔ or ❤ without U+FE0F; with it they are emoji, in colour (before,
    // the colour face named after the app's face took every symbol that face
    // lacked, so ☑ drew as a colour picture beside a plain ☐). Run in a child
    // with Noto Sans as the app's face and a desktop's emoji faces.
    void textSymbolsTakeATextFace_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("givenByFontconfig");
        for (const bool given : { false, true }) {
            const char *how = given ? ", given first by fontconfig" : "";
            QTest::addRow("a task list%s", how) << QStringLiteral("- [x] Shipped\n- [ ] Tested") << false << given;
            QTest::addRow("text symbols%s", how)
                << QStringLiteral("Done \u2714 and \u2764 and \u263A") << false << given;
            QTest::addRow("asked for as emoji%s", how)
                << QStringLiteral("Done \u2611\uFE0F and \u2764\uFE0F") << true << given;
            QTest::addRow("emoji by default%s", how) << QStringLiteral("Done \u26A1 and \U0001F44D") << true << given;
        }
    }
    void textSymbolsTakeATextFace()
    {
        QFETCH(QString, markdown);
        QFETCH(bool, colour);
        QFETCH(bool, givenByFontconfig);
        QTemporaryDir dir;
        if (!isTestChild()) {
            if (!QFile::exists(kColourEmojiFile) || !QFile::exists(kSymbolsFile) || !QFile::exists(kNotoSansFile))
                QSKIP("needs fonts-noto-color-emoji and fonts-noto-core (scripts/deps.sh)");
            const QString conf = textFaceFontconfig(dir);
            QVERIFY(!conf.isEmpty());
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
            HALVERY_RUN_IN_CHILD(environment);
        }
        QVERIFY(ColourEmojiFace::family());
        if (givenByFontconfig)
            ColourEmojiFace::preferInFontconfig(AppLook::current().typography().faces());
        ChatPaneFixture p;
        // The app's face here has no ballot boxes: what draws them is a stand-in.
        const QFont body = AppLook::current().typography().font(TextStyle::body);
        QCOMPARE(QFontInfo(body).family(), QStringLiteral("Noto Sans"));
        QVERIFY(!QRawFont::fromFont(body).supportsCharacter(char32_t(0x2611)));
        ChatItem reply = item(QStringLiteral("r"));
        reply.text = markdown;
        p.setChat({ reply });
        ChatRowCell *cell = p.list().cell(QStringLiteral("r"));
        QVERIFY(cell && !cell->texts().isEmpty());
        const QImage shot = p.list().viewport()->grab().toImage();
        QRect box;
        for (const ChatTextElement *text : cell->texts())
            box |= QRectF(
                text->origin + p.list().rowRect(QStringLiteral("r")).topLeft(), QSizeF(text->width(), text->height()))
                       .toAlignedRect();
        const int coloured = colourPixels(shot, box.intersected(shot.rect()));
        shot.copy(box.adjusted(-8, -8, 8, 8).intersected(shot.rect()))
            .save(renderOutputDir(QStringLiteral("chat"))
                + QStringLiteral("/text-symbols-%1.png")
                      .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
        if (colour)
            QVERIFY2(coloured > 20, qPrintable(QString::number(coloured)));
        else
            QVERIFY2(coloured == 0, qPrintable(QString::number(coloured)));
    }
};

HALVERY_TEST(ChatListRenderTest);
#include "ChatListRenderTest.moc"
