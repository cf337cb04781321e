#include "app/Clock.h"

#include <optional>

namespace nm {
namespace {

std::optional<std::time_t>& fixedInstant() {
    static std::optional<std::time_t> instant;
    return instant;
}

}  // namespace

std::time_t Clock::now() {
    if (fixedInstant()) return *fixedInstant();
    return std::time(nullptr);
}

std::tm Clock::localNow() {
    std::time_t t = now();
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

void Clock::setFixed(std::time_t instant) { fixedInstant() = instant; }

void Clock::useSystem() { fixedInstant().reset(); }

}  // namespace nm
