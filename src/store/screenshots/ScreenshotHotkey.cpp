/*
 * Carries one press of the chord from the picture to the file, the clipboard and the draft.
 * capture() takes the picture on the calling thread and hands it to the saver, or to a PNG-only
 * job when there is none; both report to finishCapture(), which copies and attaches. m_capturing
 * is held across that whole path, so a path that ends a capture has to clear it. The callbacks
 * hold a QPointer, since they can arrive after this object is gone.
 */
#include "store/screenshots/ScreenshotHotkey.h"

#include "net/Clock.h"
#include "net/OffThread.h"
#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/composer/ComposerModel.h"
#include "store/prefs/Preferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <memory>

namespace halvery {

namespace {

// Offers the picture in two forms: the PNG bytes as they are, and a decoded image for programs
// that ask for image data. Bytes that do not decode still go out as image/png.
void copyToClipboard(const QByteArray &png)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    const QImage image = QImage::fromData(png, "PNG");
    if (!image.isNull())
        data->setImageData(image);
    // The clipboard takes ownership of `data`, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

ScreenshotHotkey::ScreenshotHotkey(Services services, QObject *parent)
    : ScreenshotControls(parent)
    , m_services(std::move(services))
{
    // Without preferences the member defaults stand: switched off, attaching, no chosen folder.
    if (Preferences *p = m_services.preferences) {
        m_enabled = p->boolValue(kEnabledKey, false);
        m_attaches = p->boolValue(kAttachKey, true);
        // Only folders here: a stored "photos" destination reads as the folder.
        if (const std::optional<QString> folder = p->stringValue(kFolderKey); folder && !folder->isEmpty())
            m_folder = folder;
    }
    // Filled in once here, so finishCapture() can call copyImage without checking it.
    if (!m_services.copyImage)
        m_services.copyImage = copyToClipboard;
}

ScreenshotHotkey::~ScreenshotHotkey()
{
    if (m_services.registrar)
        m_services.registrar->unregister();
}

QString ScreenshotHotkey::fileName(const QDateTime &at)
{
    // The C locale keeps the digits the same in any user language. Names are exact to the second,
    // so two pictures within one second ask for the same name and the saver has to tell them
    // apart.
    return QStringLiteral("screenshot_") + QLocale::c().toString(at, QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".png");
}

void ScreenshotHotkey::start(std::function<std::optional<ScreenshotTarget>()> target)
{
    // Replaced on every call, also after the first; only the registration below happens once.
    m_target = std::move(target);
    if (m_started)
        return;
    m_started = true;
    if (m_enabled)
        registerChord();
}

void ScreenshotHotkey::start(AppController &controller)
{
    // Looked up anew at each call, so the target follows the window and selection of that moment.
    // A controller that is gone or not built gives no target.
    start([guard = QPointer<AppController>(&controller)]() -> std::optional<ScreenshotTarget> {
        if (!guard || !guard->isBuilt())
            return std::nullopt;
        ShellState *shell = guard->windows().current();
        if (!shell || !shell->selectedID())
            return std::nullopt;
        AppStore *store = guard->selectedStore(shell);
        if (!store)
            return std::nullopt;
        return ScreenshotTarget { store, *shell->selectedID() };
    });
}

void ScreenshotHotkey::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (m_services.preferences)
        m_services.preferences->setValue(kEnabledKey, on);
    if (on) {
        registerChord();
    } else {
        if (m_services.registrar)
            m_services.registrar->unregister();
        // A failure to register means nothing once the hot key is off.
        setRegistrationError(std::nullopt);
    }
    Q_EMIT changed();
}

void ScreenshotHotkey::registerChord()
{
    // The setting stays on here; the page shows the message beside it.
    if (!m_services.registrar) {
        setRegistrationError(
            HotkeyRegistrationError { HotkeyRegistrationError::Kind::unavailable }.message(m_services.chord.display));
        return;
    }
    const QPointer<ScreenshotHotkey> guard(this);
    const QString chord = m_services.chord.display;
    m_services.registrar->registerHotkey(
        m_services.chord,
        [guard] {
            if (guard)
                guard->capture();
        },
        [guard, chord](std::optional<HotkeyRegistrationError> error) {
            if (!guard)
                return;
            // Success arrives as no error, which also clears the message of an earlier attempt.
            guard->setRegistrationError(error ? std::optional(error->message(chord)) : std::nullopt);
        });
}

void ScreenshotHotkey::setRegistrationError(std::optional<QString> error)
{
    if (error == m_registrationError)
        return;
    m_registrationError = std::move(error);
    Q_EMIT changed();
}

void ScreenshotHotkey::setCaptureError(std::optional<QString> error)
{
    if (error == m_captureError)
        return;
    m_captureError = std::move(error);
    Q_EMIT changed();
}

QString ScreenshotHotkey::folderPath() const
{
    // A chosen folder that is missing is only passed over, not forgotten: m_folder keeps it, and
    // it is used again once it is back.
    if (m_folder && QFileInfo(*m_folder).isDir())
        return *m_folder;
    return ScreenshotFolder::defaultPath();
}

void ScreenshotHotkey::chooseFolder(const QString &path)
{
    if (path.isEmpty() || m_folder == path)
        return;
    m_folder = path;
    if (m_services.preferences)
        m_services.preferences->setValue(kFolderKey, path);
    Q_EMIT changed();
}

void ScreenshotHotkey::setAttachesToSession(bool on)
{
    if (on == m_attaches)
        return;
    m_attaches = on;
    if (m_services.preferences)
        m_services.preferences->setValue(kAttachKey, on);
    Q_EMIT changed();
}

void ScreenshotHotkey::capture()
{
    if (m_capturing)
        return;
    m_capturing = true;
    const Clock &clock = m_services.clock ? *m_services.clock : Clock::system();
    const QString name = fileName(QDateTime::fromMSecsSinceEpoch(qint64(clock.nowMs())).toLocalTime());
    QImage picture;
    // A missing runner counts as status -1 and takes the same failure path as a capture that
    // failed.
    const int status = m_services.runner ? m_services.runner->run(picture) : -1;
    if (status != 0) {
        setCaptureError(QStringLiteral("The screenshot failed (capture exit %1).").arg(status));
        m_capturing = false;
        return;
    }
    const QPointer<ScreenshotHotkey> guard(this);
    if (!m_services.saver) {
        // Nowhere to save it: only made a PNG, off the GUI thread.
        runOffThread<QByteArray>([picture] { return SystemScreenshotSaver::pngOf(picture); },
            [guard](std::optional<QByteArray> png, std::exception_ptr) {
                // A job that gave no result becomes an empty array, which finishCapture() treats
                // as no picture.
                if (guard)
                    guard->finishCapture(png.value_or(QByteArray()), std::nullopt);
            });
        return;
    }
    // Made a PNG and saved off the GUI thread.
    m_services.saver->save(picture, name, m_folder, [guard](QByteArray png, std::optional<ScreenshotSaveError> error) {
        if (guard)
            guard->finishCapture(png, std::move(error));
    });
}

void ScreenshotHotkey::finishCapture(const QByteArray &png, std::optional<ScreenshotSaveError> error)
{
    if (png.isEmpty()) {
        // No picture after all (or it could not be made one): nothing to copy or attach.
        if (error)
            setCaptureError(error->message);
        m_capturing = false;
        return;
    }
    // A picture that could not be written is still copied and attached below; only the message
    // tells of the failure. A good save clears the message of an earlier one.
    setCaptureError(error ? std::optional(error->message) : std::nullopt);
    m_services.copyImage(png);
    // Asked only now, after the save: the picture goes to the session selected at this moment,
    // which may differ from the one at the key press.
    if (m_attaches && m_target) {
        if (const std::optional<ScreenshotTarget> target = m_target(); target && target->store)
            ComposerModel(*target->store, target->sessionID).attach({ png });
    }
    m_capturing = false;
}

} // namespace halvery
