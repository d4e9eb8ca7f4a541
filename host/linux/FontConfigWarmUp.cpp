#include "FontConfigWarmUp.h"

#include <dlfcn.h>

FontConfigWarmUp::FontConfigWarmUp() {
    // Only the library that the toolkit has loaded already: none is loaded for this.
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    using InitFn = int (*)();
    auto init = reinterpret_cast<InitFn>(dlsym(library, "FcInit"));
    if (init)
        // The library's first initialisation is safe against a second one on another thread.
        m_thread = std::thread([init, library] {
            init();
            dlclose(library);
        });
    else
        dlclose(library);
}

FontConfigWarmUp::~FontConfigWarmUp() {
    wait();
}

void FontConfigWarmUp::wait() {
    if (m_thread.joinable())
        m_thread.join();
}
