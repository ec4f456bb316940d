// The Windows build of the tests has no MPFR: the test programs built for it
// use the helpers of words.h alone, under the name they include.
#pragma once

#include "words.h"
