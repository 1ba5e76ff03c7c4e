#pragma once

// The picks tray: the answers picked on the session's board that go out with
// the next prompt, each with its comment, shown above the composer or under
// the board (one factory serves both places). The picks live in the session's
// draft; the tray writes them at once (every keystroke of a comment). While the
// window's picks focus rests on this tray, Up and Down move it, Backspace and
// Delete remove the focused pick, Return opens its comment and Escape goes back
// to the composer; otherwise the keys pass on.

#include "ui/shell/ShellViewFactories.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace halvery {

class AppStore;
class HeightCap;
class PicksTrayModel;
class PicksTrayRow;
class SessionState;
class ShellState;

class PicksTray : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMaximumHeight = 140;

    PicksTray(AppStore &store, ShellState &shell, const QString &sessionID, PicksTrayActions actions,
        QWidget *parent = nullptr);

    // The factory the shell mounts in both places.
    static void install(ShellViewFactories &factories);

    [[nodiscard]] PicksTrayRow *row(const QString &answer) const { return m_rows.value(answer); }
    [[nodiscard]] QStringList shownAnswers() const;
    [[nodiscard]] const QSet<QString> &commenting() const { return m_commenting; }
    [[nodiscard]] HeightCap *scrollArea() const { return m_scroll; }
    // The tray's keyboard focus (the model's) rests on this tray.
    [[nodiscard]] bool trayFocusIsHere() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct ScrollRequest
    {
        std::optional<QString> answer;
        bool fieldOpen = false;
        QString comment;
        bool operator==(const ScrollRequest &) const = default;
    };

    [[nodiscard]] PicksTrayModel &model() const;
    [[nodiscard]] bool handlesKey(int key) const;
    void refresh();
    void mirrorModelFocus();
    void addComment(const QString &answer);
    void removePick(const QString &answer);
    void removeFocusedPick();
    void writeComment(const QString &answer, const QString &comment);
    void escapeToComposer();
    [[nodiscard]] ScrollRequest scrollRequest() const;
    void scrollIfAsked();

    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QPointer<SessionState> m_state;
    QString m_id;
    PicksTrayActions m_actions;
    HeightCap *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_caption = nullptr;
    QHash<QString, PicksTrayRow *> m_rows;
    QSet<QString> m_commenting;
    std::optional<QString> m_focusedComment;
    ScrollRequest m_lastScroll;
};

} // namespace halvery
