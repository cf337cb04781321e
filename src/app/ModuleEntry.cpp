#include "app/ModuleEntry.h"

#include <cstdio>

#include "app/AppEntry.h"

namespace nm {

AppEntry& moduleEntry() {
    static AppEntry* entry = [] {
        std::fprintf(stderr, "D/main: Nine Moons module loaded\n");
        return new AppEntry();
    }();
    return *entry;
}

}  // namespace nm
