#pragma once

// The editing state of one server-wide setting on a server's settings page
// (the launch defaults, the model proxy): the working copy the controls
// edit, the value the server last returned, the status and error lines and
// the save in flight, with the load and save steps both forms share. A load
// supersedes the loads and saves before it: their late answers write
// nothing but the end of the save. GUI thread only; the owner keeps it.

#include "net/ServerError.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace halvery {

template <class Setting>
class ServerSettingEdit
{
public:
    using Fetch = std::function<QCoro::Task<Setting>()>;
    using Send = std::function<QCoro::Task<Setting>(Setting)>;
    // Puts the working copy back after a failed save (from the last
    // confirmed value, which may be none).
    using Revert = std::function<void(Setting &working, const std::optional<Setting> &saved)>;

    std::optional<Setting> setting;
    std::optional<Setting> savedSetting;
    std::optional<QString> statusMessage;
    std::optional<QString> errorMessage;
    bool isSaving = false;
    // Called after every change of the fields above.
    std::function<void()> changed;

    // Clears everything but the save in flight, then fetches. `owner` holds
    // this object; nothing is touched once it is gone.
    QCoro::Task<void> load(QPointer<QObject> owner, Fetch fetch)
    {
        const quint64 generation = ++m_generation;
        setting.reset();
        savedSetting.reset();
        statusMessage.reset();
        errorMessage.reset();
        notify();
        std::optional<Setting> answer;
        QString failure;
        try {
            QCoro::Task<Setting> call = fetch();
            answer = co_await std::move(call);
        } catch (...) {
            failure = userFacingMessage(std::current_exception());
        }
        if (!owner || generation != m_generation)
            co_return;
        if (answer) {
            setting = answer;
            savedSetting = answer;
        } else {
            errorMessage = failure;
        }
        notify();
    }

    // Sends the working copy; refused while nothing is loaded, a save runs
    // or the store is read-only. "Saved" and the server's value on success;
    // the revert and the error on failure.
    QCoro::Task<void> save(QPointer<QObject> owner, bool isReadOnly, Send send, Revert revert)
    {
        if (!setting || isSaving || isReadOnly)
            co_return;
        const quint64 generation = m_generation;
        isSaving = true;
        statusMessage.reset();
        errorMessage.reset();
        notify();
        std::optional<Setting> answer;
        QString failure;
        try {
            QCoro::Task<Setting> call = send(*setting);
            answer = co_await std::move(call);
        } catch (...) {
            failure = userFacingMessage(std::current_exception());
        }
        if (!owner)
            co_return;
        isSaving = false;
        if (generation == m_generation) {
            if (answer) {
                setting = answer;
                savedSetting = answer;
                statusMessage = QStringLiteral("Saved");
            } else {
                if (setting && revert)
                    revert(*setting, savedSetting);
                errorMessage = failure;
            }
        }
        notify();
    }

    // A save refused before it went out: the revert and the text, as a
    // failed save shows them.
    void refuse(const QString &message, const Revert &revert)
    {
        if (!setting)
            return;
        statusMessage.reset();
        if (revert)
            revert(*setting, savedSetting);
        errorMessage = message;
        notify();
    }

private:
    void notify()
    {
        if (changed)
            changed();
    }

    quint64 m_generation = 0;
};

} // namespace halvery
