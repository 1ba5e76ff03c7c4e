#pragma once

// A painted chat row. The list keeps a pool of cells per reuse kind ("chat.row." plus the
// entry's reuse kind) and hands one to each row it shows. configure() shows an entry and
// keeps the cell's layout while the entry, the environment and the width are unchanged;
// layOut(width) gives the row height; paint() draws from that layout. Cells answer hit
// tests (cursor, hover help, links, buttons, texts), give their find anchors and Tab stops,
// and forget hover and focus when reused for another row.

#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/chat/list/ChatListAnchor.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatRowBand.h"
#include "ui/chat/list/ChatTextTable.h"
#include "ui/chat/rows/CopyMenu.h"

#include <QtCore/QRectF>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <utility>

class QPainter;

namespace halvery {

class ChatTextElement;

class ChatRowCell
{
public:
    explicit ChatRowCell(QString reuseKind);
    virtual ~ChatRowCell();
    ChatRowCell(const ChatRowCell &) = delete;
    ChatRowCell &operator=(const ChatRowCell &) = delete;

    [[nodiscard]] const QString &reuseKind() const { return m_reuseKind; }
    [[nodiscard]] static QString reuseIdentifier(const QString &reuseKind)
    {
        return QStringLiteral("chat.row.") + reuseKind;
    }

    // Shows an entry; answers whether the layout was kept (same entry and environment).
    bool configure(const ChatListEntry &entry, const QString &sessionID, const ChatCellEnvironment &environment);
    [[nodiscard]] const ChatListEntry &entry() const { return m_entry; }
    [[nodiscard]] QString rowID() const { return m_rowID; }
    [[nodiscard]] const QString &sessionID() const { return m_sessionID; }
    [[nodiscard]] const ChatCellEnvironment &environment() const { return m_environment; }

    // The row's height at `width`; lays out only when the width, entry or environment changed.
    // With `band`, a cell may lay out exactly only what fills the band's points from its
    // end (or its start) and estimate the height of the rest (isProvisional() then says
    // so, and nothing there is painted or hit); a layOut() without a band completes it.
    double layOut(double width, std::optional<ChatRowBand> band = std::nullopt);
    [[nodiscard]] bool isProvisional() const { return m_provisional; }
    // Whether a provisional layout was laid out from the end.
    [[nodiscard]] bool isLaidOutFromEnd() const { return m_provisional && m_exactBand.fromEnd; }
    // After a provisional layout that left the band's `skip` estimated: the part it placed
    // first (-1 when it laid out from the start), and where a part starts in the cell. The
    // list holds that part where it shows while the rest is laid out.
    [[nodiscard]] virtual int bandAnchor() const { return -1; }
    [[nodiscard]] virtual double partTop(int part) const
    {
        Q_UNUSED(part);
        return 0;
    }
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] double laidOutWidth() const { return m_width; }
    [[nodiscard]] bool hasLayout() const { return m_width >= 0; }
    // How many times this cell laid itself out (for tests).
    [[nodiscard]] int layoutPasses() const { return m_layoutPasses; }
    // The find matches the row's texts took from the environment's find highlight when
    // it was last configured and laid out, summed up: equal sums, equal highlights.
    [[nodiscard]] size_t findMatchesSum() const { return m_configuredMatches ^ (m_laidOutMatches * 31); }

    // Paints the row in its own coordinates (0, 0, width, height). `nowMs` drives clocks
    // and spinners; `selection` is the list's selection when it lies in this row.
    struct Selection
    {
        int element = -1;
        int start = 0;
        int length = 0;
        // A selection across the cells of a table: (start, length) per text in
        // texts() order, in place of the single one above when not empty.
        QList<std::pair<int, int>> ranges = {};
    };
    virtual void paint(QPainter &painter, double nowMs, const Selection &selection) const = 0;

    struct Hit
    {
        Qt::CursorShape cursor = Qt::ArrowCursor;
        QString help;
        std::optional<QUrl> link;
        int button = -1; // index into buttons()
        int element = -1; // index into texts()
    };
    [[nodiscard]] virtual Hit hitTest(QPointF point) const;

    // Clickable areas, in Tab order.
    struct Button
    {
        QRectF rect;
        QString name; // accessible name
        QString help;
        bool isEnabled = true;
        QString hint = {}; // what pressing it does, read by assistive technology
        // The identifier assistive technology reads it by (its place among
        // the row's buttons when empty).
        QString identifier = {};
    };
    [[nodiscard]] virtual QList<Button> buttons() const { return {}; }
    virtual void activate(int button) { Q_UNUSED(button); }

    // The selectable texts.
    [[nodiscard]] virtual QList<const ChatTextElement *> texts() const { return {}; }
    // The texts that form tables (a selection spans a table's cells).
    [[nodiscard]] virtual QList<ChatTextTable> textTables() const { return {}; }

    // Offsets of the find anchors inside the row (anchor id to y from the row's top).
    [[nodiscard]] virtual ChatInnerOffsets findAnchors() const { return {}; }

    // Boxes inside the row that scroll on their own (a long tool result): the box under a
    // point with its offset and largest offset, and scrolling one by dy (positive towards
    // its top). Offsets reset when the cell is reused.
    struct InnerBox
    {
        int index = -1;
        double offset = 0;
        double largest = 0;
    };
    [[nodiscard]] virtual std::optional<InnerBox> innerBoxAt(QPointF point) const
    {
        Q_UNUSED(point);
        return std::nullopt;
    }
    virtual void scrollInnerBox(int index, double dy)
    {
        Q_UNUSED(index);
        Q_UNUSED(dy);
    }

    // Sideways scrolling of a box under a point (a wide code block or table); answers whether
    // anything moved, or with dx 0 whether a box there scrolls sideways at all.
    virtual bool scrollSideways(QPointF point, double dx)
    {
        Q_UNUSED(point);
        Q_UNUSED(dx);
        return false;
    }

    // A click on a text that neither selected nor followed a link; answers whether the cell
    // acted on it (and needs a new layout).
    virtual bool plainClick(QPointF point)
    {
        Q_UNUSED(point);
        return false;
    }

    // The pointer over the row, none once it left; answers whether the row needs a repaint.
    virtual bool setPointer(std::optional<QPointF> point)
    {
        Q_UNUSED(point);
        return false;
    }

    // The context menu at a point (a right click or the Menu key): empty for the list's own
    // menu. `selectedText` is the list's selection when it lies in this row.
    [[nodiscard]] virtual QList<CopyMenuItem> contextMenu(QPointF point, const QString &selectedText) const
    {
        Q_UNUSED(point);
        Q_UNUSED(selectedText);
        return {};
    }

    // Whether the row shows chat images (their arrival lays it out again; other rows keep
    // their layouts).
    [[nodiscard]] virtual bool showsImages() const { return false; }

    // Whether paint() shows something that moves with time (spinner, clock).
    [[nodiscard]] virtual bool animates() const { return false; }

    // What an animation frame at `nowMs` changes, in the row's coordinates (an empty rect
    // when nothing); no rect means the whole row.
    [[nodiscard]] virtual std::optional<QRectF> animatedRect(double nowMs) const
    {
        Q_UNUSED(nowMs);
        return std::nullopt;
    }

    // The row as one line for accessibility.
    [[nodiscard]] virtual QString accessibleText() const;

    // Hover, press (held under the pointer) and keyboard focus among the buttons; all reset
    // when the cell is reused.
    int hoveredButton = -1;
    int pressedButton = -1;
    int focusedButton = -1;

    // Before the cell shows another row: hands over what its last row left that is costly
    // to destroy (text layouts) for the list to destroy after the frame; none by default.
    [[nodiscard]] virtual std::shared_ptr<void> shedLayouts() { return nullptr; }

protected:
    // The cell now shows another row: forget hover, copied states and inner offsets.
    virtual void reused() { }
    // The time of the environment's clock (the wall clock without one).
    [[nodiscard]] double nowMs() const;
    // Rebuilds what depends on the entry or the environment (texts, colours).
    virtual void entryChanged() { }
    // Places the content at `width` and gives the row height.
    virtual double layOutContent(double width) = 0;
    // As layOutContent(), laying out exactly only what fills `band`; answers the height
    // and whether anything beyond it was estimated.
    virtual std::pair<double, bool> layOutContentBand(double width, const ChatRowBand &band)
    {
        Q_UNUSED(band);
        return { layOutContent(width), false };
    }

    // Forgets the layout, so the next layOut() places the content again.
    void invalidateLayout() { m_width = -1; }
    // The column band of a cell `width` wide (with the 16-point margins).
    [[nodiscard]] QRectF columnBand(double width) const;

private:
    QString m_reuseKind;
    ChatListEntry m_entry;
    QString m_rowID;
    QString m_sessionID;
    ChatCellEnvironment m_environment;
    bool m_hasEntry = false;
    double m_width = -1;
    double m_height = 0;
    bool m_provisional = false;
    ChatRowBand m_exactBand;
    int m_layoutPasses = 0;
    size_t m_configuredMatches = 0;
    size_t m_laidOutMatches = 0;
};

} // namespace halvery
