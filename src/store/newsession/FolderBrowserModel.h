#pragma once

// The new-session sheet's folder browser: the folders descended into
// (outermost first; empty at the server's starting folder) and the child
// folders of the current one, as the server lists them. Each listing is
// tagged with its folder: one that returns after the user went elsewhere,
// or after a newer listing started, writes nothing, and a listing replaced
// by a newer one, by reset() or by the model's end stops its request at
// once. One per sheet, GUI thread only.

#include "wire/server/FolderEntry.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace halvery {

class Cancellation;
class WorkspaceAPI;

class FolderBrowserModel final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~FolderBrowserModel() override;

    [[nodiscard]] const QList<FolderEntry> &trail() const { return m_trail; }
    [[nodiscard]] const QList<FolderEntry> &entries() const { return m_entries; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The last trail folder's path; empty at the starting folder.
    [[nodiscard]] QString currentPath() const;

    // Lists the current folder's children; the previous rows stay while it
    // loads. Failures land in errorMessage with no rows.
    QCoro::Task<void> loadEntries(std::shared_ptr<WorkspaceAPI> workspace);
    void descend(const FolderEntry &folder);
    // Keeps the first `level` trail folders and gives the path of the one
    // left on the way up; none for a level out of range.
    std::optional<QString> jump(qsizetype level);
    // Back to the starting folder with nothing listed.
    void reset();

Q_SIGNALS:
    void trailChanged();
    void changed();

private:
    void setTrail(QList<FolderEntry> trail);
    void cancelRequest();

    QList<FolderEntry> m_trail;
    QList<FolderEntry> m_entries;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    quint64 m_generation = 0;
    std::shared_ptr<Cancellation> m_request; // of the listing in flight
};

} // namespace halvery
