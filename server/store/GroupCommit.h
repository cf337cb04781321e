#pragma once
// GroupCommit: writes arriving together share one transaction and one sync
// (day backups on both stores; every write on SQLite, whose one writer
// would otherwise sync each on its own). The first caller that finds no
// batch being written becomes the writer: it takes every write queued at
// that moment, runs them in one transaction (one bad write fails alone: the
// store's writer gives it a savepoint) and commits; what arrives while that
// commit syncs makes the next batch, written as soon as the commit returns.
// A write is answered only once the commit of its batch has returned, so an
// answer "Done" always follows a durable commit.
//
// Why no waiting for more: clients send a day, wait for "Done", send the
// next. While one batch syncs, the clients answered by the batch before come
// back, so two batches take turns and each client's round trip overlaps
// the other batch's sync; a writer that waited for the whole crowd would
// leave the disk idle for every round trip instead.
//
// Two ways in:
//   m_writes.run(work, writer);          waits until its own write is durable
//   m_writes.submit(work, done, writer); returns at once; done(error) after the commit
// A caller of run() that becomes the writer writes one batch, its own, and
// leaves the next to a caller still waiting. A caller of submit() that finds
// the writer busy leaves its write queued and returns (the thread is free
// for other requests at once: a day upload holds no thread while it waits
// for its sync); one that finds none becomes the writer and stays the
// writer until nothing is queued, answering each write by its `done` as its
// batch commits. So a burst of uploads is written by one thread, batch after
// batch, with no thread woken between them. One that finds a run() caller
// writing waits for that batch like a run() caller, then takes over.
//
// Threading: any thread; the writer runs on the thread of one of the
// callers, and `done` on the writer's thread (it must not throw, and should
// only hand the answer on).
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>


namespace nm::service {

// `Database` is what one write is handed: the connection or the transaction.
template <typename Database>
class GroupCommit {
public:
    struct Pending {
        Pending(std::function<void(Database&)> work, std::function<void(std::exception_ptr)> answer)
            : write(std::move(work)), done(std::move(answer)) {}
        std::function<void(Database&)> write;
        // Set by the writer: the write (or the whole batch) failed.
        std::exception_ptr error;
        // Empty for a caller of run(), which waits for `written`.
        std::function<void(std::exception_ptr)> done;
        bool written = false;
    };
    // Runs the writes of a batch in one transaction so that a write that
    // fails (its error set) fails alone, and commits; throws when the batch
    // as a whole failed.
    using Writer = std::function<void(const std::vector<Pending*>&)>;

    void run(std::function<void(Database&)> work, const Writer& write) {
        Pending mine{std::move(work), nullptr};
        std::unique_lock lock(m_mutex);
        m_queued.push_back(&mine);
        while (!mine.written) {
            if (m_writing) {
                m_written.wait(lock);
                continue;
            }
            m_writing = true;
            writeQueued(lock, write, false);
        }
        if (mine.error) std::rethrow_exception(mine.error);
    }

    void submit(std::function<void(Database&)> work, std::function<void(std::exception_ptr)> done,
                const Writer& write) {
        auto mine = std::make_unique<Pending>(std::move(work), std::move(done));
        std::unique_lock lock(m_mutex);
        m_queued.push_back(mine.release());  // the writer's from here on
        for (;;) {
            if (m_writing) {
                if (m_writerStays) return;  // it takes this one too before it stops
                m_written.wait(lock);
                continue;
            }
            if (m_queued.empty()) return;  // written meanwhile
            m_writing = true;
            m_writerStays = true;
            while (!m_queued.empty()) writeQueued(lock, write, true);
            m_writerStays = false;
            m_writing = false;
            m_written.notify_all();
            return;
        }
    }

    // Writes waiting for the next batch.
    std::size_t queued() {
        std::lock_guard lock(m_mutex);
        return m_queued.size();
    }

private:
    // With the lock held and m_writing set: writes what is queued as one
    // batch, marks it written and answers it. A writer that does not stay
    // gives up writing as soon as its batch is marked.
    void writeQueued(std::unique_lock<std::mutex>& lock, const Writer& write, bool stays) {
        std::vector<Pending*> batch;
        batch.swap(m_queued);
        lock.unlock();
        try {
            write(batch);
        } catch (...) {
            for (Pending* item : batch) item->error = std::current_exception();
        }
        lock.lock();
        // A run() caller's Pending may be gone once it is marked: the
        // submitted ones are picked out before.
        std::vector<std::unique_ptr<Pending>> submitted;
        for (Pending* item : batch) {
            if (item->done) submitted.emplace_back(item);
            item->written = true;
        }
        if (!stays) m_writing = false;
        m_written.notify_all();
        if (submitted.empty()) return;
        lock.unlock();
        // A `done` that threw would leave the writer's state half-way.
        for (auto& item : submitted) [&]() noexcept { item->done(item->error); }();
        lock.lock();
    }

    std::mutex m_mutex;
    std::condition_variable m_written;
    std::vector<Pending*> m_queued;
    bool m_writing = false;
    bool m_writerStays = false;  // the writer came by submit()
};

}  // namespace nm::service
