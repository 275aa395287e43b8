// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace belbin {

// Gives the system back the memory the process freed but its allocator still keeps. Worth calling once after a
// burst of work on many threads: each of them allocated from an arena of its own, and what those arenas freed
// stays resident otherwise. Does nothing where the allocator offers no such call.
void giveFreedMemoryBack();

} // namespace belbin
