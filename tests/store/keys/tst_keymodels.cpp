/*
 * Checks key handling that runs without a window: the Vim and Escape state machines, the board and
 * scroll key lookups, and type-ahead matching. Most tests are a table in a slot ending in _data
 * and a body of the same name, which Qt Test runs once per row. The state machines get a whole
 * sequence of inputs and are compared after each one, while the lookups are a single call per row.
 * The last test works on a shared keyboard object and puts its state back.
 */
#include "store/keys/EscapeSequence.h"
#include "store/keys/HardwareKeyboard.h"
#include "store/keys/KeyboardListCursor.h"
#include "store/keys/NavigationKeys.h"
#include "store/keys/VimKeyParser.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;

using Commands = QList<std::optional<VimCommand>>;
using Time = qint64;
// Columns and QFETCH pass values through Qt's meta-type system. These lines must stay at global
// scope, since the macro specializes a Qt template. This first one serves the Commands column, a
// QList of this type, which Qt can handle once the element type is known.
Q_DECLARE_METATYPE(std::optional<halvery::VimCommand>)
Q_DECLARE_METATYPE(std::optional<BoardKey::Kind>)
Q_DECLARE_METATYPE(std::optional<ScrollKey>)
Q_DECLARE_METATYPE(EscapeSequence::Press)
Q_DECLARE_METATYPE(EscapeSequence::Outcome)
Q_DECLARE_METATYPE(QList<EscapeSequence::Press>)
Q_DECLARE_METATYPE(QList<EscapeSequence::Outcome>)

namespace {

// "<esc>" is a token of these tables only. Any other string goes on whole, so "jj" reaches the
// parser as one input of two characters.
VimKeyInput in(const QString &key)
{
    return key == u"<esc>" ? VimKeyInput::escape() : VimKeyInput::typed(key);
}

// Stands for a key that yields no command, whether it was held as a prefix or dropped. Only the
// prefixAfter column tells the two apart, and only after the last key.
std::optional<VimCommand> none()
{
    return std::nullopt;
}

} // namespace

class KeyModelsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row needs as many commands as keys, because the body indexes both lists with the same
    // counter.
    void parser_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Commands>("commands");
        QTest::addColumn<bool>("prefixAfter");
        using K = VimCommand::Kind;
        const auto of = [](K k) { return std::optional(VimCommand::of(k)); };
        QTest::newRow("gg") << QStringList { "g", "g" } << Commands { none(), of(K::scrollTop) } << false;
        QTest::newRow("gi") << QStringList { "g", "i" } << Commands { none(), of(K::focusComposer) } << false;
        // A key that does not complete a g sequence still acts as if pressed alone, and the prefix
        // is gone. In the next row x means nothing alone either, so both keys yield nothing.
        QTest::newRow("g then j") << QStringList { "g", "j" }
                                  << Commands { none(), std::optional(VimCommand::scrollLine(1)) } << false;
        QTest::newRow("g then x") << QStringList { "g", "x" } << Commands { none(), none() } << false;
        // The second g completes the command and clears the prefix, so the third starts a new one
        // and is still pending at the end.
        QTest::newRow("third g") << QStringList { "g", "g", "g" } << Commands { none(), of(K::scrollTop), none() }
                                 << true;
        QTest::newRow("g then G") << QStringList { "g", "G" } << Commands { none(), of(K::scrollBottom) } << false;
        QTest::newRow("g then escape") << QStringList { "g", "<esc>" } << Commands { none(), of(K::escape) } << false;
        QTest::newRow("escape") << QStringList { "<esc>" } << Commands { of(K::escape) } << false;
        QTest::newRow("singles") << QStringList { "j", "k", "d", "u", "h", "l", "/" }
                                 << Commands { std::optional(VimCommand::scrollLine(1)),
                                        std::optional(VimCommand::scrollLine(-1)),
                                        std::optional(VimCommand::scrollHalfPage(1)),
                                        std::optional(VimCommand::scrollHalfPage(-1)),
                                        std::optional(VimCommand::focusPane(FindPane::chat)),
                                        std::optional(VimCommand::focusPane(FindPane::board)), of(K::find) }
                                 << false;
        QTest::newRow("upper case") << QStringList { "J", "K", "H", "L", "D" }
                                    << Commands { none(), none(), none(), none(), none() } << false;
        QTest::newRow("two characters") << QStringList { "jj" } << Commands { none() } << false;
        // Digits are not counts: 3 then j scrolls one line, not three.
        QTest::newRow("digit") << QStringList { "3", "j" }
                               << Commands { none(), std::optional(VimCommand::scrollLine(1)) } << false;
    }
    void parser()
    {
        QFETCH(QStringList, keys);
        QFETCH(Commands, commands);
        QFETCH(bool, prefixAfter);
        VimKeyParser parser;
        // One parser takes all keys of the row, so a prefix held by one key affects the next.
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(parser.feed(in(keys[i])), commands[i]);
        QCOMPARE(parser.pending().has_value(), prefixAfter);
        // Equality must agree with pending(): a parser equals a fresh one exactly when it holds no
        // prefix.
        QCOMPARE(parser == VimKeyParser(), !prefixAfter);
    }

    void parserEquality()
    {
        VimKeyParser parser;
        parser.feed(in("g"));
        QVERIFY(!(parser == VimKeyParser()));
        // The k resolves the pending g, and nothing of the earlier keys may remain in the
        // comparison.
        parser.feed(in("k"));
        QVERIFY(parser == VimKeyParser());
    }

    void boardKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<BoardKey::Kind>>("expected");
        using B = std::optional<BoardKey::Kind>;
        QTest::newRow("up") << int(Qt::Key_Up) << QString() << B(BoardKey::up);
        QTest::newRow("down") << int(Qt::Key_Down) << QString() << B(BoardKey::down);
        QTest::newRow("left") << int(Qt::Key_Left) << QString() << B(BoardKey::left);
        QTest::newRow("right") << int(Qt::Key_Right) << QString() << B(BoardKey::right);
        QTest::newRow("home") << int(Qt::Key_Home) << QString() << B(BoardKey::home);
        QTest::newRow("end") << int(Qt::Key_End) << QString() << B(BoardKey::end);
        QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << B(BoardKey::space);
        QTest::newRow("return") << int(Qt::Key_Return) << QStringLiteral("\r") << B(BoardKey::enter);
        QTest::newRow("enter") << int(Qt::Key_Enter) << QStringLiteral("\r") << B(BoardKey::enter);
        QTest::newRow("escape") << int(Qt::Key_Escape) << QString() << B(BoardKey::escape);
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << QString() << B(BoardKey::delete_);
        // The key code says nothing here, so the match has to come from the text, in upper case
        // too.
        QTest::newRow("C by its text") << int(Qt::Key_unknown) << QStringLiteral("C") << B(BoardKey::copy);
        // With Ctrl held the text is the control character U+0003 rather than a letter, and this
        // must still decode as copy.
        QTest::newRow("ctrl+C") << int(Qt::Key_C) << QStringLiteral("\x03") << B(BoardKey::copy);
        QTest::newRow("x") << int(Qt::Key_X) << QStringLiteral("x") << B();
        QTest::newRow("no text") << int(Qt::Key_F5) << QString() << B();
    }
    void boardKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(std::optional<BoardKey::Kind>, expected);
        QCOMPARE(BoardKey::decode(key, text), expected);
    }

    void scrollKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<ScrollKey>>("expected");
        using S = std::optional<ScrollKey>;
        QTest::newRow("up") << int(Qt::Key_Up) << S(ScrollKey::up);
        QTest::newRow("down") << int(Qt::Key_Down) << S(ScrollKey::down);
        QTest::newRow("page up") << int(Qt::Key_PageUp) << S(ScrollKey::pageUp);
        QTest::newRow("page down") << int(Qt::Key_PageDown) << S(ScrollKey::pageDown);
        QTest::newRow("space") << int(Qt::Key_Space) << S(ScrollKey::space);
        QTest::newRow("home") << int(Qt::Key_Home) << S(ScrollKey::home);
        QTest::newRow("end") << int(Qt::Key_End) << S(ScrollKey::end);
        QTest::newRow("return") << int(Qt::Key_Return) << S();
        QTest::newRow("letter") << int(Qt::Key_J) << S();
    }
    void scrollKeys()
    {
        QFETCH(int, key);
        QFETCH(std::optional<ScrollKey>, expected);
        QCOMPARE(scrollKey(key), expected);
    }

    // Times are milliseconds handed in by the caller, so no row has to wait for a real clock.
    void escapeTiming_data()
    {
        using P = EscapeSequence::Press;
        using O = EscapeSequence::Outcome;
        QTest::addColumn<QList<P>>("presses");
        QTest::addColumn<QList<Time>>("times");
        QTest::addColumn<QList<O>>("outcomes");
        // The limit is inclusive: a gap of exactly 500 still pairs.
        QTest::newRow("0.5 s pairs") << QList<P> { P::plain, P::plain } << QList<Time> { 1000, 1500 }
                                     << QList<O> { O::ignored, O::pair };
        QTest::newRow("0.6 s does not") << QList<P> { P::plain, P::plain } << QList<Time> { 1000, 1600 }
                                        << QList<O> { O::ignored, O::ignored };
        // A press that comes too late becomes the new first press: 1600 is 600 after 1000, but
        // 1900 is only 300 after 1600.
        QTest::newRow("third pairs with second")
            << QList<P> { P::plain, P::plain, P::plain } << QList<Time> { 1000, 1600, 1900 }
            << QList<O> { O::ignored, O::ignored, O::pair };
        // A gap of 0 is no pair, so one event delivered twice with the same time does not count as
        // a double press.
        QTest::newRow("equal times never pair")
            << QList<P> { P::plain, P::plain, P::plain } << QList<Time> { 1000, 1000, 1200 }
            << QList<O> { O::ignored, O::ignored, O::pair };
        QTest::newRow("earlier time restarts")
            << QList<P> { P::plain, P::plain, P::plain } << QList<Time> { 1000, 900, 1300 }
            << QList<O> { O::ignored, O::ignored, O::pair };
        // The plain press at 1000 is ignored although 900 is close, so the find bar press started
        // nothing. The one at 1100 leaves 1000 and 1200 free to pair.
        QTest::newRow("find bar neither starts nor breaks")
            << QList<P> { P::findBarShown, P::plain, P::findBarShown, P::plain }
            << QList<Time> { 900, 1000, 1100, 1200 } << QList<O> { O::ignored, O::ignored, O::ignored, O::pair };
        // Without the press between them, 1000 and 1200 would pair. The snapshot press also does
        // not count as a first press itself, or 1200 would pair with 1100.
        QTest::newRow("snapshot clears a first press")
            << QList<P> { P::plain, P::snapshotLeft, P::plain } << QList<Time> { 1000, 1100, 1200 }
            << QList<O> { O::ignored, O::handled, O::ignored };
        // This press is ignored by itself but counts as the first half of a pair.
        QTest::newRow("chat to composer starts a pair") << QList<P> { P::chatToComposer,
            P::plain } << QList<Time> { 1000, 1300 } << QList<O> { O::ignored, O::pair };
    }
    void escapeTiming()
    {
        QFETCH(QList<EscapeSequence::Press>, presses);
        QFETCH(QList<Time>, times);
        QFETCH(QList<EscapeSequence::Outcome>, outcomes);
        EscapeSequence sequence;
        for (qsizetype i = 0; i < presses.size(); ++i)
            QCOMPARE(sequence.press(presses[i], times[i]), outcomes[i]);
    }

    void typeAhead_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<std::optional<qsizetype>>("expected");
        using M = std::optional<qsizetype>;
        const QStringList models { "Opus", "Sonnet", "Haiku" };
        QTest::newRow("so") << "so" << models << M(1);
        QTest::newRow("SO") << "SO" << models << M(1);
        QTest::newRow("x") << "x" << models << M();
        QTest::newRow("empty list") << "s" << QStringList() << M();
        // Empty text matches the first title, while an empty list gives no match.
        QTest::newRow("empty text") << "" << models << M(0);
        // Case is ignored beyond ASCII, but accents count: the next row finds nothing for the same
        // word typed without them.
        QTest::newRow("unicode case") << QStringLiteral("ÉT") << QStringList { "Alpha", QStringLiteral("été") } << M(1);
        QTest::newRow("no accent folding") << "ete" << QStringList { QStringLiteral("été") } << M();
    }
    void typeAhead()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        QFETCH(std::optional<qsizetype>, expected);
        QCOMPARE(KeyboardListCursor::firstMatch(typed, titles), expected);
    }

    // The object is shared, so the test requires it to start connected and ends with it connected
    // again.
    void hardwareKeyboardNotifiesOnChangeOnly()
    {
        HardwareKeyboard &keyboard = HardwareKeyboard::shared();
        QVERIFY(keyboard.isConnected());
        QSignalSpy spy(&keyboard, &HardwareKeyboard::isConnectedChanged);
        // Setting the value it already has must not emit. The two real changes below account for
        // both signals.
        keyboard.setIsConnected(true);
        QCOMPARE(spy.count(), 0);
        keyboard.setIsConnected(false);
        keyboard.setIsConnected(true);
        QCOMPARE(spy.count(), 2);
    }
};

HALVERY_TEST(KeyModelsTest);
#include "tst_keymodels.moc"
