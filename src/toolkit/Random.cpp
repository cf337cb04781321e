#include "toolkit/Random.h"

#include <random>

namespace tk {
namespace {

std::mt19937& engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}

}  // namespace

int Random::uniformInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // Plain modulo of a 32-bit draw over a tiny range: the bias is negligible
    // and, unlike std::uniform_int_distribution, the sequence is the same on
    // every standard library.
    std::uint32_t span = std::uint32_t(hi - lo) + 1;
    return lo + int(engine()() % span);
}

void Random::seed(std::uint32_t s) { engine().seed(s); }

}  // namespace tk
