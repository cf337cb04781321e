#pragma once
// DayGroupCommit: day backups arriving together share one transaction and
// one sync. The first caller that finds no batch being written writes every
// day queued meanwhile (each in a savepoint of its own, so one bad day fails
// alone) and commits; the callers wait until the commit of their own day has
// returned, so an answer "Done" always follows a durable commit. A batch is
// as wide as the commit before it took: under load, many days to a sync; a
// lone day waits for nobody.
//
//   DayOutcome outcome = m_days.add(backupId, key, value, [&](auto& batch) { ... });
//
// Threading: any thread; the writer runs on the thread of one of the callers.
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

    DayOutcome add(std::int64_t backupId, const std::string& dayKey, const std::string& value,
                   const Writer& write) {
        Pending mine{backupId, dayKey, value};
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
        return mine.outcome;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_written;
    std::vector<Pending*> m_queued;
    bool m_writing = false;
};

}  // namespace nm::service
