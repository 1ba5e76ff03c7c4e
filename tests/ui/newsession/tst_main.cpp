/*
 * Generates the test program's entry point, run with a QApplication for widgets.
 */
#include "support/TestMain.h"

#include <QtWidgets/QApplication>

HALVERY_TEST_MAIN_WITH(QApplication)
