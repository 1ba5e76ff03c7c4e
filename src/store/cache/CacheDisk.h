#pragma once

// The system calls under the snapshot cache's files, behind a small interface
// so a test can fill the disk or fail a flush, and a benchmark can see which
// thread touches the disk. The standard instance makes the plain calls.

#include <memory>

#include <sys/types.h>

namespace halvery {

class CacheDisk
{
public:
    virtual ~CacheDisk() = default;

    // As write(2): the bytes written, or -1 with errno set.
    virtual ssize_t write(int fd, const char *data, size_t size);
    // As fdatasync(2): 0, or -1 with errno set.
    virtual int sync(int fd);
    // As syncfs(2) (everything written to the file system of `fd` reaches
    // the disk): 0, or -1 with errno set.
    virtual int syncAll(int fd);
    // Told before each operation on the cache's folder or files (creating
    // the folder, writing, reading, removing or listing files).
    virtual void touched() { }

    // The shared instance with no additions.
    [[nodiscard]] static const std::shared_ptr<CacheDisk> &standard();
};

} // namespace halvery
