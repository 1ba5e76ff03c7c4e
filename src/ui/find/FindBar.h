#pragma once

// A window's find bar over the selected session's panes: a field chip (magnifying
// glass, the query, a clear button while there is one), the match count, Previous and
// Next, and Done. It binds the field to the window's find state, turns typing and the
// buttons into that state's operations, re-checks the hits when the session's chat or
// board changes, and handles Return, Shift+Return and Escape in its field.

#include "store/find/FindHits.h"
#include "store/find/FindTypes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace halvery {

class AppStore;
class KitButton;
class ShellState;

class FindBar : public QWidget
{
    Q_OBJECT
public:
    FindBar(AppStore &store, ShellState &shell, const QString &sessionID, QWidget *parent = nullptr);

    // The count label's text for a query, the hits and the current index.
    [[nodiscard]] static QString countText(
        const QString &query, bool isLoadingEarlier, qsizetype hits, std::optional<qsizetype> currentIndex);

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QString countLabelText() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void stateChanged();
    void contentChanged();
    void refresh();
    void focusField();
    void applyLook();

    AppStore &m_store;
    ShellState &m_shell;
    QString m_id;
    QWidget *m_chip = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    KitButton *m_done = nullptr;

    // What the bar saw last of the state and the session, to act on changes only.
    qint64 m_seenFocusRequest = 0;
    qint64 m_seenLandRequest = 0;
    QString m_seenQuery;
    qint64 m_seenEarlierRows = 0;
    FindHits m_seenHits;
    bool m_inUpdate = false;
    bool m_again = false;
    bool m_contentQueued = false;
};

} // namespace halvery
