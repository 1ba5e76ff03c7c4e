#pragma once

// How long a test waits for work that runs on real threads (pool workers, loopback
// peers, other processes) to show its result. A wait ends as soon as its condition
// holds, so the bound only keeps a broken test from hanging: it is generous enough
// for a machine whose cores are all busy with other builds and suites. Waits for
// timers go through the virtual clock instead and never need it.

#include <QtTest/QTest>

namespace halvery::test {

inline constexpr int kEventuallyMs = 60'000;

} // namespace halvery::test

// QtTest's polling checks wait five seconds by default: too little under load.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, halvery::test::kEventuallyMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, halvery::test::kEventuallyMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, halvery::test::kEventuallyMs)
