/*
 * Drives BoardSettingsModel against a store whose connection is a recording fixture, and checks
 * both what the model exposes and which JSON messages it sends. A typical test builds the fixture,
 * then the model, calls appear(), feeds server answers with f.answer() and compares
 * f.boardMessages() with a complete list, so an extra request fails as surely as a missing one.
 * The fixture's sent list grows through a test, and tests clear it before the step whose messages
 * they want to see alone. The later tests check texts and keys that the model derives from a
 * config passed to it.
 */
#include "store/boardsettings/BoardSettingsModel.h"
#include "support/TestMain.h"

#include "BoardSettingsSamples.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// The id has to match kBoardSession, the session the models are opened for. Both texts are turned
// into JSON objects before comparing, so the order of their keys does not matter.
const char *kGetGlobal = R"({"type":"board.config.get","id":"s1","scope":"global"})";
const char *kGetProject = R"({"type":"board.config.get","id":"s1","scope":"project"})";

} // namespace

// Qt Test runs each private slot as a test, and a slot named X_data fills the rows that X then
// fetches one by one. Tests that need a store build their own fixture, so no state passes from one
// test or row to the next.
class BoardSettingsModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first scope depends on three things together: the answer must be a global one, it must
    // be for the session's own folder, and the session must be listed before overrides can move
    // the sheet to the project scope. Each row after the second changes one of these. With 3
    // overrides and all conditions met the scope becomes project and a second request follows;
    // with 0 overrides it stays global.
    void firstScopeChoice_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("answerScope");
        QTest::addColumn<QString>("answerRoot");
        QTest::addColumn<int>("overrides");
        QTest::addColumn<int>("scope"); // -1: still absent
        QTest::addColumn<bool>("asksProject");
        const int g = int(BoardConfigScope::global);
        const int p = int(BoardConfigScope::project);
        QTest::newRow("no overrides") << true << g << kBoardRoot << 0 << g << false;
        QTest::newRow("three overrides") << true << g << kBoardRoot << 3 << p << true;
        QTest::newRow("overrides, no listed info") << false << g << kBoardRoot << 3 << g << false;
        // The scope stays absent for an answer about another folder, even though that answer
        // reports overrides. Accepting it would choose the scope from a different project's
        // settings.
        QTest::newRow("another folder's answer") << true << g << QStringLiteral("/home/u/other") << 3 << -1 << false;
        QTest::newRow("a project answer first") << true << p << kBoardRoot << 3 << -1 << false;
    }
    void firstScopeChoice()
    {
        QFETCH(bool, listed);
        QFETCH(int, answerScope);
        QFETCH(QString, answerRoot);
        QFETCH(int, overrides);
        QFETCH(int, scope);
        QFETCH(bool, asksProject);
        BoardStoreFixture f(listed ? std::optional(kBoardRoot) : std::nullopt);
        BoardSettingsModel model(*f.store, kBoardSession);
        model.appear();
        // The first request is for the global scope in every row, before any scope has been
        // chosen.
        QCOMPARE(f.boardMessages(), QList<QJsonObject> { jsonObject(kGetGlobal) });
        f.answer(boardConfig(BoardConfigScope(answerScope), answerRoot, overrides));
        // QFETCH columns hold plain ints, so an absent scope is mapped to -1, the value the last
        // two rows expect.
        QCOMPARE(model.scope() ? int(*model.scope()) : -1, scope);
        QList<QJsonObject> expected { jsonObject(kGetGlobal) };
        if (asksProject)
            expected.append(jsonObject(kGetProject));
        QCOMPARE(f.boardMessages(), expected);
        // A project scope shows nothing until its own answer arrives.
        QCOMPARE(model.config().has_value(), scope == int(BoardConfigScope::global));
        // The root follows the listed session, not the answer: in the row without listed info the
        // answer still carries kBoardRoot, yet projectRoot() stays empty.
        QCOMPARE(model.projectRoot().has_value(), listed);
        if (!listed)
            QCOMPARE(model.captionText(), QStringLiteral("Applies to every project, unless a project sets its own."));
        if (asksProject) {
            f.answer(boardConfig(BoardConfigScope::project, kBoardRoot, 3));
            QVERIFY(model.config());
            QCOMPARE(model.config()->scope, BoardConfigScope::project);
            // The count stays at 2, the global and the project request: the project answer must
            // not set off another one.
            QCOMPARE(f.boardMessages().size(), 2);
        }
    }

    void pickerSendsOnlyForAnotherScope()
    {
        BoardStoreFixture f;
        BoardSettingsModel model(*f.store, kBoardSession);
        model.appear();
        f.answer(boardConfig(BoardConfigScope::global));
        // Drops the request made by appear(), so the checks below see only what pickScope() sends.
        f.source.sent.clear();
        model.pickScope(BoardConfigScope::global);
        QVERIFY(f.source.sent.isEmpty());
        model.pickScope(BoardConfigScope::project);
        QCOMPARE(f.boardMessages(), QList<QJsonObject> { jsonObject(kGetProject) });
        // The other scope's answer is not shown meanwhile.
        QVERIFY(!model.config());
        // The caption already describes the picked scope while its config is still on the way, so
        // it cannot depend on config().
        QCOMPARE(model.captionText(),
            QStringLiteral("Overrides for ~/code/app. Everything else follows All projects."));
    }

    void reloadAfterThePromptsPage()
    {
        BoardStoreFixture f;
        BoardSettingsModel model(*f.store, kBoardSession);
        model.appear();
        // Two overrides in the global answer move the sheet to the project scope, and the next
        // answer fills it. The reload below needs this start, with the sheet on a scope other than
        // the one that gets answered.
        f.answer(boardConfig(BoardConfigScope::global, kBoardRoot, 2));
        f.answer(boardConfig(BoardConfigScope::project, kBoardRoot, 2));
        QCOMPARE(model.scope(), std::optional(BoardConfigScope::project));
        f.source.sent.clear();
        model.setOnPromptsPage(true);
        // A prompt saved on the page comes back as an All projects answer: no request while there.
        f.answer(boardConfig(BoardConfigScope::global, kBoardRoot, 2));
        QVERIFY(f.source.sent.isEmpty());
        // Leaving the prompts page makes up for the request held back there. The sheet is on the
        // project scope while the last answer was global, so it asks for the project config once.
        model.setOnPromptsPage(false);
        QCOMPARE(f.boardMessages(), QList<QJsonObject> { jsonObject(kGetProject) });
        // Back on the options page an answer that is the sheet's own asks nothing.
        f.source.sent.clear();
        f.answer(boardConfig(BoardConfigScope::project, kBoardRoot, 2));
        QVERIFY(f.source.sent.isEmpty());
    }

    // Objects are compared whole, so each row also fixes which keys exist: a set carries no
    // "cleared" key, while a reset carries an empty "values" object beside it. "cleared" is an
    // array, so the order of its keys counts too.
    void messagesAreExact_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("json");
        const int g = int(BoardConfigScope::global);
        const int p = int(BoardConfigScope::project);
        QTest::newRow("set global") << g << "set"
                                    << QByteArray(R"({"type":"board.config.set","id":"s1","scope":"global",)"
                                                  R"("values":{"summaryMaxTokens":1200}})");
        QTest::newRow("set project") << p << "set"
                                     << QByteArray(R"({"type":"board.config.set","id":"s1","scope":"project",)"
                                                   R"("values":{"summaryMaxTokens":1200}})");
        QTest::newRow("reset one") << p << "reset"
                                   << QByteArray(R"({"type":"board.config.set","id":"s1","scope":"project",)"
                                                 R"("values":{},"cleared":["btwMode"]})");
        QTest::newRow("reset all") << g << "resetAll"
                                   << QByteArray(R"({"type":"board.config.set","id":"s1","scope":"global",)"
                                                 R"("values":{},"cleared":["btwMode","activityAutoUpdate","autoUpdateSeconds"]})");
        QTest::newRow("remove project overrides")
            << p << "resetAll"
            << QByteArray(R"({"type":"board.config.set","id":"s1","scope":"project",)"
                          R"("values":{},"cleared":["btwMode","activityAutoUpdate","autoUpdateSeconds"]})");
    }
    void messagesAreExact()
    {
        QFETCH(int, scope);
        QFETCH(QString, action);
        QFETCH(QByteArray, json);
        BoardStoreFixture f;
        BoardSettingsModel model(*f.store, kBoardSession);
        // appear() is not called and no answer is fed, so the scope in the message has to come
        // from the config handed to set() or reset().
        const BoardConfigView config = boardConfig(BoardConfigScope(scope));
        if (action == QLatin1String("set"))
            model.set(QStringLiteral("summaryMaxTokens"), BoardConfigValue::fromNumber(1200), config);
        else if (action == QLatin1String("reset"))
            model.reset({ QStringLiteral("btwMode") }, config);
        else
            model.reset(BoardSettingsModel::setKeys(config), config);
        // The list holds exactly one message, which also shows that building the model sends
        // nothing by itself.
        QCOMPARE(f.boardMessages(), QList<QJsonObject> { QJsonDocument::fromJson(json).object() });
    }

    void nothingSentUnlessOnline_data()
    {
        QTest::addColumn<bool>("connecting");
        QTest::newRow("offline") << false;
        QTest::newRow("connecting") << true;
    }
    void nothingSentUnlessOnline()
    {
        QFETCH(bool, connecting);
        BoardStoreFixture f;
        // Fed before the connection state changes, so that the store already holds a project
        // config for the sheet to show later.
        f.answer(boardConfig(BoardConfigScope::project, kBoardRoot, 1));
        if (connecting)
            f.source.setState(ConnectionState::connecting());
        else
            f.source.setState(ConnectionState::offline());
        // Draining comes before the clear, so anything sent up to this point is not counted
        // against the sheet.
        f.drain();
        f.source.sent.clear();
        // A source that would still take the message: the sheet must not hand it over.
        f.source.online = true;
        BoardSettingsModel model(*f.store, kBoardSession);
        QVERIFY(!model.isEditable());
        model.appear();
        // The store holds a project answer, but no scope has been chosen yet, so appear() alone
        // shows nothing.
        QVERIFY(!model.config());
        // Choosing the project scope shows what the store holds for this folder.
        model.pickScope(BoardConfigScope::project);
        QVERIFY(model.config());
        model.set(QStringLiteral("btwMode"), BoardConfigValue::fromText(QStringLiteral("inline")), *model.config());
        model.reset({ QStringLiteral("btwMode") }, *model.config());
        // Covers appear(), pickScope(), set() and reset() together, since nothing was cleared
        // after the model was built.
        QVERIFY(f.source.sent.isEmpty());
    }

    void twoSheetsOfOneServerSettle()
    {
        // Two sessions in different folders, their sheets on different scopes.
        BoardStoreFixture f;
        SessionInfo other = sampleInfo(QStringLiteral("s2"));
        other.cwd = QStringLiteral("/home/u/code/web");
        // The second session has to be in the store before its sheet is built, because a sheet
        // takes its project root from the listed session.
        f.source.yield(ServerToApp { ServerToApp::Session { other } });
        f.drain();
        BoardSettingsModel a(*f.store, kBoardSession);
        BoardSettingsModel b(*f.store, QStringLiteral("s2"));
        const QHash<QString, QString> roots { { kBoardSession, kBoardRoot }, { QStringLiteral("s2"), other.cwd } };
        a.appear();
        b.appear();
        // The server answers every request for the asking session's folder, one at a time.
        qsizetype answered = 0;
        // Each answer can make a sheet ask again, so two sheets could keep each other asking
        // without end. The loop stops when every sent message has been answered, and the limit of
        // 50 turns an endless exchange into a failure instead of a hang.
        int rounds = 0;
        for (; rounds < 50 && answered < f.source.sent.size(); ++rounds) {
            // A copy, not a reference: answering can append to the sent list and move its
            // elements, while get points into this message.
            const AppToServer message = f.source.sent.at(answered++);
            const auto *get = std::get_if<app_to_server::BoardConfigGet>(&message.value);
            QVERIFY(get);
            f.answer(boardConfig(get->scope.value_or(BoardConfigScope::global), roots.value(*get->id), 2));
            // Rounds count from 0, so b changes scope right after the third answer, in the middle
            // of the exchange.
            if (rounds == 2)
                b.pickScope(BoardConfigScope::global);
        }
        QVERIFY2(rounds < 50, "the sheets keep asking");
        QCOMPARE(a.scope(), std::optional(BoardConfigScope::project));
        QCOMPARE(b.scope(), std::optional(BoardConfigScope::global));
        // One store receives the answers for both folders, so each sheet must end with the config
        // of its own folder.
        QCOMPARE(a.config()->projectRoot, std::optional(kBoardRoot));
        QCOMPARE(b.config()->projectRoot, std::optional(other.cwd));
    }

    // The project's name is taken from the answer if it has one, otherwise from the last part of
    // the folder, so "/home/u/code/app" gives "app". Without a listed folder it is "This project".
    void namesAndTexts_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("answerName");
        QTest::addColumn<QString>("name");
        QTest::newRow("folder name") << true << QStringLiteral("/home/u/code/app") << QString() << QStringLiteral("app");
        QTest::newRow("answer's name") << true << QStringLiteral("/home/u/code/app") << QStringLiteral("App One")
                                       << QStringLiteral("App One");
        QTest::newRow("not listed") << false << QString() << QString() << QStringLiteral("This project");
    }
    void namesAndTexts()
    {
        QFETCH(bool, listed);
        QFETCH(QString, root);
        QFETCH(QString, answerName);
        QFETCH(QString, name);
        BoardStoreFixture f(listed ? std::optional(root) : std::nullopt);
        BoardSettingsModel model(*f.store, kBoardSession);
        BoardConfigView config = boardConfig(BoardConfigScope::project, listed ? std::optional(root) : std::nullopt);
        if (!answerName.isEmpty())
            config.projectName = answerName;
        f.answer(config);
        QCOMPARE(model.projectName(), name);
        QCOMPARE(model.resetTitle(config), QStringLiteral("Remove project overrides"));
        QCOMPARE(model.resetQuestion(config), QStringLiteral("Remove the overrides of ") + name + QStringLiteral("?"));
        QCOMPARE(model.resetMessage(config),
            QStringLiteral("Every option of ") + name + QStringLiteral(" follows All projects again."));
        // The same model, which has a project name by now, must leave it out of the texts for a
        // global config: the config passed in selects the wording.
        const BoardConfigView global = boardConfig(BoardConfigScope::global);
        QCOMPARE(model.resetTitle(global), QStringLiteral("Reset all"));
        QCOMPARE(model.resetQuestion(global), QStringLiteral("Reset every option to its default?"));
        QCOMPARE(model.resetMessage(global),
            QStringLiteral("Every option goes back to its default. Prompts and project overrides stay."));
    }

    void groupTitles_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("title");
        QTest::newRow("btw") << "btw" << "Btw questions";
        QTest::newRow("Summary") << "Summary" << "Side thread summary";
        QTest::newRow("Passage") << "Passage" << "Passages";
        QTest::newRow("other") << "Activity" << "Activity";
        // Titles are matched by exact case: "Summary" becomes "Side thread summary", but "summary"
        // is unknown and comes back unchanged, like "Activity".
        QTest::newRow("case kept") << "summary" << "summary";
    }
    void groupTitles()
    {
        QFETCH(QString, group);
        QFETCH(QString, title);
        QCOMPARE(BoardSettingsModel::groupTitle(group), title);
    }

    void setKeysAreTheSetOptionsInOrder()
    {
        BoardConfigView config = boardConfig(BoardConfigScope::global);
        QCOMPARE(BoardSettingsModel::setKeys(config),
            (QStringList { QStringLiteral("btwMode"), QStringLiteral("activityAutoUpdate"),
                QStringLiteral("autoUpdateSeconds") }));
        // Iterates by reference, so the flags change in config itself. Only isSet is touched,
        // which shows that setKeys() goes by this flag and not by the settings being present.
        for (BoardConfigSetting &s : config.settings)
            s.isSet = false;
        QVERIFY(BoardSettingsModel::setKeys(config).isEmpty());
    }
};

// The .moc file included below holds the meta-object code that Q_OBJECT needs when the class is
// declared in a .cpp file.
HALVERY_TEST(BoardSettingsModelTest);
#include "tst_boardsettingsmodel.moc"
