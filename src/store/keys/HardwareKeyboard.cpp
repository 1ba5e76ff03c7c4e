/*
 * Holds one shared connection flag and signals after storing it, so a slot that calls
 * isConnected() sees the new value.
 */
#include "store/keys/HardwareKeyboard.h"

namespace halvery {

HardwareKeyboard &HardwareKeyboard::shared()
{
    static HardwareKeyboard keyboard;
    return keyboard;
}

void HardwareKeyboard::setIsConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    Q_EMIT isConnectedChanged(connected);
}

} // namespace halvery
