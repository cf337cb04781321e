#pragma once
// DayGroupCommit: day backups arriving together share one transaction and
// one sync. The first caller that finds no batch being written becomes the
// writer: it gathers the days that arrive for a few milliseconds (at most
// kWindow, and no longer than it takes for as many callers as were lately
// uploading at once to arrive), writes them in one transaction (each in a
// savepoint of its own, so one bad day fails alone) and commits. Every
// caller waits until the commit of its own day has returned, so an answer
// "Done" always follows a durable commit.
//
// Why wait at all: clients send a day, wait for "Done", send the next. A
// writer that took only what had queued would split eight clients into two
// halves that take turns, four days to a sync; one that waits for the half
// whose answers just went out gets all eight.
//
//   DayOutcome outcome = m_days.add(backupId, key, value, [&](auto& batch) { ... });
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

#include "store/Store.h"

namespace nm::service {

class DayGroupCommit {
public:
    struct Pending {
        Pending(std::int64_t backup, const std::string& key, const std::string& text)
            : backupId(backup), dayKey(key), value(text) {}
        std::int64_t backupId;
        const std::string& dayKey;
        const std::string& value;
        // Set by the writer for each day; `error` when the day (or the whole
        // batch) was not stored.
        DayOutcome outcome = DayOutcome::NotListed;
        std::exception_ptr error;
        bool written = false;
    };
    // Writes and commits a batch; sets each day's outcome or error.
    using Writer = std::function<void(const std::vector<Pending*>&)>;

    static constexpr std::chrono::microseconds kWindow{2000};
    static constexpr std::size_t kMostInBatch = 256;

    DayOutcome add(std::int64_t backupId, const std::string& dayKey, const std::string& value,
                   const Writer& write) {
        Pending mine{backupId, dayKey, value};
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
        return mine.outcome;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_written;
    std::condition_variable m_arrived;
    std::vector<Pending*> m_queued;
    bool m_writing = false;
    std::size_t m_inside = 0;  // callers in add()
    std::size_t m_peak = 1;    // the most in add() at once, lately
};

}  // namespace nm::service
