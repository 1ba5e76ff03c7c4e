/*
 * Supplies the test program's entry point through the shared macro.
 */
#include "support/TestMain.h"

HALVERY_TEST_MAIN()
