#pragma once

// A label that shows a marked text the user may select and copy. It shows
// the marks; what it copies (its copy key and the Edit menu's Copy, its
// context menu's Copy, the primary selection a finished drag makes) is the
// exact text behind the part selected, as a copy from the chat keeps it.
// One that elides shows its text on one line, cut ("…") to the room it is
// given with the whole text as its tooltip, and asks for no width of its
// own, so a long name never widens the column it stands in.

#include "net/text/MarkedText.h"

#include <QtWidgets/QLabel>

#include <optional>

namespace halvery {

class MarkedTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MarkedTextLabel(QWidget *parent = nullptr);

    // Shows the text, or `drawn` in its place: what is shown of it cut to the
    // label's room, whose copy is the whole exact text.
    void setMarkedText(const MarkedText &text, const std::optional<QString> &drawn = std::nullopt);
    [[nodiscard]] const MarkedText &markedText() const { return m_text; }
    // Cut where `mode` says when too long (Qt::ElideNone: never, the default).
    void setElideMode(Qt::TextElideMode mode);
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The exact text of what is selected (nothing selected: empty).
    [[nodiscard]] QString selectedSource() const;
    // The exact text behind the shown units [from, to) (of a cut text: all of it).
    [[nodiscard]] QString sourceOf(qsizetype from, qsizetype to) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void elide();

    MarkedText m_text;
    bool m_isCut = false;
    Qt::TextElideMode m_elide = Qt::ElideNone;
};

} // namespace halvery
