#include <chrono>

#include "Clock.h"

namespace nm::service {

std::int64_t SystemClock::now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace nm::service
