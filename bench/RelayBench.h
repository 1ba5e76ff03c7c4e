#pragma once

// What the relay benchmarks share: this machine's AES-256-GCM speed (the
// anchor of every transfer, measured in the same run), the CPU time and page
// faults of the client (its thread or its whole process), and running the
// event loop until a task ends without spinning.

#include "net/relay/NoiseIK.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <exception>
#include <optional>

namespace halvery::bench {

// AES-256-GCM sealing in 256 KiB pieces (the channel's largest frame body),
// MB/s (10^6 bytes), best of three passes over 256 MiB.
inline double cipherMBps()
{
    static const double speed = [] {
        constexpr qint64 chunkSize = 256 * 1024;
        NoiseIK::CipherState cipher(QByteArray(32, 'k'));
        const QByteArray chunk(chunkSize, 'c');
        double best = 0;
        for (int pass = 0; pass < 3; ++pass) {
            QElapsedTimer timer;
            timer.start();
            for (qint64 done = 0; done < 256 * 1024 * 1024; done += chunkSize)
                benchmark::DoNotOptimize(cipher.encrypt(chunk));
            best = std::max(best, 256.0 * 1.048576 / (double(timer.nsecsElapsed()) / 1e9));
        }
        return best;
    }();
    return speed;
}

// CPU time and page faults of the calling thread (RUSAGE_THREAD) or of the
// whole process (RUSAGE_SELF).
struct ClientUsage
{
    double cpuSeconds = 0;
    qint64 pageFaults = 0;

    static ClientUsage now(int who = RUSAGE_THREAD)
    {
        rusage usage {};
        getrusage(who, &usage);
        const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return { seconds(usage.ru_utime) + seconds(usage.ru_stime), qint64(usage.ru_minflt + usage.ru_majflt) };
    }
    ClientUsage operator-(const ClientUsage &other) const
    {
        return { cpuSeconds - other.cpuSeconds, pageFaults - other.pageFaults };
    }
};

// Runs the event loop, sleeping while nothing happens, until the task ends
// (test::await spins, which would count its waiting as the client's CPU).
template <class T> T awaitIdle(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    [](QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error, bool &done,
        QEventLoop &loop) -> QCoro::Task<void> {
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }(std::move(task), value, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace halvery::bench
