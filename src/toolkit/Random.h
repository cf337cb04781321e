#pragma once
// Random: the uniform integer source of the app. Seedable, so tests and
// scripted runs repeat exactly.
#include <cstdint>

namespace tk {

class Random {
public:
    // A uniform integer in [lo, hi], both included.
    static int uniformInt(int lo, int hi);
    static void seed(std::uint32_t s);
};

}  // namespace tk
