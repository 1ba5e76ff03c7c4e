#pragma once

// The session figure texts live with the session model; views include them from here too.

#include "store/session/SessionStats.h"
