#pragma once

// The screenshot hot key: while switched on, the desktop-wide chord
// (Ctrl+Shift+4) takes a picture of the front Halvery window, saves it, puts
// it on the clipboard as PNG and, when wanted, attaches it to the draft of
// the session shown in the current window. The settings page reads and
// writes it through ScreenshotControls. One capture at a time; the GUI
// thread only takes the picture: it is made a PNG and written off it.

#include "platform/HotkeyRegistering.h"
#include "store/screenshots/ScreenshotSaver.h"
#include "store/settings/ScreenshotControls.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <functional>
#include <optional>

namespace halvery {

class AppController;
class AppStore;
class Clock;
class Preferences;

// Takes the picture (on the GUI thread, which draws it): into `picture`,
// answering 0, or -1 when there is nothing to take (no window).
class ScreenshotRunning
{
public:
    virtual ~ScreenshotRunning() = default;
    virtual int run(QImage &picture) = 0;
};

struct ScreenshotTarget
{
    QPointer<AppStore> store;
    QString sessionID;
};

class ScreenshotHotkey final : public ScreenshotControls
{
    Q_OBJECT
public:
    static inline const QString kEnabledKey = QStringLiteral("screenshotHotkeyEnabled");
    static inline const QString kAttachKey = QStringLiteral("screenshotAttachToSession");
    static inline const QString kDestinationKey = QStringLiteral("screenshotDestination");
    static inline const QString kFolderKey = QStringLiteral("screenshotFolderBookmark");

    // What it runs on; each must outlive it. `copyImage` none: the
    // application clipboard.
    struct Services
    {
        Preferences *preferences = nullptr;
        HotkeyRegistering *registrar = nullptr;
        ScreenshotRunning *runner = nullptr;
        ScreenshotSaving *saver = nullptr;
        Clock *clock = nullptr;
        HotkeyChord chord;
        std::function<void(const QByteArray &png)> copyImage;
    };

    explicit ScreenshotHotkey(Services services, QObject *parent = nullptr);
    ~ScreenshotHotkey() override;

    // "screenshot_2026-03-03_09-05-07.png", local time.
    [[nodiscard]] static QString fileName(const QDateTime &at);

    // The session the picture goes to; the first call registers the chord
    // when switched on.
    void start(std::function<std::optional<ScreenshotTarget>()> target);
    // The session selected in the controller's current window.
    void start(AppController &controller);
    // Takes one picture; a press while one is being taken does nothing.
    void capture();
    [[nodiscard]] bool isCapturing() const { return m_capturing; }

    // The settings page's side.
    [[nodiscard]] bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool on) override;
    [[nodiscard]] QString shortcutDisplay() const override { return m_services.chord.display; }
    [[nodiscard]] std::optional<QString> registrationError() const override { return m_registrationError; }
    [[nodiscard]] std::optional<QString> captureError() const override { return m_captureError; }
    [[nodiscard]] QString folderPath() const override;
    void chooseFolder(const QString &path) override;
    [[nodiscard]] bool attachesToSession() const override { return m_attaches; }
    void setAttachesToSession(bool on) override;
    [[nodiscard]] std::optional<QString> chosenFolder() const { return m_folder; }

private:
    void registerChord();
    void setRegistrationError(std::optional<QString> error);
    void setCaptureError(std::optional<QString> error);
    void finishCapture(const QByteArray &png, std::optional<ScreenshotSaveError> error);

    Services m_services;
    bool m_enabled = false;
    bool m_attaches = true;
    std::optional<QString> m_folder;
    std::optional<QString> m_registrationError;
    std::optional<QString> m_captureError;
    std::function<std::optional<ScreenshotTarget>()> m_target;
    bool m_started = false;
    bool m_capturing = false;
};

} // namespace halvery
