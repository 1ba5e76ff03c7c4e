/*
 * Prints to stderr the milliseconds since the previous mark, once on() has been set to true; the
 * first mark only starts the timer.
 */
#pragma once
#include <QtCore/QElapsedTimer>
#include <cstdio>
namespace tmpprobe {
inline bool &on() { static bool b = false; return b; }
inline QElapsedTimer &timer() { static QElapsedTimer t; return t; }
inline void mark(const char *what)
{
    if (!on())
        return;
    if (timer().isValid())
        std::fprintf(stderr, "  %-40s %7.3f ms\n", what, double(timer().nsecsElapsed()) / 1e6);
    timer().restart();
}
}
#define TPROBE(x) tmpprobe::mark(x)
