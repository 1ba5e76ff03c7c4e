/*
 * Keeps a marked text's exact source beside the string on screen and turns a selection of the
 * latter back into a slice of the former. A new text, a mode change, a resize or a font change
 * settles what is drawn and whether it differs from the full shown text, and that flag decides how
 * a selection is mapped. The copy key, the context menu and the primary selection take their text
 * from selectedSource().
 */
#include "ui/kit/MarkedTextLabel.h"

#include "net/text/HiddenMarks.h"
#include "ui/kit/Clipboard.h"

#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace halvery {

MarkedTextLabel::MarkedTextLabel(QWidget *parent)
    : QLabel(parent)
{
    // Plain text keeps markup literal, and selection offsets then count units of text(), which
    // sourceOf() relies on.
    setTextFormat(Qt::PlainText);
}

void MarkedTextLabel::setMarkedText(const MarkedText &text, const std::optional<QString> &drawn)
{
    m_text = text;
    // With an elide mode set, elide() below recomputes both this flag and the text, so `drawn`
    // stays on screen only under Qt::ElideNone.
    m_isCut = drawn && *drawn != text.shown();
    setText(drawn.value_or(text.shown()));
    if (m_elide != Qt::ElideNone)
        elide();
}

void MarkedTextLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    setWordWrap(false);
    setSizePolicy(mode == Qt::ElideNone ? QSizePolicy::Preferred : QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    updateGeometry();
    elide();
}

QSize MarkedTextLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return m_elide == Qt::ElideNone ? hint : QSize(0, hint.height());
}

void MarkedTextLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (m_elide != Qt::ElideNone)
        elide();
}

void MarkedTextLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (m_elide != Qt::ElideNone && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        elide();
}

void MarkedTextLabel::elide()
{
    const QString &whole = m_text.shown();
    const QString shown = m_elide == Qt::ElideNone
        ? whole
        : QFontMetricsF(font()).elidedText(whole, m_elide, std::max(0, contentsRect().width()));
    m_isCut = shown != whole;
    setToolTip(m_isCut ? whole : QString());
    if (shown != text())
        setText(shown);
}

QString MarkedTextLabel::sourceOf(qsizetype from, qsizetype to) const
{
    // Offsets into a cut string need not line up with shown(), so no part of it is mapped.
    if (m_isCut)
        return m_text.source();
    const QString &shown = m_text.shown();
    from = std::clamp<qsizetype>(from, 0, shown.size());
    to = std::clamp<qsizetype>(to, from, shown.size());
    if (from == 0 && to == shown.size())
        return m_text.source();
    // Where each character of the source starts in what is shown, by the
    // marking that made it (a name's or prose's, the name maybe isolated).
    for (const auto mapped : { &HiddenMarks::revealedMapped, &HiddenMarks::revealedProseMapped }) {
        const HiddenMarks::Shown map = mapped(m_text.source());
        qsizetype offset = 0;
        if (map.text != shown) {
            if (HiddenMarks::isolated(map.text) != shown)
                continue;
            // Half the length of an isolated empty string is what stands before the name.
            offset = HiddenMarks::isolated(QString()).size() / 2;
        }
        // A character is taken when its start lies in the range: with starts 0, 1, 7 and offset 0,
        // [1, 7) yields source character 1, while [3, 7) yields nothing, as it begins inside that
        // character's mark.
        const auto first = std::lower_bound(map.starts.cbegin(), map.starts.cend(), from - offset);
        const auto last = std::lower_bound(first, map.starts.cend(), to - offset);
        return m_text.source().mid(first - map.starts.cbegin(), last - first);
    }
    // Shown otherwise (cut to a length): the exact text whole, never marks
    // taken for the text's own.
    return m_text.source();
}

QString MarkedTextLabel::selectedSource() const
{
    if (!hasSelectedText())
        return {};
    const qsizetype from = selectionStart();
    return sourceOf(from, from + selectedText().size());
}

void MarkedTextLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        Clipboard::copyText(selectedSource());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void MarkedTextLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, since it may put the shown text, marks included, in the primary
    // selection; the exact text then replaces it.
    QLabel::mouseReleaseEvent(event);
    // The drag's selection, as X11's primary selection holds it.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsSelection() && hasSelectedText())
        clipboard->setText(selectedSource(), QClipboard::Selection);
}

void MarkedTextLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        QLabel::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("Copy"), this, [this] { Clipboard::copyText(selectedSource()); });
    copy->setEnabled(hasSelectedText());
    // Selects what is drawn; on a cut label Copy still gives the whole source.
    menu.addAction(tr("Select All"), this, [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace halvery
