// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/win32/ImportPatch.h"

#include <cstdint>
#include <cstring>

namespace win32test {

namespace {

// Offsets in a loaded image count from its base address.
template <typename T> T* at(std::uintptr_t base, DWORD offset) {
    return reinterpret_cast<T*>(base + offset);
}

// Walks the import table of the running executable and returns the slot its calls to the function
// go through, or null if it has no such import by name.
void** findImportSlot(const char* dll, const char* function) {
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = at<const IMAGE_NT_HEADERS>(base, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // A descriptor with a zero Name ends the table.
    for (auto* library = at<const IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress); library->Name != 0;
         ++library) {
        if (_stricmp(at<const char>(base, library->Name), dll) != 0) {
            continue;
        }
        // Two parallel arrays: the first still holds the names, while the loader has overwritten
        // the second with addresses.
        auto* names = at<const IMAGE_THUNK_DATA>(base, library->OriginalFirstThunk);
        auto* slots = at<IMAGE_THUNK_DATA>(base, library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName = at<const IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(names->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

} // namespace

ImportPatch::ImportPatch(const char* dll, const char* function, void* replacement)
    : slot_(findImportSlot(dll, function)) {
    // With no slot found nothing is patched, and active() tells the test so.
    if (slot_ != nullptr) {
        original_ = swap(replacement);
    }
}

// Patches of the same import must end in reverse order, since each puts back the address it found.
ImportPatch::~ImportPatch() {
    if (slot_ != nullptr) {
        swap(original_);
    }
}

void* ImportPatch::swap(void* address) {
    DWORD protection = 0;
    // The slot may lie in read-only memory, so it is made writable for the store and then given
    // its former protection.
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    void* previous = *slot_;
    *slot_ = address;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return previous;
}

} // namespace win32test
