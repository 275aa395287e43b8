// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A number outside its range is the program's own mistake: an assertion stops it, and an optimised build leaves the
// assertions out, so the tests that expect the stop skip it there.
constexpr bool AssertionsOn =
#ifdef NDEBUG
    false;
#else
    true;
#endif
