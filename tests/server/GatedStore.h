#pragma once
// A store that stands in for a slow or broken database: every call passes a
// gate first, which the test can close (calls wait there, counted, until it
// opens) or break (calls throw StoreError). Everything else is the real
// store underneath. The database's clock can be set by hand.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "store/Store.h"

namespace nm::service::testing {

class GatedStore final : public Store {
public:
    explicit GatedStore(Store& inner) : m_inner(inner) {}

    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void setBroken(bool broken) {
        std::lock_guard lock(m_mutex);
        m_broken = broken;
    }
    void setDatabaseNow(std::optional<std::int64_t> now) {
        std::lock_guard lock(m_mutex);
        m_databaseNow = now;
    }
    // Calls waiting at the closed gate now.
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    void waitUntilWaiting(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting >= count; });
    }

    bool createAccount(const std::string& email, const std::string& name,
                       const std::string& passwordHash, std::int64_t now) override {
        pass();
        return m_inner.createAccount(email, name, passwordHash, now);
    }
    std::optional<Account> findAccount(const std::string& email) override {
        pass();
        return m_inner.findAccount(email);
    }
    bool addSession(const std::string& token, const Session& session) override {
        pass();
        return m_inner.addSession(token, session);
    }
    std::optional<Session> findSession(const std::string& token) override {
        pass();
        return m_inner.findSession(token);
    }
    bool addHandle(const std::string& dataId, const Handle& handle, std::int64_t expiresAt) override {
        pass();
        return m_inner.addHandle(dataId, handle, expiresAt);
    }
    std::optional<Handle> findHandle(const std::string& dataId, std::int64_t now) override {
        pass();
        return m_inner.findHandle(dataId, now);
    }
    DataIdLookup lookUpDataId(const std::string& dataId, std::int64_t now, const std::string& failureBucket,
                              std::int64_t windowStart) override {
        pass();
        return m_inner.lookUpDataId(dataId, now, failureBucket, windowStart);
    }
    std::int64_t createBackup(std::int64_t accountId, const std::string& index,
                              const std::vector<std::string>& dayKeys, const std::string& headerPieces,
                              std::int64_t now) override {
        pass();
        return m_inner.createBackup(accountId, index, dayKeys, headerPieces, now);
    }
    DayOutcome addDay(std::int64_t backupId, const std::string& dayKey, const std::string& value) override {
        pass();
        return m_inner.addDay(backupId, dayKey, value);
    }
    // While days are held, a submitted day waits here, unwritten, as if its
    // group commit were still syncing, and its caller goes on at once.
    void holdDays() {
        std::lock_guard lock(m_mutex);
        m_holdingDays = true;
    }
    // Writes the held days (through the real store) and stops holding.
    void releaseDays() {
        std::vector<HeldDay> held;
        {
            std::lock_guard lock(m_mutex);
            m_holdingDays = false;
            held.swap(m_heldDays);
        }
        for (HeldDay& day : held) {
            m_inner.submitDay(day.backupId, std::move(day.dayKey), std::move(day.value), std::move(day.done));
        }
    }
    void waitUntilDaysHeld(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_heldDays.size() >= count; });
    }
    void submitDay(std::int64_t backupId, std::string dayKey, std::string value, DayDone done) override {
        pass();
        {
            std::lock_guard lock(m_mutex);
            if (m_holdingDays) {
                m_heldDays.push_back({backupId, std::move(dayKey), std::move(value), std::move(done)});
                m_changed.notify_all();
                return;
            }
        }
        m_inner.submitDay(backupId, std::move(dayKey), std::move(value), std::move(done));
    }
    std::optional<Backup> newestCompleteBackup(std::int64_t accountId) override {
        pass();
        return m_inner.newestCompleteBackup(accountId);
    }
    std::optional<DaysPin> pinDays(std::int64_t backupId) override {
        pass();
        return m_inner.pinDays(backupId);
    }
    void forEachDayAfter(std::int64_t backupId, std::int64_t revision, std::int64_t afterPosition, int most,
                         const PagedDayVisitor& visit) override {
        pass();
        m_inner.forEachDayAfter(backupId, revision, afterPosition, most, visit);
    }
    bool setExtra(std::int64_t backupId, const std::string& key, const std::string& value) override {
        pass();
        return m_inner.setExtra(backupId, key, value);
    }
    std::vector<StoredExtra> extrasOf(std::int64_t backupId) override {
        pass();
        return m_inner.extrasOf(backupId);
    }
    void addChat(const ChatEntry& entry) override {
        pass();
        m_inner.addChat(entry);
    }
    std::vector<ChatEntry> latestChats(int limit) override {
        pass();
        return m_inner.latestChats(limit);
    }
    int countEvent(const std::string& bucket, std::int64_t windowStart) override {
        pass();
        return m_inner.countEvent(bucket, windowStart);
    }
    bool takeEvent(const std::string& bucket, std::int64_t windowStart, int limit) override {
        pass();
        return m_inner.takeEvent(bucket, windowStart, limit);
    }
    void returnEvent(const std::string& bucket, std::int64_t windowStart) override {
        pass();
        m_inner.returnEvent(bucket, windowStart);
    }
    int eventsIn(const std::string& bucket, std::int64_t windowStart) override {
        pass();
        return m_inner.eventsIn(bucket, windowStart);
    }
    std::int64_t databaseNow() override {
        pass();
        std::lock_guard lock(m_mutex);
        return m_databaseNow ? *m_databaseNow : m_inner.databaseNow();
    }
    void sweep(const SweepBefore& before) override {
        pass();
        m_inner.sweep(before);
    }

private:
    struct HeldDay {
        std::int64_t backupId;
        std::string dayKey;
        std::string value;
        DayDone done;
    };

    void pass() {
        std::unique_lock lock(m_mutex);
        if (!m_open) {
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
            --m_waiting;
        }
        if (m_broken) throw StoreError("the database is gone (a test's broken gate)");
    }

    Store& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    bool m_broken = false;
    int m_waiting = 0;
    std::optional<std::int64_t> m_databaseNow;
    bool m_holdingDays = false;
    std::vector<HeldDay> m_heldDays;
};

}  // namespace nm::service::testing
