#pragma once

// The widget application the view benchmarks paint in, offscreen, made on
// first use.

#include <QtWidgets/QApplication>

namespace halvery::bench {

inline QApplication &offscreenApplication()
{
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char *argv[] = { name, nullptr };
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace halvery::bench
