#pragma once

// What the screenshot settings page reads of the screenshot hot key and asks
// of it. The hot key itself (registering the chord, taking and saving the
// picture) gives the page this; tests give a stand-in.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class ScreenshotControls : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    // The chord as the desktop writes it ("Ctrl+Shift+4").
    [[nodiscard]] virtual QString shortcutDisplay() const = 0;
    [[nodiscard]] virtual std::optional<QString> registrationError() const = 0;
    [[nodiscard]] virtual std::optional<QString> captureError() const = 0;
    // The folder pictures go to: the chosen one, else the default folder.
    [[nodiscard]] virtual QString folderPath() const = 0;
    virtual void chooseFolder(const QString &path) = 0;
    [[nodiscard]] virtual bool attachesToSession() const = 0;
    virtual void setAttachesToSession(bool on) = 0;

Q_SIGNALS:
    void changed();
};

} // namespace halvery
