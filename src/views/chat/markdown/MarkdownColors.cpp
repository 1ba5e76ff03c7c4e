/*
 * Supplies the light and dark colour sets and holds the one set that is current for the whole
 * process. That set starts as a default-constructed value, the same as light(), until setCurrent()
 * replaces it.
 */
#include "views/chat/markdown/MarkdownColors.h"

#include <QtCore/QMutex>

namespace halvery {

MarkdownColors MarkdownColors::light()
{
    return MarkdownColors{};
}

MarkdownColors MarkdownColors::dark()
{
    // Starts from the light values, so a field not assigned here keeps its light colour.
    MarkdownColors c;
    c.appearance = QStringLiteral("dark");
    c.label = QColor(255, 255, 255, 217);
    c.secondaryLabel = QColor(255, 255, 255, 140);
    c.link = QColor(65, 156, 255);
    c.boardBodyInk = QColor(255, 255, 255, 219);
    c.green = QColor(0x62, 0xBD, 0x7D);
    c.errorText = QColor(0xFF, 0x45, 0x3A);
    c.boardCodeChip = QColor(255, 255, 255, 15);
    c.inlineCodeFill = QColor(142, 142, 147, 38);
    c.codeFill = QColor(255, 255, 255, 20);
    c.chipBorder = QColor(255, 255, 255, 40);
    c.separator = QColor(255, 255, 255, 26);
    return c;
}

namespace {
QMutex &colorsMutex()
{
    static QMutex mutex;
    return mutex;
}
MarkdownColors &storedColors()
{
    // Constructed on first use, so it is ready even for a caller that runs during static
    // initialisation.
    static MarkdownColors colors;
    return colors;
}
} // namespace

const MarkdownColors &MarkdownColors::current()
{
    // Written only from the GUI thread when the appearance changes; readers copy
    // what they need into a theme.
    return storedColors();
}

void MarkdownColors::setCurrent(const MarkdownColors &colors)
{
    QMutexLocker lock(&colorsMutex());
    // Assigns into the one stored object, so a reference obtained earlier from current() sees the
    // new colours.
    storedColors() = colors;
}

} // namespace halvery
