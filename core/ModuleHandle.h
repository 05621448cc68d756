#pragma once
// A loaded module (shared object) as the loader hands it out; null names the
// program itself where an operation accepts "no module".

#include <dlfcn.h>

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;

// The handle of the loaded module that holds the address, as a module's entry
// point fills it into its descriptors; null when the address lies in no
// module. The look-up takes no reference of its own.
inline HMODULE ModuleHandleFromAddress(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return nullptr;
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return reinterpret_cast<HMODULE>(handle);
}
