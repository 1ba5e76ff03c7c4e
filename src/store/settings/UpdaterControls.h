#pragma once

// What the updates settings page reads of the app's self-updater and asks of
// it. The app gives the page its updater behind this; tests give a stand-in.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class UpdaterControls : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual QString currentVersion() const = 0;
    [[nodiscard]] virtual std::optional<QString> availableVersion() const = 0;
    // "Version X is available.", "Not checked yet." or "Last checked <when>.", as of now.
    [[nodiscard]] virtual QString statusText() const = 0;
    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;
    // What the page's button does: take the update found, else check now.
    virtual void checkForUpdates() = 0;
    [[nodiscard]] virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;

Q_SIGNALS:
    // The version found, the last check or whether a check can start changed.
    void changed();
};

} // namespace halvery
