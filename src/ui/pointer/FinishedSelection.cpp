/*
 * Passes a finished selection to the primary selection first, then through the preference and
 * duplicate checks to the clipboard.
 */
#include "ui/pointer/FinishedSelection.h"

#include "store/prefs/AppPreferences.h"
#include "ui/kit/Clipboard.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace halvery {

void FinishedSelection::finished(const QString &text)
{
    if (text.isEmpty()) {
        m_lastCopied.reset();
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard && clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
    if (!AppPreferences::shared()->copyOnSelect()) {
        // Forgetting the text lets the same selection be copied once the preference is on again.
        m_lastCopied.reset();
        return;
    }
    if (text == m_lastCopied)
        return;
    m_lastCopied = text;
    Clipboard::copyText(text);
}

} // namespace halvery
