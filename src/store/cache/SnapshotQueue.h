#pragma once

// The disk work of one cache folder, done on a thread of its own in the
// order it was handed in. Writes that wait together are written as one
// batch with a single flush (SnapshotFiles::writeGroups). There is one queue
// per folder in the process, shared by every SnapshotCache of that folder,
// so the work on one file keeps its order whoever hands it in. When a
// folder's queue is made, its first job clears the temporaries that earlier
// processes left behind.

#include "store/cache/SnapshotFiles.h"

#include <functional>
#include <memory>

namespace halvery {

class SnapshotQueue
{
public:
    // The folder's queue, made when no cache of the folder is alive.
    [[nodiscard]] static std::shared_ptr<SnapshotQueue> forFolder(const QString &directory);
    ~SnapshotQueue();
    SnapshotQueue(const SnapshotQueue &) = delete;
    SnapshotQueue &operator=(const SnapshotQueue &) = delete;

    // The files of one write, encoded on the queue's thread; a SnapshotError
    // thrown here fails the write.
    using Encode = std::function<QList<SnapshotFiles::FileWrite>()>;
    // Told on the queue's thread which files were written, in order, and the
    // error that stopped the rest (empty when all were written).
    using Written = std::function<void(const QStringList &written, const QString &error)>;

    // Writes the files in their order; a failure keeps the later ones.
    void write(SnapshotFiles files, Encode encode, Written done);
    // Any other work (reads, removals, listings), after the writes handed in
    // before it are on disk.
    void run(std::function<void()> work);
    // Blocks until all work handed in before the call is done; returns at
    // once on the queue's own thread.
    void waitForIdle();
    [[nodiscard]] bool isOwnThread() const;

private:
    struct State;
    explicit SnapshotQueue(QString directory);

    std::shared_ptr<State> m_state;
};

} // namespace halvery
