#pragma once

// A thread of the app's own that lives as long as the process, for starting
// child processes: a child that asks the kernel to end it with its parent
// (PR_SET_PDEATHSIG) is ended when the *thread* that started it ends, and
// the worker threads that ask for children end after a while idle.

#include <functional>

namespace halvery {

// Runs `job` on the launcher thread (started at the first call) and returns
// when it has run. Jobs run one at a time, in order.
void runOnLauncherThread(std::function<void()> job);

} // namespace halvery
