#pragma once

// The body of a run as the run panel and the workflow agent panel show it:
// one painted list of its steps (SubagentStep rows: the prompt, the run's
// children with nested runs flattened 12 points a level, the report and the
// statistics line) in one scroll area, drawn from cells that keep their
// layouts per width; rows out of view hold estimated heights until they come
// into view. Tool calls are the tool rows' fold lines and open into their
// details; nested run headers (NestedRunRow) open their run.
//
// Keys: Tab and Backtab step through the rows' buttons (nested headers, tool
// lines, "Show more") and leave the list past the last; Return or Space
// presses the focused one; Escape on a nested header goes back to the run the
// panel showed before (handled); Ctrl+C copies the selected text. A press and
// drag selects from one text across the texts and rows it passes (one
// selection for the whole list). A find anchor can be revealed: the list
// centres its row, or waits a given time for a row that carries it.
//
// Assistive technology reads the list ("Steps") as its rows in view, each
// named by its content, with the rows' buttons (nested run headers, tool
// fold lines, "Show more") as parts that say what they do and can be pressed.

#include "net/Clock.h"
#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/keys/KeyFocus.h"
#include "ui/kit/list/AccessibleRows.h"
#include "ui/kit/list/VirtualRowList.h"
#include "ui/markdown/TextSelection.h"
#include "ui/subagents/SubagentStep.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QTimer>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace halvery {

class AppStore;
class ChatRowCell;
class ChatTextElement;
class ShellState;

class SubagentRunSteps final : public VirtualRowList, public AccessibleRows, public KeyFocus::FocusedParts
{
    Q_OBJECT
public:
    static constexpr double kSpacing = 6;
    static constexpr double kNestedIndent = 12;
    static constexpr double kMargin = 12;

    explicit SubagentRunSteps(Clock &clock, QWidget *parent = nullptr);
    ~SubagentRunSteps() override;

    // The id a chat item is named by towards the panel: its call's use id, else its own id.
    [[nodiscard]] static QString callID(const ChatItem &item);
    // The items shown at one level (the run's direct children, less a last
    // reply the report repeats).
    [[nodiscard]] static QList<ChatItem> shownChildren(const ChatItem &item, const QList<ChatItem> &children);

    // What the rows of a window's panel are drawn with: its store and shell,
    // the look, and the find bar's highlight while it searches the chat.
    [[nodiscard]] static ChatCellEnvironment environment(AppStore *store, ShellState *shell);

    // The rows to show and what they are drawn with. Rows whose step and
    // environment did not change keep their cells and layouts.
    void setSteps(const QList<SubagentStep> &steps, const QString &sessionID, bool sessionIsWorking,
        const ChatCellEnvironment &environment);
    [[nodiscard]] const QList<SubagentStep> &steps() const { return m_steps; }

    // The row of a step id or of a find anchor, or -1.
    [[nodiscard]] int rowOf(const QString &stepID) const;
    [[nodiscard]] int rowOfAnchor(const QString &anchor) const;
    // The cell of a row (laid out once the row was in view).
    [[nodiscard]] ChatRowCell *cell(int row) const;
    // Where a row's cell lies in the viewport (its indent included).
    [[nodiscard]] QRectF rowRect(int row) const;
    // How far a row is indented from the list's margin.
    [[nodiscard]] static double indent(const SubagentStep &step) { return step.depth * kNestedIndent; }
    // Rows whose cells were laid out at the current width.
    [[nodiscard]] int laidOutRows() const;

    // Centres the row that carries `anchor`; when no row does, waits up to
    // `waitMs` on the clock for one to come. A newer reveal replaces a waiting one.
    void reveal(const QString &anchor, qint64 waitMs);
    // Reveals that ended (centred, or given up at the end of their wait).
    [[nodiscard]] int reveals() const { return m_reveals; }

    // The focused row and button, if any.
    [[nodiscard]] std::optional<std::pair<int, int>> focusedButton() const { return m_focus; }
    // KeyFocus::FocusedParts: a row's button holds the Tab ring (Space and Return press it).
    [[nodiscard]] bool holdsFocusedPart() const override { return hasFocus() && m_focus.has_value(); }
    // The list's one selection (over the rows' texts, in reading order) and copying
    // it: the covered part of each text, texts of one row a line apart, rows an
    // empty line apart.
    [[nodiscard]] const TextSpanSelection &selection() const { return m_selection; }
    [[nodiscard]] QString selectedText() const;
    void copySelection() const;
    // The caret under a point of the viewport: the row's text at that height (its
    // start above it, its end below the last), the nearest row above or below the rows.
    [[nodiscard]] std::optional<TextSpanCaret> caretAt(QPointF viewportPoint) const;
    // Where a text of a row lies in the viewport.
    [[nodiscard]] QRectF textRect(int row, int text) const;

    // AccessibleRows: rows by their unique keys.
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return rowOfKey(rowID) >= 0; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override;
    [[nodiscard]] QList<AccessibleRowPart> accessibleRowParts(const QString &rowID) const override;
    void accessibleRowPartAction(const QString &rowID, const QString &identifier) override;

    // Lays out the rows in view and settles their heights (the list runs it
    // after every change; tests call it to settle now).
    void layoutCells();

protected:
    void layoutPass() override { layoutCells(); }
    void geometryReported() override { }
    void userScrollingChanged(bool) override { }
    void paintRow(QPainter &painter, int row, const QRectF &rect) override;

    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Hit
    {
        int row = -1;
        ChatRowCell *cell = nullptr;
        QPointF local; // in the cell's coordinates
    };
    [[nodiscard]] Hit hitAt(QPointF viewportPoint) const;
    [[nodiscard]] double cellWidth(int row) const;
    [[nodiscard]] double cellLeft(int row) const;
    // Lays a row's cell out at its width; answers whether its height changed.
    bool measure(int row);
    [[nodiscard]] double estimate(const SubagentStep &step) const;
    void press(int row, int button);
    void setFocusStop(std::optional<std::pair<int, int>> stop);
    // Moves the focus to the next (previous) button; false past the last (first).
    bool stepFocus(bool next);
    void centre(int row);
    void tryReveal();
    [[nodiscard]] int rowOfKey(const QString &key) const;
    [[nodiscard]] QString buttonHint(int row, int button) const;
    void updateAnimation();

    QList<SubagentStep> m_steps;
    QStringList m_rowKeys; // per row: its step id, a repeated one numbered
    std::vector<ChatRowCell *> m_rowCells; // per row, owned by m_cells
    std::unordered_map<QString, std::unique_ptr<ChatRowCell>> m_cells; // by step id
    QString m_sessionID;
    bool m_sessionIsWorking = false;
    std::optional<ChatCellEnvironment> m_environment;
    double m_width = -1;
    bool m_isLaying = false;

    int m_hoverRow = -1;
    int m_pressRow = -1;
    int m_pressButton = -1;
    std::optional<QUrl> m_pressLink;
    std::optional<std::pair<int, int>> m_focus;
    TextSpanSelection m_selection;

    std::optional<QString> m_revealAnchor;
    TimerHandle m_revealEnd;
    int m_reveals = 0;
    QTimer m_animation;
};

} // namespace halvery
