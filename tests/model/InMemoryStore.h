#pragma once
// The fixture of every test that reads or writes the store: a fresh,
// empty store in memory per test.
#include <gtest/gtest.h>

#include <memory>

#include "toolkit/KeyValueStore.h"

namespace nm {

class InMemoryStoreTest : public ::testing::Test {
protected:
    tk::KeyValueStore& store() { return *m_store; }

private:
    std::unique_ptr<tk::KeyValueStore> m_store = tk::KeyValueStore::openInMemory();
};

}  // namespace nm
