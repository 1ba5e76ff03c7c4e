#pragma once

// Whether a hardware keyboard is connected, for the views that show key hints
// and number badges. A desktop computer always has one, so it stays true;
// the views read it so that they would follow a change.

#include <QtCore/QObject>

namespace halvery {

class HardwareKeyboard : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static HardwareKeyboard &shared();

    [[nodiscard]] bool isConnected() const { return m_isConnected; }
    // Notifies only on a change.
    void setIsConnected(bool connected);

Q_SIGNALS:
    void isConnectedChanged(bool connected);

private:
    using QObject::QObject;
    bool m_isConnected = true;
};

} // namespace halvery
