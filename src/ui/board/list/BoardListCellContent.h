#pragma once

// One painted row of the board list: the entry's elements stacked 12 points
// apart in the board column (16 points of side padding, or in single-pane
// layout a centred column with 10-point insets), 6 points above and below.
// Until the block, extras, threads and changed-files views register their own
// elements, rows draw their entry's text; the changed files row is the
// changed-files view, whose buttons take clicks, Tab and assistive presses
// through the row (its fold state lasts while the row shows the same
// session's files). A row knows its find anchors (from its top),
// the frames it reports by name, its links (and their real targets as hover
// help), changed-line highlights and the keyboard focus ring.

#include "store/board/BoardListEntry.h"
#include "store/shell/window/BoardFocusStop.h"
#include "ui/board/list/BoardCellEnvironment.h"
#include "ui/board/list/BoardElement.h"

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QUrl>
#include <QtGui/QFont>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace halvery {

class ChangedFilesView;

class BoardListCellContent
{
public:
    static constexpr double kElementSpacing = 12;
    static constexpr double kVerticalPadding = 6;
    static constexpr double kSidePadding = 16;
    static constexpr double kAloneInset = 10;

    BoardListCellContent();
    ~BoardListCellContent();
    BoardListCellContent(const BoardListCellContent &) = delete;
    BoardListCellContent &operator=(const BoardListCellContent &) = delete;

    // Shows an entry; answers whether the layout was kept (same entry and environment).
    bool configure(const BoardListEntry &entry, const BoardCellEnvironment &environment);
    [[nodiscard]] const std::optional<BoardListEntry> &entry() const { return m_entry; }
    [[nodiscard]] QString rowID() const { return m_entry ? m_entry->id() : QString(); }
    // Forgets the row it showed (a reused cell keeps nothing of it).
    void reset();

    // The row height at `width`; lays out only when something changed.
    double layOut(double width);
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] double laidOutWidth() const { return m_width; }

    void paint(QPainter &painter) const;

    struct Hit
    {
        std::optional<QUrl> link;
        QString linkWritten; // the link as written when its scheme is not in lower case
        QString help; // the link's real target
        Qt::CursorShape cursor = Qt::ArrowCursor;
        std::function<void()> action; // a control of the row's element
        QString name;
        bool plainClickOnly = false; // see BoardElementHit
        std::function<void(QPoint, QWidget *)> menu; // the element's context menu
        std::function<void(QPoint, QWidget *)> press; // a click that opens a live editor
    };
    [[nodiscard]] Hit hitTest(QPointF point) const;
    // The pointer over the row at `point` (none: it left); true when the row draws anew.
    bool hover(std::optional<QPointF> point);
    // The left button held down at `point` (none: released); true when the row draws anew.
    bool setPressed(std::optional<QPointF> point);
    // Which changed files are open, or how they show, changed: true when the row shows
    // changed files (it is laid out again at its next layOut()).
    bool changedFilesMoved();

    // The parts read on their own, in the row's coordinates.
    [[nodiscard]] QList<BoardAccessiblePart> accessibleParts() const;
    // The texts that hold a selection, in the row's coordinates.
    [[nodiscard]] QList<BoardSelectableText> selectableTexts() const;
    // Where the keyboard focus ring of `target` lies in the row, while the row shows it.
    [[nodiscard]] std::optional<QRectF> focusFrame(const BoardFocusTarget &target) const;
    // The element's parts that report their frames by name, in the row's coordinates.
    [[nodiscard]] QList<BoardNamedFrame> namedFrames() const;

    // Find anchors (key to y from the row's top).
    [[nodiscard]] const QHash<QString, double> &findAnchors() const { return m_anchors; }
    // Frames the row reports by name ("boardTldr", "boardFirstBlock").
    [[nodiscard]] const QHash<QString, QRectF> &reportedFrames() const { return m_frames; }
    // The texts shown, one per element line, for tests and accessibility.
    [[nodiscard]] QStringList shownTexts() const;

    // Called when the row's element shows something new outside its entry; the
    // row is laid out again at its next layOut().
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }
    [[nodiscard]] const BoardElement *element() const { return m_element.get(); }

    // The column content lies in, for a cell `width` wide.
    [[nodiscard]] static QRectF column(double width, const BoardCellEnvironment &environment);

private:
    struct Element;
    void build();
    // Presses the changed-files button with that accessible identifier.
    void pressFiles(const QString &identifier) const;
    [[nodiscard]] QList<BoardAccessiblePart> filesParts() const;
    void addText(const QString &text, const QFont &font, std::optional<qint64> line, bool changed,
        std::optional<BoardFocusTarget> target, double indent = 0, bool isCode = false);

    std::optional<BoardListEntry> m_entry;
    BoardCellEnvironment m_environment;
    std::vector<std::unique_ptr<Element>> m_elements;
    std::unique_ptr<ChangedFilesView> m_files;
    int m_filesHovered = -1;
    int m_filesPressed = -1;
    std::unique_ptr<BoardElement> m_element;
    QPointF m_elementOrigin;
    std::function<void()> m_changeHandler;
    QRectF m_filesRect;
    QRectF m_content;
    std::optional<double> m_dividerY; // the thin separator of the row's kind
    QHash<QString, double> m_anchors;
    QHash<QString, QRectF> m_frames;
    double m_width = -1;
    double m_height = 0;
};

} // namespace halvery
