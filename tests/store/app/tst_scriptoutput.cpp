// The watched scripts' output: chunks appended per session and task, a reset
// starting afresh, the 1 MiB cap keeping whole lines (and the end of one
// line longer than the cap), the byte count kept as chunks arrive, the same
// text whether or not the previous one is held, and forgetting one script.

#include "store/app/ScriptOutputStore.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;

namespace {

constexpr qsizetype kCap = ScriptOutputStore::kCapBytes;

ScriptOutputChunk chunk(const QString &text, bool reset = false, bool truncated = false, bool available = true,
    const QString &task = QStringLiteral("t"))
{
    return ScriptOutputChunk { QStringLiteral("s"), task, text, reset, truncated, available };
}

} // namespace

class ScriptOutputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendsResetsAndForgets()
    {
        ScriptOutputStore store;
        QSignalSpy changes(&store, &ScriptOutputStore::changed);
        QVERIFY(!store.output(QStringLiteral("s"), QStringLiteral("t")));
        store.apply(chunk(QStringLiteral("one\n"), false, true));
        store.apply(chunk(QStringLiteral("twö\n"), false, false, false));
        store.apply(chunk(QStringLiteral("other\n"), false, false, true, QStringLiteral("u")));
        QCOMPARE(changes.size(), 3);
        ScriptOutputStore::Output out = *store.output(QStringLiteral("s"), QStringLiteral("t"));
        QCOMPARE(out.text, QStringLiteral("one\ntwö\n"));
        QVERIFY(out.isTruncated);
        QVERIFY(!out.isAvailable);
        QCOMPARE(out.byteCount, 9);

        // A reset starts afresh and clears the mark unless it is marked itself.
        const quint64 generation = out.generation;
        store.apply(chunk(QStringLiteral("again\n"), true));
        out = *store.output(QStringLiteral("s"), QStringLiteral("t"));
        QVERIFY(out.generation != generation);
        QCOMPARE(out, (ScriptOutputStore::Output { QStringLiteral("again\n"), false, true, 6, out.generation, 0 }));

        store.forget(QStringLiteral("s"), QStringLiteral("t"));
        QVERIFY(!store.output(QStringLiteral("s"), QStringLiteral("t")));
        QVERIFY(store.output(QStringLiteral("s"), QStringLiteral("u")));
    }

    // Output at the cap stays whole; past it, what is kept starts a line
    // inside the last MiB, or the end of the line that fills it.
    void capsAtOneMebibyte_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("truncated");
        const QString line = QString(99, u'x') + u'\n'; // 100 bytes
        const QString whole = line.repeated(int(kCap / 100)) + QString(int(kCap % 100), u'y');
        QTest::newRow("exactly the cap") << whole << QString() << whole << false;
        // One more byte: the window starts one byte in, inside the first line.
        QTest::newRow("one byte over") << whole << QStringLiteral("z")
                                       << (line.repeated(int(kCap / 100) - 1) + QString(int(kCap % 100), u'y') + u'z')
                                       << true;
        // The byte before the window is a line feed: exactly the last MiB stays.
        QTest::newRow("window after a line feed")
            << (line + line) << (line.repeated(int(kCap / 100) - 1) + QString(int(kCap % 100), u'y'))
            << (line.repeated(int(kCap / 100)) + QString(int(kCap % 100), u'y')) << true;
    }
    void capsAtOneMebibyte()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, kept);
        QFETCH(bool, truncated);
        ScriptOutputStore store;
        store.apply(chunk(first));
        if (!second.isEmpty())
            store.apply(chunk(second));
        const ScriptOutputStore::Output out = *store.output(QStringLiteral("s"), QStringLiteral("t"));
        QCOMPARE(out.text.size(), kept.size());
        QVERIFY(out.text == kept);
        QCOMPARE(out.isTruncated, truncated);
        QCOMPARE(out.byteCount, kept.toUtf8().size());
        QVERIFY(out.byteCount <= kCap);
    }

    // The byte count follows the chunks as UTF-8 counts them (surrogate
    // pairs, a lone surrogate), and a cut past the cap lands after the line
    // feed that follows a four-byte character the window starts in.
    void countsAndCutsOutsideTheBasicPlane()
    {
        ScriptOutputStore store;
        const QString emoji = QStringLiteral("\U0001F600");
        const QString lone(QChar(0xD800));
        store.apply(chunk(QStringLiteral("é") + emoji + u'\n'));
        store.apply(chunk(lone + QStringLiteral("ok\n")));
        ScriptOutputStore::Output out = *store.output(QStringLiteral("s"), QStringLiteral("t"));
        QCOMPARE(out.byteCount, out.text.toUtf8().size());

        // Two bytes over the cap: the window starts inside the leading emoji.
        const QString fill = QString(int(kCap) - 4 - 2 - 1, u'x') + u'\n';
        store.apply(chunk(emoji + QStringLiteral("a\n") + fill, true));
        store.apply(chunk(QStringLiteral("zz")));
        out = *store.output(QStringLiteral("s"), QStringLiteral("t"));
        QVERIFY(out.isTruncated);
        QCOMPARE(out.text, fill + QStringLiteral("zz"));
        QCOMPARE(out.byteCount, out.text.toUtf8().size());
    }

    // A 1.5 MiB line without a line feed keeps its last MiB from the first
    // character that starts inside it: never an empty text, never half a character.
    void longLineKeepsItsEnd()
    {
        ScriptOutputStore store;
        const QString head = QString(int(kCap / 2), u'a');
        // "é" is two bytes; place one so that the window starts on its second byte.
        const QString rest = QString(int(kCap) - 1, u'b');
        // head + 2 + rest bytes: the window starts at n - cap = head + 1, inside "é".
        const QString text = head + QStringLiteral("é") + rest;
        store.apply(chunk(text));
        const ScriptOutputStore::Output out = *store.output(QStringLiteral("s"), QStringLiteral("t"));
        QVERIFY(out.isTruncated);
        QCOMPARE(out.text, rest);
        QCOMPARE(out.byteCount, kCap - 1);
        QVERIFY(!out.text.contains(QChar::ReplacementCharacter));
    }

    // The text comes out the same whether or not someone holds it between
    // chunks (the panel keeps the text it shows, a copy may keep an older
    // one), and a held text never changes under its holder.
    void heldTextsStayAsTheyWere_data()
    {
        QTest::addColumn<int>("held");
        QTest::newRow("none held") << 0;
        QTest::newRow("the last text held") << 1;
        QTest::newRow("the last two texts held") << 2;
    }
    void heldTextsStayAsTheyWere()
    {
        QFETCH(int, held);
        const QString line = QString(99, u'x') + u'\n';
        struct Step
        {
            QString text;
            bool reset = false;
        };
        const QList<Step> steps {
            { QStringLiteral("head\n") },
            { line.repeated(int(kCap / 100) - 1) },
            // Over the cap: the cut keeps most of the text before the chunk.
            { line.repeated(3) + QStringLiteral("é\U0001F600\n") },
            { QStringLiteral("short\n") },
            // A chunk over the cap on its own: nothing from before stays.
            { line.repeated(int(kCap / 100) + int(kCap / 200)) },
            { QStringLiteral("again\n"), true },
            // A line that grows past the cap keeps its end.
            { QString(int(kCap) - 10, u'y') },
            { QString(40, u'z') },
            { line.repeated(5) },
        };
        ScriptOutputStore store;
        QString expected;
        QList<QString> holding;
        QList<QString> asTaken;
        for (const Step &step : steps) {
            store.apply(chunk(step.text, step.reset));
            expected = ScriptOutputStore::tail((step.reset ? QString() : expected) + step.text);
            const ScriptOutputStore::Output out = *store.output(QStringLiteral("s"), QStringLiteral("t"));
            QCOMPARE(out.text.size(), expected.size());
            QVERIFY(out.text == expected);
            QCOMPARE(out.byteCount, expected.toUtf8().size());
            if (held > 0) {
                holding.append(out.text);
                asTaken.append(QString(out.text.constData(), out.text.size()));
                if (holding.size() > held)
                    QVERIFY(holding.takeFirst() == asTaken.takeFirst());
            }
        }
        for (qsizetype i = 0; i < holding.size(); ++i)
            QVERIFY(holding.at(i) == asTaken.at(i));
    }
};

HALVERY_TEST(ScriptOutputTest);
#include "tst_scriptoutput.moc"
