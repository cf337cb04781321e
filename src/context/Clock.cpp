/*
 * now() picks the time source and localNow() converts its result, so a fixed or followed clock
 * governs both.
 */
#include "context/Clock.h"

namespace nm {

std::time_t Clock::now() const {
    if (!m_fixed) return std::time(nullptr);
    return m_elapsed ? *m_fixed + std::time_t(m_elapsed()) : *m_fixed;
}

std::tm Clock::localNow() const {
    std::time_t t = now();
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace nm
