/*
 * Maps Qt key codes to board keys and to scroll keys through two independent switches. Some keys,
 * such as Up and Space, are known to both, while Page Up and Page Down are known to scrollKey
 * alone. Neither function receives the modifiers, so telling Ctrl+C from a plain "c" is left to
 * the caller.
 */
#include "store/keys/NavigationKeys.h"

#include <QtCore/qnamespace.h>

namespace halvery {

std::optional<BoardKey::Kind> BoardKey::decode(int qtKey, const QString &text)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return BoardKey::up;
    case Qt::Key_Down:
        return BoardKey::down;
    case Qt::Key_Left:
        return BoardKey::left;
    case Qt::Key_Right:
        return BoardKey::right;
    case Qt::Key_Home:
        return BoardKey::home;
    case Qt::Key_End:
        return BoardKey::end;
    case Qt::Key_Space:
        return BoardKey::space;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return BoardKey::enter;
    case Qt::Key_Escape:
        return BoardKey::escape;
    case Qt::Key_Backspace:
        return BoardKey::delete_;
    default:
        break;
    }
    // With Ctrl held the event's text is a control character; the key code
    // of the C key stands for its letter then.
    if (text.toLower() == u"c" || (qtKey == Qt::Key_C && (text.isEmpty() || text.at(0).unicode() < 0x20)))
        return BoardKey::copy;
    // Ctrl+C with the text U+0003 has matched above by its key code, but a Key_C event whose text
    // is some other printable character ends here.
    return std::nullopt;
}

std::optional<ScrollKey> scrollKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Up:
        return ScrollKey::up;
    case Qt::Key_Down:
        return ScrollKey::down;
    case Qt::Key_PageUp:
        return ScrollKey::pageUp;
    case Qt::Key_PageDown:
        return ScrollKey::pageDown;
    case Qt::Key_Space:
        return ScrollKey::space;
    case Qt::Key_Home:
        return ScrollKey::home;
    case Qt::Key_End:
        return ScrollKey::end;
    default:
        return std::nullopt;
    }
}

} // namespace halvery
