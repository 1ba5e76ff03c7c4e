/*
 * Answers repeated height queries from a small ring of width and height pairs, dropped when the
 * label's key differs from the stored one.
 */
#include "ui/kit/WrappedLabel.h"

#include <QtCore/QEvent>

namespace halvery {

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : KeptTextLabel(text, parent)
{
}

WrappedLabel::Key WrappedLabel::currentKey() const
{
    return Key { text(), font(), contentsMargins(), margin(), indent(), frameWidth(), alignment(), textFormat(),
        wordWrap() };
}

int WrappedLabel::heightForWidth(int width) const
{
    if (text().isEmpty())
        return QLabel::heightForWidth(width);
    Key key = currentKey();
    if (!(key == m_key)) {
        m_key = std::move(key);
        m_heights.fill(Entry {});
        m_next = 0;
    }
    // Unused entries hold width -1, which no laid-out width equals.
    for (const Entry &entry : m_heights) {
        if (entry.width == width)
            return entry.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[size_t(m_next)] = Entry { width, height };
    // The fifth distinct width overwrites the first.
    m_next = (m_next + 1) % int(m_heights.size());
    return height;
}

void WrappedLabel::changeEvent(QEvent *event)
{
    // A style change can alter the layout while the key stays equal, so the heights are cleared
    // here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_heights.fill(Entry {});
    QLabel::changeEvent(event);
}

} // namespace halvery
