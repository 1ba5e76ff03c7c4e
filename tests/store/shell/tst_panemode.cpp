/*
 * Checks how a pane choice is read from and written to text, how choosing a mode changes it, and
 * how choices are remembered per session. A PaneModeMemory writes through the Preferences it is
 * given, so a second memory on the same object shows what was stored. Some tests remove or plant
 * keys in the preferences directly, to see whether a call writes or how it reads bad data.
 */
#include "store/shell/PaneModeMemory.h"
#include "support/TestMain.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;

Q_DECLARE_METATYPE(std::optional<halvery::PaneChoice>)

class TestPaneModeMemory : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Counts up for each call of fresh(), so that no test reads what another one stored; the
    // directory is shared by the whole class.
    int m_files = 0;
    std::shared_ptr<Preferences> fresh()
    {
        return std::make_shared<Preferences>(m_dir.filePath(QStringLiteral("pane%1.json").arg(++m_files)));
    }

private Q_SLOTS:
    void storedValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<PaneChoice>>("choice");
        using C = std::optional<PaneChoice>;
        QTest::newRow("chat") << "chat" << C(PaneChoice { PaneMode::chat, false });
        QTest::newRow("board") << "board" << C(PaneChoice { PaneMode::board, false });
        QTest::newRow("chat+split") << "chat+split" << C(PaneChoice { PaneMode::chat, true });
        QTest::newRow("board+split") << "board+split" << C(PaneChoice { PaneMode::board, true });
        // "both" is accepted on reading but becomes the board with a split, which is written as
        // "board+split". storedValues() therefore leaves it out of the way back.
        QTest::newRow("both") << "both" << C(PaneChoice { PaneMode::board, true });
        QTest::newRow("both+split") << "both+split" << C();
        QTest::newRow("other") << "Chat" << C();
    }
    void storedValues()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<PaneChoice>, choice);
        QCOMPARE(PaneChoice::fromStoredValue(text), choice);
        if (choice && text != u"both")
            QCOMPARE(choice->storedValue(), text);
    }

    void choosingAMode()
    {
        const PaneChoice chatSplit { PaneMode::chat, true };
        // Asking for both panes keeps the current one as the mode and adds the split. Choosing a
        // single pane takes the split away again.
        QCOMPARE((PaneChoice { PaneMode::chat, false }).choosing(PaneMode::both), chatSplit);
        QCOMPARE((PaneChoice { PaneMode::both, false }).choosing(PaneMode::both), PaneChoice::standard());
        QCOMPARE(chatSplit.choosing(PaneMode::board), (PaneChoice { PaneMode::board, false }));
    }

    void rememberAndPin()
    {
        auto prefs = fresh();
        PaneModeMemory memory(prefs);
        QCOMPARE(memory.choice(QStringLiteral("A")), PaneChoice::standard());
        const PaneChoice chat { PaneMode::chat, false }, board { PaneMode::board, false };
        memory.choose(chat, QStringLiteral("A"));
        QCOMPARE(memory.choice(QStringLiteral("A")), chat);
        // B has no choice of its own yet and follows the one made last.
        QCOMPARE(memory.choice(QStringLiteral("B")), chat);
        // Pinning stores what B shows at this moment, so the later choice for A no longer reaches
        // it.
        memory.pin(QStringLiteral("B"));
        memory.choose(board, QStringLiteral("A"));
        QCOMPARE(memory.choice(QStringLiteral("B")), chat);
        QCOMPARE(memory.choice(std::nullopt), board);

        PaneModeMemory reloaded(prefs);
        QCOMPARE(reloaded.choices(), memory.choices());
        QCOMPARE(reloaded.lastChosen(), std::optional(board));
    }

    void sameChoiceStillWrites()
    {
        auto prefs = fresh();
        PaneModeMemory memory(prefs);
        const PaneChoice chat { PaneMode::chat, false };
        memory.choose(chat, QStringLiteral("A"));
        // The keys are removed behind the memory's back. It still holds the same choice, and
        // choosing that again has to restore both keys without announcing a change.
        prefs->remove(PaneModeMemory::kChoicesKey);
        prefs->remove(PaneModeMemory::kLastChosenKey);
        QSignalSpy changed(&memory, &PaneModeMemory::choicesChanged);
        memory.choose(chat, QStringLiteral("A"));
        QCOMPARE(changed.count(), 0);
        QVERIFY(prefs->contains(PaneModeMemory::kChoicesKey));
        QCOMPARE(prefs->stringValue(PaneModeMemory::kLastChosenKey), std::optional<QString>("chat"));
    }

    void pruneWritesOnlyWhenSomethingGoes()
    {
        auto prefs = fresh();
        PaneModeMemory memory(prefs);
        memory.choose(PaneChoice::standard(), QStringLiteral("A"));
        memory.choose(PaneChoice::standard(), QStringLiteral("B"));
        // With the key gone, a write by prune() would show up as its return.
        prefs->remove(PaneModeMemory::kChoicesKey);
        memory.prune({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
        QVERIFY(!prefs->contains(PaneModeMemory::kChoicesKey));
        memory.prune({ QStringLiteral("B") });
        QCOMPARE(prefs->value(PaneModeMemory::kChoicesKey).toMap().keys(), QStringList { "B" });
    }

    void badStoredMaps()
    {
        auto prefs = fresh();
        // One value that is not text discards the whole map, A included. Below, text that cannot
        // be read costs only its own entry.
        prefs->setValue(PaneModeMemory::kChoicesKey, QVariantMap { { "A", "chat" }, { "B", 3 } });
        prefs->setValue(PaneModeMemory::kLastChosenKey, QStringLiteral("sideways"));
        PaneModeMemory whole(prefs);
        QVERIFY(whole.choices().isEmpty());
        QCOMPARE(whole.lastChosen(), std::nullopt);

        prefs->setValue(PaneModeMemory::kChoicesKey, QVariantMap { { "A", "both" }, { "B", "both+split" } });
        PaneModeMemory dropped(prefs);
        QCOMPARE(dropped.choices().size(), 1);
        QCOMPARE(dropped.choice(QStringLiteral("A")), PaneChoice::standard());
    }

    void appMemoryInTests()
    {
        // Set before forApp() is asked for, so that standard paths lead to test locations and not
        // to the person's own settings.
        QStandardPaths::setTestModeEnabled(true);
        PaneModeMemory &memory = PaneModeMemory::forApp();
        QCOMPARE(&memory, &PaneModeMemory::forApp());
        QCOMPARE(memory.choice(QStringLiteral("X")), PaneChoice::standard());
        QStandardPaths::setTestModeEnabled(false);
    }
};

HALVERY_TEST(TestPaneModeMemory);
#include "tst_panemode.moc"
