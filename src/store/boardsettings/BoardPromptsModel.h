#pragma once

// The board prompts page apart from its widgets: the prompt list in sections,
// the one edit in progress, the question before an unsaved edit is left, and
// the save and restore messages (always for All projects). The server owns
// every prompt: a save counts as saved at once, and what shows afterwards
// follows only the store's configuration.

#include "store/boardsettings/BoardSettingNames.h"
#include "wire/board/BoardConfigView.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;

struct BoardPromptDraft
{
    std::optional<QString> key;
    QString text;
    QString original;

    [[nodiscard]] bool isDirty() const { return text != original; }
    [[nodiscard]] bool isBlank() const { return text.trimmed().isEmpty(); }
    bool operator==(const BoardPromptDraft &) const = default;
};

struct PendingLeave
{
    enum class Kind { select, back };
    Kind kind = Kind::back;
    QString key; // the prompt to switch to
    bool operator==(const PendingLeave &) const = default;
};

// A span of the editor's text in user-perceived characters; from == to is a caret.
struct PromptTextRange
{
    qsizetype from = 0;
    qsizetype to = 0;
    bool operator==(const PromptTextRange &) const = default;
};

class BoardPromptsModel : public QObject
{
    Q_OBJECT
public:
    struct Section
    {
        QString name;
        QList<BoardConfigSetting> prompts;
    };
    enum class LeaveAnswer { save, discard, cancel };
    struct Insertion
    {
        QString text;
        std::optional<qsizetype> caret; // absent: the selection stays as it was
    };

    BoardPromptsModel(AppStore &store, QString id, QObject *parent = nullptr);

    [[nodiscard]] QList<BoardConfigSetting> prompts() const;
    [[nodiscard]] QList<Section> sections() const;
    [[nodiscard]] std::optional<BoardConfigSetting> selected() const;
    [[nodiscard]] const BoardPromptDraft &draft() const { return m_draft; }
    [[nodiscard]] bool isEditable() const;
    [[nodiscard]] static QString promptText(const BoardConfigSetting &prompt);

    // The page came on screen: the first prompt, when none is chosen yet.
    void appear();
    // The page went away: nothing is unsaved any more as far as the sheet knows.
    void disappear();
    // The list picked a row (absent: the selection was cleared).
    void pick(const std::optional<QString> &key);
    // The page's back button.
    void back();
    void setText(const QString &text);
    void save();
    void restore();
    void revert();
    // Puts `placeholder` over the single known range of `selection`, else at the end.
    Insertion insert(const QString &placeholder, const std::optional<QList<PromptTextRange>> &selection);

    [[nodiscard]] const std::optional<PendingLeave> &pendingLeave() const { return m_pendingLeave; }
    [[nodiscard]] QString leaveQuestion() const;
    [[nodiscard]] bool leaveOffersSave() const;
    void answerLeave(LeaveAnswer answer);

    // Character counting in user-perceived characters.
    [[nodiscard]] static qsizetype graphemeCount(const QString &text, qsizetype utf16End);
    [[nodiscard]] static qsizetype utf16Offset(const QString &text, qsizetype graphemes);

Q_SIGNALS:
    void changed();
    // The dirty state changed (or the page left): the sheet's unsaved flag.
    void unsavedChanged(bool unsaved);
    // A leave question opens.
    void leaveAsked();
    // The page pops itself.
    void leave();

private:
    void perform(const PendingLeave &leave);
    void setDraft(BoardPromptDraft draft);
    void followServer();
    void send(const BoardConfigSetting &prompt, bool restoring);

    QPointer<AppStore> m_store;
    QString m_id;
    BoardPromptDraft m_draft;
    std::optional<PendingLeave> m_pendingLeave;
    std::optional<BoardConfigSetting> m_lastSelected;
};

} // namespace halvery
