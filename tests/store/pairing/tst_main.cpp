/*
 * Supplies the test program's entry point, with a QGuiApplication behind it.
 */
#include "support/TestMain.h"

#include <QtGui/QGuiApplication>

HALVERY_TEST_MAIN_WITH(QGuiApplication)
