/*
 * Passes each call straight to the system, leaving partial writes and errno to the caller, and
 * creates the shared instance on first use.
 */
#include "store/cache/CacheDisk.h"

#include <unistd.h>

namespace halvery {

ssize_t CacheDisk::write(int fd, const char *data, size_t size)
{
    return ::write(fd, data, size);
}

int CacheDisk::sync(int fd)
{
    return ::fdatasync(fd);
}

int CacheDisk::syncAll(int fd)
{
    return ::syncfs(fd);
}

const std::shared_ptr<CacheDisk> &CacheDisk::standard()
{
    static const std::shared_ptr<CacheDisk> disk = std::make_shared<CacheDisk>();
    return disk;
}

} // namespace halvery
