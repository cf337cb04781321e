#pragma once
// GroupCommit: writes arriving together share one transaction and one sync
// (day backups on both stores; every write on SQLite, whose one writer
// would otherwise sync each on its own). The first caller that finds no
// batch being written becomes the writer: it takes every write queued at
// that moment, runs them in one transaction (one bad write fails alone: the
// store's writer gives it a savepoint) and commits; what arrives while that
// commit syncs makes the next batch, written as soon as the commit returns.
// Every caller waits until the commit of its own write has returned, so an
// answer "Done" always follows a durable commit, and callers are served in
// the order they came.
//
// Why no waiting for more: clients send a day, wait for "Done", send the
// next. While one batch syncs, the clients answered by the batch before come
// back, so two batches take turns and each client's round trip overlaps
// the other batch's sync; a writer that waited for the whole crowd would
// leave the disk idle for every round trip instead.
//
//   m_writes.run([&](SqliteConnection& db) { ... }, [&](auto& batch) { ...run each... });
//
// Threading: any thread; the writer runs on the thread of one of the callers.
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

    void run(const std::function<void(Database&)>& work, const Writer& write) {
        Pending mine{work};
        std::unique_lock lock(m_mutex);
        m_queued.push_back(&mine);
        while (!mine.written) {
            if (m_writing) {
                m_written.wait(lock);
                continue;
            }
            m_writing = true;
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
        if (mine.error) std::rethrow_exception(mine.error);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_written;
    std::vector<Pending*> m_queued;
    bool m_writing = false;
};

}  // namespace nm::service
