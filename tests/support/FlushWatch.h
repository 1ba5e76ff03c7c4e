#pragma once

// Counts the flushes to disk (fsync, fdatasync, syncfs) the process makes,
// whoever makes them (the app's code, Qt's QSaveFile, the C library's
// callers): the test executable defines those calls itself, ahead of the C
// library's, counts each and hands it on. start() takes the calling thread
// (the GUI thread) as the one watched.

namespace halvery::test::FlushWatch {

void start();
// Flushes since start() made on the watched thread, and on any other.
[[nodiscard]] int onWatchedThread();
[[nodiscard]] int elsewhere();

} // namespace halvery::test::FlushWatch
