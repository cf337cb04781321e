#include "toolkit/Runtime.h"

#include <cstdio>
#include <cstdlib>

namespace tk {
namespace {

// Only guards the one-at-a-time rule of SDL's own process-wide state; it is
// never read to reach a runtime.
bool g_alive = false;

}  // namespace

Runtime::Runtime()
    : m_fonts(m_resources),
      m_images(m_resources),
      m_director(std::make_unique<Director>(*this)),
      m_messages(*m_director) {
    if (g_alive) {
        std::fprintf(stderr, "tk::Runtime: a second runtime was built while one exists\n");
        std::abort();
    }
    g_alive = true;
}

Runtime::~Runtime() {
    endScenes();
    g_alive = false;
}

void Runtime::endScenes() {
    m_messages.clear();
    m_director->endScenes();
}

}  // namespace tk
