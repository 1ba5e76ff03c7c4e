#pragma once

// Counts the flushes to disk (fsync, fdatasync, syncfs) and the writes into
// regular files (write, pwrite, writev and their 64-bit forms) the process
// makes, whoever makes them (the app's code, Qt's QFile and QSaveFile, the C
// library's callers): the test executable defines those calls itself, ahead
// of the C library's, counts each and hands it on. A write to anything but
// a regular file (a socket, a pipe, the event loop's wake-up) and the test's
// own output (standard output and error) are not counted.
// start() takes the calling thread (the GUI thread) as the one watched.

namespace halvery::test::FlushWatch {

void start();
// Flushes since start() made on the watched thread, and on any other.
[[nodiscard]] int onWatchedThread();
[[nodiscard]] int elsewhere();
// Writes into regular files since start(), on the watched thread and on any other.
[[nodiscard]] int writesOnWatchedThread();
[[nodiscard]] int writesElsewhere();

} // namespace halvery::test::FlushWatch
