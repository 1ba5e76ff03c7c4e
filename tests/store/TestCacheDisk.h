#pragma once

// A cache disk for the tests: it can run out of room after a number of
// bytes, fail its flush, and counts the operations made on the GUI thread.

#include "store/cache/CacheDisk.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace halvery::test {

class TestCacheDisk final : public CacheDisk
{
public:
    // Bytes that still fit; below zero, no limit.
    std::atomic<qint64> room { -1 };
    std::atomic<bool> failSync { false };
    std::atomic<int> guiThreadTouches { 0 };
    std::atomic<int> touches { 0 };
    std::atomic<int> syncs { 0 };

    ssize_t write(int fd, const char *data, size_t size) override
    {
        const qint64 left = room.load();
        if (left < 0)
            return CacheDisk::write(fd, data, size);
        if (left == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t done = CacheDisk::write(fd, data, std::min<size_t>(size, size_t(left)));
        if (done > 0)
            room -= done;
        return done;
    }
    int sync(int fd) override
    {
        ++syncs;
        if (failSync) {
            errno = EIO;
            return -1;
        }
        return CacheDisk::sync(fd);
    }
    int syncAll(int fd) override
    {
        ++syncs;
        if (failSync) {
            errno = EIO;
            return -1;
        }
        return CacheDisk::syncAll(fd);
    }
    void touched() override
    {
        ++touches;
        const auto *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            ++guiThreadTouches;
    }
};

} // namespace halvery::test
