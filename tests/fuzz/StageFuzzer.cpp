// SPDX-License-Identifier: GPL-3.0-or-later
// Random screen events against the rules of the test stages and the topic page: every input is one run
// of the program, from the start panel until the bytes end or the window closes.

#include "tests/testlogic/StageEventPlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    belbin::testing::StageEventPlayer player;
    if (const auto broken = player.play({data, size})) {
        std::fprintf(stderr, "\nBroken rule: %s\n", broken->c_str());
        std::fflush(stderr);
        std::abort();
    }
    return 0;
}
