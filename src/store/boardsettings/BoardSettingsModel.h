#pragma once

// What the board settings sheet of one session knows and does, apart from its
// widgets: the scope it shows, which of the store's answers is its own, the
// captions and dialog texts, and the messages it sends. It keeps no option
// values of its own: every change goes out as one message and shows when the
// server's next answer arrives.

#include "store/boardsettings/BoardConfigAnswers.h"
#include "wire/board/BoardConfigView.h"
#include "wire/messages/AppToServer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

class AppStore;

class BoardSettingsModel : public QObject
{
    Q_OBJECT
public:
    BoardSettingsModel(AppStore &store, QString id, QObject *parent = nullptr);

    [[nodiscard]] const QString &id() const { return m_id; }
    [[nodiscard]] AppStore *store() const { return m_store; }

    // The sheet came on screen: asks for the All projects options.
    void appear();

    // The scope the sheet shows; absent until the first answer or a pick.
    [[nodiscard]] std::optional<BoardConfigScope> scope() const { return m_scope; }
    // The scope the picker shows (All projects while none is chosen).
    [[nodiscard]] BoardConfigScope pickerScope() const { return m_scope.value_or(BoardConfigScope::global); }
    void pickScope(BoardConfigScope scope);

    // Whether a page is pushed over the options (the prompts page).
    [[nodiscard]] bool isOnPromptsPage() const { return m_onPromptsPage; }
    void setOnPromptsPage(bool shown);

    // The session's folder, absent when the store lists no info for it.
    [[nodiscard]] std::optional<QString> projectRoot() const;
    [[nodiscard]] QString projectName() const;
    // The configuration the sheet shows: its own answer for the scope.
    [[nodiscard]] std::optional<BoardConfigView> config() const;
    [[nodiscard]] QString captionText() const;

    // Changes act only while the server is online.
    [[nodiscard]] bool isEditable() const;

    // One "board.config.set" for `config`'s scope; nothing while not editable.
    void set(const QString &key, const BoardConfigValue &value, const BoardConfigView &config);
    void reset(const QStringList &keys, const BoardConfigView &config);

    // The options set in the configuration's scope, in the server's order.
    [[nodiscard]] static QStringList setKeys(const BoardConfigView &config);
    [[nodiscard]] QString resetTitle(const BoardConfigView &config) const;
    [[nodiscard]] QString resetQuestion(const BoardConfigView &config) const;
    [[nodiscard]] QString resetMessage(const BoardConfigView &config) const;
    // The header of a settings group.
    [[nodiscard]] static QString groupTitle(const QString &group);

Q_SIGNALS:
    // The scope, the shown configuration, the names or editability may have changed.
    void changed();

private:
    void answered();
    bool pickFirstScope();
    void reloadShownScope(bool afterPageChange);
    void ask(BoardConfigScope scope);
    void send(const AppToServer &message);
    [[nodiscard]] const BoardConfigAnswers::Answer *ownAnswer() const;

    QPointer<AppStore> m_store;
    QString m_id;
    std::optional<BoardConfigScope> m_scope;
    bool m_onPromptsPage = false;
};

} // namespace halvery
