#pragma once

// The board list's side of passages in flowed text, one per list, living on
// the list's viewport (a passage menu opened over the list finds it there):
// - the list's one text selection: a press on a flowed text's characters and
//   a drag select (Shift keeps the anchor in the same text), a double click
//   selects a word, a press outside every text drops it; it is drawn from the
//   text's laid-out lines and copied as plain text;
// - what a right click or the Menu key captures for the passage menu: the
//   selection held in the text under the point, when it holds more than one
//   character once trimmed (it is used untrimmed);
// - the menu's actions on the link under the click, the captured selection
//   or the clicked passage, in that order;
// - the toggle of a plain click beside an option's characters, which runs
//   after the click's own handling (a click on a character belongs to the
//   text, which toggles the option itself).

#include "ui/board/flow/BoardFlowPassages.h"
#include "ui/board/list/BoardElement.h"
#include "ui/markdown/TextSelection.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace halvery {

class AppStore;

// What a chosen passage-menu action works on.
struct PassageMenuTarget
{
    QPointer<AppStore> store;
    QString sessionID;
    FlowPassage passage;
    // The link under the click: "Copy" copies its target.
    std::optional<QString> link;
    // The selection captured at the click.
    std::optional<QString> selection;
};

class PassageMenuCatcher : public QObject
{
    Q_OBJECT
public:
    explicit PassageMenuCatcher(QWidget *viewport);

    // The catcher of the list whose viewport is `widget`, if any.
    [[nodiscard]] static PassageMenuCatcher *of(const QWidget *widget);

    // The selection.
    [[nodiscard]] bool hasSelection() const { return !m_row.isEmpty() && !m_selection.isEmpty(); }
    [[nodiscard]] const QString &selectionRow() const { return m_row; }
    [[nodiscard]] std::pair<int, int> selectionRange() const { return m_selection.range(); }
    // The selected text as a copy puts it on the clipboard (empty without a selection).
    [[nodiscard]] QString selectedText() const;
    // A left press at `point` of row `rowID` (in the row's coordinates, as
    // `texts` are): true when it landed in a text, where the selection now
    // starts; `extends` (Shift) keeps the anchor in the same text. A press
    // elsewhere drops the selection.
    bool press(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point, bool extends);
    [[nodiscard]] bool isDragging() const { return m_selection.isDragging(); }
    // The pointer moved with the button held (`point` in the selection row's
    // coordinates); true when the selection changed.
    bool drag(const QList<BoardSelectableText> &texts, QPointF point);
    // The button went up; true when the press became a drag.
    bool release();
    // Selects the word under `point`; true when a character lies there.
    bool selectWord(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point);
    // Selects the paragraph under `point` (the third click of a triple click);
    // true when a character lies there.
    bool selectParagraph(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point);
    // Drops the selection; true when there was one.
    bool clear();
    // Fills the selection's lines in row `rowID` (under the text, which paints after).
    void paint(QPainter &painter, const QString &rowID, const QList<BoardSelectableText> &texts, const QColor &fill) const;
    // The selection's first line in its row.
    [[nodiscard]] std::optional<QRectF> selectionLine(const QList<BoardSelectableText> &texts) const;

    // A right click or the Menu key at `point` of row `rowID`: captures the
    // selection held in the text under the point (see above); none otherwise.
    void capture(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point);
    [[nodiscard]] const std::optional<QString> &capturedSelection() const { return m_captured; }
    // Carries out a chosen action: a command is copied; "Copy" copies the
    // link, else the selection, else the passage; the others act on the
    // selection, else the passage, with the passage as their source.
    static void run(const PassageMenuAction &action, const PassageMenuTarget &target);

    // Where `point` lies: outside every text, in one beside its characters, or on a character.
    enum class Place { outside, beside, onCharacter };
    [[nodiscard]] static Place place(const QList<BoardSelectableText> &texts, QPointF point);
    // Runs `toggle` on the next turn, unless the catcher goes first.
    void toggleLater(std::function<void()> toggle);

private:
    bool selectAround(const QString &rowID, const QList<BoardSelectableText> &texts, QPointF point,
        std::pair<int, int> (*range)(const QString &, int));
    [[nodiscard]] const BoardSelectableText *selected(const QList<BoardSelectableText> &texts) const;

    QString m_row;
    int m_index = -1;
    AttributedTextPtr m_text;
    TextSelection m_selection;
    std::optional<QString> m_captured;
};

} // namespace halvery
