#pragma once
// Libraries opened the first time they are needed, not linked: SDL_mixer and
// libcurl bring dozens of libraries whose loading and constructors would cost
// every start, for sound and network most starts never use.
//
// Any thread (dlopen is).
#include <dlfcn.h>

#include <initializer_list>

namespace nm {

// The first of `names` that loads (the runtime package's name first, then
// the development link), or null when none does. It stays loaded.
inline void* loadFirstLibrary(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    return nullptr;
}

// Points `fn` at the library's function of that name; false when it has none.
template <class Function>
bool findFunction(void* library, Function*& fn, const char* name) {
    fn = reinterpret_cast<Function*>(dlsym(library, name));
    return fn != nullptr;
}

}  // namespace nm
