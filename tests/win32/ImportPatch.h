// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/win32/TestWindow.h"

namespace win32test {

// Points this program's import of one function at a replacement for as long as the object lives, so a test
// can see the arguments the layer passes to the system (and pass them on). Patching the import table of the
// test program reaches the layer's calls because the layer is compiled into it.
class ImportPatch {
public:
    ImportPatch(const char* dll, const char* function, void* replacement);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool active() const { return slot_ != nullptr; }
    // The function the import pointed at before.
    template <typename Function> Function original() const { return reinterpret_cast<Function>(original_); }

private:
    void* swap(void* address);

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

} // namespace win32test
