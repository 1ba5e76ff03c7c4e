#pragma once

// The core application the non-widget benchmarks run their event loop in,
// made on first use under the benchmark's name.

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>

namespace halvery::bench {

inline QCoreApplication &coreApplication(const char *name)
{
    static int argc = 1;
    static QByteArray program(name);
    static char *argv[] = { program.data(), nullptr };
    static QCoreApplication instance(argc, argv);
    return instance;
}

} // namespace halvery::bench
