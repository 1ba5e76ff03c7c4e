#pragma once

// Relative dates moved to the store layer, where the session row texts use
// them; views keep including them from here.
#include "store/app/RelativeDate.h"
