/*
 * Defines the timing log category, whose debug output is off by default.
 */
#include "perf/PerfSignpost.h"

Q_LOGGING_CATEGORY(lcPerf, "io.corbelt.quorvane.perf", QtWarningMsg)
