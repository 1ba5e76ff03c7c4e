/*
 * Builds board configurations with fixed, known contents and a store that can be fed them as if a
 * server had answered. The builders stack: an option is the base of a prompt, and both fill a
 * whole configuration. A test takes such a configuration, changes the fields it cares about, hands
 * it to the fixture's answer() and then compares what the store sent as JSON objects. The list of
 * sent messages is shared state, emptied once the setup is done.
 */
#pragma once

// Board configurations and a store with one listed session for the board
// settings tests.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace halvery::test {

inline const QString kBoardSession = QStringLiteral("s1");
inline const QString kBoardRoot = QStringLiteral("/home/u/code/app");

// Value, default and inherited value all start out equal, and the name is the key. A test that
// needs them to differ must change the fields afterwards.
inline BoardConfigSetting boardOption(const QString &key, const QString &group, BoardConfigSettingKind kind,
    BoardConfigValue value, bool isSet = false)
{
    BoardConfigSetting s;
    s.key = key;
    s.group = group;
    s.name = key;
    s.kind = kind;
    s.value = value;
    s.defaultValue = value;
    s.inherited = value;
    s.isSet = isSet;
    return s;
}

// Unlike a plain option, a prompt gets a default that differs from its value, so restoring the
// default visibly changes the text.
inline BoardConfigSetting boardPrompt(const QString &key, const QString &text, bool isSet = false,
    const QString &defaultText = QStringLiteral("default text"))
{
    BoardConfigSetting s = boardOption(key, QStringLiteral("prompts"), BoardConfigSettingKind::text,
        BoardConfigValue::fromText(text), isSet);
    s.defaultValue = BoardConfigValue::fromText(defaultText);
    s.description = QStringLiteral("What the prompt is for.");
    return s;
}

inline BoardConfigView boardConfig(BoardConfigScope scope, std::optional<QString> root = kBoardRoot,
    qint64 overrides = 0)
{
    BoardConfigView c;
    c.scope = scope;
    // The path follows the scope alone. Passing another root changes projectRoot but not this
    // path.
    c.path = scope == BoardConfigScope::global ? QStringLiteral("/home/u/.config/board.json")
                                               : QStringLiteral("/home/u/code/app/.board.json");
    c.projectRoot = std::move(root);
    c.projectOverrides = overrides;
    c.settings = {
        boardOption(QStringLiteral("btwMode"), QStringLiteral("btw"), BoardConfigSettingKind::choice,
            BoardConfigValue::fromText(QStringLiteral("fork")), true),
        boardOption(QStringLiteral("summaryMaxTokens"), QStringLiteral("Summary"), BoardConfigSettingKind::number,
            BoardConfigValue::fromNumber(800)),
        boardOption(QStringLiteral("activityAutoUpdate"), QStringLiteral("Activity"), BoardConfigSettingKind::boolean,
            BoardConfigValue::fromFlag(true), true),
        boardOption(QStringLiteral("autoUpdateSeconds"), QStringLiteral("Activity"), BoardConfigSettingKind::number,
            BoardConfigValue::fromNumber(30), true),
    };
    // Reaches btwMode by its index, so that option has to stay first in the list above.
    c.settings[0].choices = { QStringLiteral("fork"), QStringLiteral("inline") };
    c.settings[0].description = QStringLiteral("How btw questions are answered.");
    c.prompts = { boardPrompt(QStringLiteral("btwPrompt"), QStringLiteral("Answer briefly."), true),
        boardPrompt(QStringLiteral("summarySystem"), QStringLiteral("Summarise.")) };
    return c;
}

// A store with the session listed in `root` (none: not listed), online unless told.
struct BoardStoreFixture : StoreFixture
{
    explicit BoardStoreFixture(
        std::optional<QString> root = kBoardRoot, bool online = true, AppStore::Config config = {})
        : StoreFixture(std::move(config))
    {
        store->start();
        if (online)
            goOnline();
        if (root) {
            SessionInfo info = sampleInfo(kBoardSession);
            info.cwd = *root;
            source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
            drain();
        }
        // Forgets what starting up and listing the session may have sent, so that tests can
        // compare the whole list with just their own messages.
        source.sent.clear();
    }
    // Drains before returning, so a test can check the effects on the next line.
    void answer(const BoardConfigView &config)
    {
        source.yield(ServerToApp { ServerToApp::BoardConfig { config } });
        drain();
    }
    // Every board message sent so far, as JSON.
    QList<QJsonObject> boardMessages() const
    {
        QList<QJsonObject> out;
        for (const AppToServer &m : source.sent) {
            // Compares by prefix, so "board.config.set" is kept. Parsing the encoded text back
            // into objects makes comparisons independent of key order and spacing.
            if (m.type().startsWith(QLatin1String("board.config")))
                out.append(QJsonDocument::fromJson(wire::encodeJson(m)).object());
        }
        return out;
    }
};

} // namespace halvery::test

namespace halvery::test {

// Text that is not valid JSON gives an empty object, so a slip in an expected literal shows up as
// a failed comparison and not as a parse error.
inline QJsonObject jsonObject(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace halvery::test
