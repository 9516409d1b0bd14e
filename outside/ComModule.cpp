/*
 * Asks the dynamic linker which loaded file contains an address, and returns an empty string when
 * it knows none.
 */
#include "outside/ComModule.h"

#include <dlfcn.h>

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}
