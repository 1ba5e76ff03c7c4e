#pragma once

// Fetching the update feed and artifacts: only addresses the update rules
// allow (https, or http to this computer), each redirect checked by the same
// rule before it is followed, at most a given number of bytes, within a time
// limit on the given clock. Nothing but a plain GET is sent. A reply counts
// only when it arrived whole: a body cut short after its status line (fewer
// bytes than its Content-Length, or a connection that broke) is a failure,
// and so is a server that sends less than kFloorBytes in a kStallMs (nothing
// at all, or a byte now and then to keep the connection open). At most
// kReadBufferBytes wait unread: a server that sends faster than the body
// is taken waits, so a body far past its limit costs no memory.

#include "net/Clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

namespace halvery {

class UpdateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A downloaded artifact in a file of its own (mode 0600), removed when the
// last holder lets it go unless it was installed (taken) first.
class UpdateDownload
{
public:
    explicit UpdateDownload(QString path);
    ~UpdateDownload();
    UpdateDownload(const UpdateDownload &) = delete;
    UpdateDownload &operator=(const UpdateDownload &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }
    qint64 size = 0;
    QByteArray sha256; // of the bytes as they arrived
    // The file is no longer this object's to remove (it was renamed away).
    void release() { m_path.clear(); }

private:
    QString m_path;
};

namespace UpdateFetch {

inline constexpr qint64 kStallMs = 60'000;
// About half a kilobyte a second: an artifact that comes slower would not
// arrive within its time limit anyway.
inline constexpr qint64 kFloorBytes = 32 * 1024;
inline constexpr qint64 kReadBufferBytes = 256 * 1024;

// The body of a 2xx reply. Throws UpdateError for a refused address or
// redirect, a failure, another status, a body over `maximumBytes` or cut
// short, or the time limit.
QCoro::Task<QByteArray> get(QUrl url, qint64 maximumBytes, qint64 timeoutMs, Clock &clock);
// The same, the body written as it arrives to a new file in the folder of
// `besidePath` (so it can replace that file in one rename), counted and
// hashed on the way: ".<name>.halvery-update-" and six letters or digits,
// <name> being the file name of `besidePath`. The file is removed when the
// download fails.
QCoro::Task<std::shared_ptr<UpdateDownload>> download(
    QUrl url, QString besidePath, qint64 maximumBytes, qint64 timeoutMs, Clock &clock);
// Removes the downloads beside `besidePath` that a process ended mid-way
// left behind (this user's, still mode 0600, named as download() names
// them, and no other file). Call it while no download of this user runs.
void removeLeftDownloads(const QString &besidePath);

} // namespace UpdateFetch

} // namespace halvery
