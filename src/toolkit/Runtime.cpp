#include "toolkit/Runtime.h"

#include <cstdio>
#include <cstdlib>

namespace tk {
namespace {

Runtime* g_current = nullptr;

}  // namespace

Runtime::Runtime()
    : m_fonts(m_resources),
      m_images(m_resources),
      m_director(std::make_unique<Director>(*this)),
      m_messages(*m_director) {
    if (g_current) {
        std::fprintf(stderr, "tk::Runtime: a second runtime was built while one exists\n");
        std::abort();
    }
    g_current = this;
}

Runtime::~Runtime() {
    endScenes();
    g_current = nullptr;
}

void Runtime::endScenes() {
    m_messages.clear();
    m_director->endScenes();
}

Runtime& Runtime::current() {
    if (!g_current) {
        std::fprintf(stderr, "tk::Runtime::current(): no runtime exists (build one first)\n");
        std::abort();
    }
    return *g_current;
}

bool Runtime::exists() { return g_current != nullptr; }

}  // namespace tk
