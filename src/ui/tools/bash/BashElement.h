#pragma once

// The painted Bash views (header, running line, command and output blocks, details) share
// this small interface, so a tool row cell hosts them like any painted part and a plain
// widget (BashElementHost) can host one on its own:
//   double h = element.layOut(width, style);          // lays out, gives the height
//   element.paint(painter, origin, nowMs);            // draws at origin
//   int b = element.buttonAt(point);                  // point in element coordinates
//   element.activate(b);                              // runs that button's action
// buttons() lists the clickable areas in Tab order; hovered/focused index into it; ticks()
// says whether paint() shows a clock (repaint once a second, on the host's one timer).
// A host that lets the user select text places the element (place(origin), where it will
// paint it) and reads texts() in its own coordinates; selectedText and the range say what
// paint() shows selected.

#include "ui/kit/FindHighlight.h"
#include "ui/theme/AppTypography.h"
#include "ui/tools/bash/BashCommandText.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <functional>
#include <utility>

class QPainter;

namespace halvery {
class ChatTextElement;
}

namespace halvery {

// What the painted Bash views are drawn with: appearance, accent, the user's fonts and the
// window's find highlight.
struct BashViewStyle
{
    bool isDark = false;
    QColor accent;
    AppTypography typography;
    FindHighlight findHighlight;

    [[nodiscard]] QFont font(TextStyle style, std::optional<FontWeight> weight = std::nullopt) const;
    [[nodiscard]] QFont codeFont(TextStyle style) const;
    [[nodiscard]] BashTextColors colors() const;
    // The current look's appearance, accent and fonts.
    [[nodiscard]] static BashViewStyle current();
};

class BashElement
{
public:
    struct Button
    {
        QRectF rect;
        QString name; // accessible name
        QString help;
        std::function<void()> action; // none: shown but inert (a pending move)
        bool copies = false; // a copy corner: its host confirms a copy for a moment
    };
    static inline const QString kCopiedName = QStringLiteral("Copied");

    virtual ~BashElement() = default;

    // Lays out at `width` and gives the height.
    virtual double layOut(double width, const BashViewStyle &style) = 0;
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] double width() const { return m_width; }
    virtual void paint(QPainter &painter, QPointF origin, double nowMs) const = 0;
    [[nodiscard]] virtual QList<Button> buttons() const { return {}; }
    [[nodiscard]] virtual bool ticks() const { return false; }
    // Whether paint() shows something that moves (a spinner): repaint every frame.
    [[nodiscard]] virtual bool animates() const { return false; }

    [[nodiscard]] int buttonAt(QPointF point) const;
    // Runs a button's action; answers whether it had one.
    bool activate(int index) const;
    [[nodiscard]] bool isCopied(int index) const { return copiedButtons.contains(index); }

    // The selectable texts, in order, with their origins where place() put the element.
    [[nodiscard]] virtual QList<const ChatTextElement *> texts() const { return {}; }
    // Moves the texts to a host's coordinates: the element drawn with its top-left at `origin`.
    virtual void place(QPointF origin) { Q_UNUSED(origin); }

    int hoveredButton = -1;
    int focusedButton = -1;
    // Copy buttons whose copy the host confirms now: they show a check mark.
    QList<int> copiedButtons;
    bool isHovered = false; // the pointer is over the element (copy buttons show)
    int selectedText = -1; // among texts()
    int selectionStart = 0;
    int selectionLength = 0;

protected:
    // Hover fill and focus ring of the button at `index` (drawn under its label).
    void paintButtonState(QPainter &painter, QPointF origin, int index, const QRectF &rect) const;
    // The selection range of texts()[index] (none when another text is selected).
    [[nodiscard]] std::pair<int, int> selectionOf(int index) const
    {
        return index == selectedText ? std::pair { selectionStart, selectionLength } : std::pair { 0, 0 };
    }

    BashViewStyle m_style;
    double m_width = 0;
    double m_height = 0;
};

} // namespace halvery
