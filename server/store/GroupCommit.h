#pragma once
// GroupCommit: writes arriving together share one transaction and one sync
// (day backups on both stores; every write on SQLite, whose one writer
// would otherwise sync each on its own). The first caller that finds no
// batch being written becomes the writer: it gathers the writes that arrive
// for a few milliseconds (at most kWindow, and no longer than it takes for
// as many callers as were lately writing at once to arrive), runs them in
// one transaction (one bad write fails alone: the store's writer gives it a
// savepoint) and commits. Every caller waits until the commit of its own write
// has returned, so an answer "Done" always follows a durable commit, and
// callers are served in the order they came.
//
// Why wait at all: clients send a day, wait for "Done", send the next. A
// writer that took only what had queued would split eight clients into two
// halves that take turns, four days to a sync; one that waits for the half
// whose answers just went out gets all eight.
//
//   m_writes.run([&](SqliteConnection& db) { ... }, [&](auto& batch) { ...run each... });
//
// Threading: any thread; the writer runs on the thread of one of the callers.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>


namespace nm::service {

// `Database` is what one write is handed: the connection or the transaction.
template <typename Database>
class GroupCommit {
public:
    struct Pending {
        explicit Pending(const std::function<void(Database&)>& work) : write(work) {}
        const std::function<void(Database&)>& write;
        // Set by the writer: the write (or the whole batch) failed.
        std::exception_ptr error;
        bool written = false;
    };
    // Runs the writes of a batch in one transaction so that a write that
    // fails (its error set) fails alone, and commits; throws when the batch
    // as a whole failed.
    using Writer = std::function<void(const std::vector<Pending*>&)>;

    static constexpr std::chrono::microseconds kWindow{2000};
    static constexpr std::size_t kMostInBatch = 256;

    void run(const std::function<void(Database&)>& work, const Writer& write) {
        Pending mine{work};
        std::unique_lock lock(m_mutex);
        m_queued.push_back(&mine);
        m_peak = std::max(m_peak, ++m_inside);
        m_arrived.notify_one();
        while (!mine.written) {
            if (m_writing) {
                m_written.wait(lock);
                continue;
            }
            m_writing = true;
            // Those lately uploading at once, forgotten one a batch.
            std::size_t expected = std::min(m_peak, kMostInBatch);
            m_arrived.wait_for(lock, kWindow, [&] { return m_queued.size() >= expected; });
            m_peak = std::max(m_inside, m_peak > 1 ? m_peak - 1 : 1);
            std::vector<Pending*> batch;
            batch.swap(m_queued);
            lock.unlock();
            try {
                write(batch);
            } catch (...) {
                for (Pending* day : batch) day->error = std::current_exception();
            }
            lock.lock();
            for (Pending* day : batch) day->written = true;
            m_writing = false;
            m_written.notify_all();
        }
        --m_inside;
        if (mine.error) std::rethrow_exception(mine.error);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_written;
    std::condition_variable m_arrived;
    std::vector<Pending*> m_queued;
    bool m_writing = false;
    std::size_t m_inside = 0;  // callers in run()
    std::size_t m_peak = 1;    // the most in run() at once, lately
};

}  // namespace nm::service
