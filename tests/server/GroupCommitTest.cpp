// The group commit answers each write only after the batch that holds it
// has been written, never leaves a queued write without a writer, and lets
// a submitting caller go as soon as its write is queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "store/GroupCommit.h"

namespace nm::service::testing {
namespace {

// The "database" is a list of the batches written, each the values of its
// writes; the first batch waits at a gate until the test opens it.
class GatedBatches {
public:
    using Commits = GroupCommit<std::vector<int>>;

    Commits::Writer writer() {
        return [this](const std::vector<Commits::Pending*>& batch) {
            std::vector<int> written;
            for (Commits::Pending* item : batch) item->write(written);
            std::unique_lock lock(m_mutex);
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
            if (m_failing) throw std::runtime_error("the disk is full");
            m_batches.push_back(written);
        };
    }
    void waitUntilWriting() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void fail() {
        std::lock_guard lock(m_mutex);
        m_failing = true;
    }
    std::vector<std::vector<int>> batches() {
        std::lock_guard lock(m_mutex);
        return m_batches;
    }
    // A write of `value`, and a `done` that records its answer.
    static std::function<void(std::vector<int>&)> writing(int value) {
        return [value](std::vector<int>& written) { written.push_back(value); };
    }

    Commits commits;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
    bool m_failing = false;
    std::vector<std::vector<int>> m_batches;
};

// Far longer than any batch here takes; only a write left behind waits so long.
constexpr auto kLongEnough = std::chrono::seconds(20);

// Each submitted write's answer, as its `done` gave it.
struct Answers {
    std::vector<std::promise<std::exception_ptr>> promises{8};
    std::function<void(std::exception_ptr)> of(std::size_t i) {
        return [this, i](std::exception_ptr error) { promises[i].set_value(error); };
    }
};

TEST(GroupCommit, WritesSubmittedWhileABatchSyncsGoTogetherInTheNextAndTheirCallersDoNotWait) {
    GatedBatches db;
    Answers answers;
    std::vector<std::future<std::exception_ptr>> done;
    for (auto& promise : answers.promises) done.push_back(promise.get_future());
    std::thread first([&] { db.commits.submit(GatedBatches::writing(1), answers.of(0), db.writer()); });
    db.waitUntilWriting();
    // The writer is busy: each of these returns at once, its write queued.
    for (int i = 2; i <= 4; ++i) {
        db.commits.submit(GatedBatches::writing(i), answers.of(static_cast<std::size_t>(i - 1)), db.writer());
    }
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(done[i].wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered unwritten";
    }
    db.open();
    first.join();  // the first caller stayed the writer until nothing was queued
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(done[i].wait_for(kLongEnough), std::future_status::ready) << "a queued write was left behind";
        EXPECT_EQ(done[i].get(), nullptr);
    }
    EXPECT_EQ(db.batches(), (std::vector<std::vector<int>>{{1}, {2, 3, 4}}));
}

TEST(GroupCommit, AWriteSubmittedWhileAWaitingCallerWritesIsWrittenAfterThatCallerReturns) {
    GatedBatches db;
    Answers answers;
    std::future<std::exception_ptr> done = answers.promises[0].get_future();
    std::thread waiting([&] { db.commits.run(GatedBatches::writing(1), db.writer()); });
    db.waitUntilWriting();
    // run() writes its own batch only; the submitted write behind it must
    // still find a writer: its own caller, which waits to take over.
    std::thread submitting([&] { db.commits.submit(GatedBatches::writing(2), answers.of(0), db.writer()); });
    std::thread another([&] { db.commits.run(GatedBatches::writing(3), db.writer()); });
    while (db.commits.queued() < 2) std::this_thread::yield();
    db.open();
    waiting.join();
    submitting.join();
    another.join();
    ASSERT_EQ(done.wait_for(kLongEnough), std::future_status::ready) << "a queued write was left behind";
    EXPECT_EQ(done.get(), nullptr);
    std::vector<int> all;
    for (const auto& batch : db.batches()) all.insert(all.end(), batch.begin(), batch.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(db.batches().front(), std::vector<int>{1});
}

TEST(GroupCommit, ABatchThatFailsGivesEveryWriteInItTheError) {
    GatedBatches db;
    Answers answers;
    std::future<std::exception_ptr> done = answers.promises[0].get_future();
    db.fail();
    std::thread waiting([&] {
        EXPECT_THROW(db.commits.run(GatedBatches::writing(1), db.writer()), std::runtime_error);
    });
    db.waitUntilWriting();
    std::thread submitting([&] { db.commits.submit(GatedBatches::writing(2), answers.of(0), db.writer()); });
    while (db.commits.queued() < 1) std::this_thread::yield();
    db.open();
    waiting.join();
    submitting.join();
    // In a batch of its own after the first, which fails too.
    std::exception_ptr error = done.get();
    ASSERT_NE(error, nullptr);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
    EXPECT_TRUE(db.batches().empty());
}

}  // namespace
}  // namespace nm::service::testing
