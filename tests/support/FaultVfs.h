#pragma once
// FaultVfs: SQLite's default file layer with a counter in front of every
// call that changes a file (write, truncate, sync), which can kill the
// process at the n-th such call. Tests install it in a forked child, open a
// store there and kill it at each write in turn; or count the writes an
// operation makes.
//
//   nmtest::FaultVfs& vfs = nmtest::FaultVfs::install();   // the default from now on
//   vfs.killAt(3);                                          // SIGKILL before the 3rd change
//   vfs.resetCount(); ...; EXPECT_EQ(vfs.changes(), 0);
//   vfs.onSleep = [&] { ... };                              // SQLite waits for a lock
//   vfs.failReads(true);                                    // every read fails
//
// One per process (SQLite calls back through plain functions); tests only.
#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <functional>

namespace nmtest {

class FaultVfs {
public:
    static FaultVfs& install() {
        static FaultVfs vfs;
        return vfs;
    }

    // Kills the process just before the n-th change from now (0: never).
    void killAt(long n) {
        m_changes = 0;
        m_killAt = n;
    }
    void resetCount() { m_changes = 0; }
    // While set, every read of a file fails as a bad disk's would.
    void failReads(bool fail) { m_failReads = fail; }
    long changes() const { return m_changes; }
    // Called when SQLite sleeps, as it does while it waits for another
    // connection's lock; the sleep itself is skipped.
    std::function<void()> onSleep;

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    FaultVfs() {
        m_real = sqlite3_vfs_find(nullptr);
        // The real layer reads its own pAppData, so the copy keeps it.
        m_vfs = *m_real;
        m_vfs.zName = "nm-fault";
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.xOpen = &FaultVfs::open;
        m_vfs.xSleep = [](sqlite3_vfs* vfs, int micros) {
            FaultVfs& me = self();
            if (!me.onSleep) return me.m_real->xSleep(me.m_real, micros);
            me.onSleep();
            return micros;
        };
        std::memset(&m_methods, 0, sizeof m_methods);
        m_methods.iVersion = 3;
        m_methods.xClose = [](sqlite3_file* f) {
            int rc = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return rc;
        };
        m_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            if (self().m_failReads) return SQLITE_IOERR_READ;
            return real(f)->pMethods->xRead(real(f), b, n, o);
        };
        m_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            self().change();
            return real(f)->pMethods->xWrite(real(f), b, n, o);
        };
        m_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            self().change();
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        m_methods.xSync = [](sqlite3_file* f, int flags) {
            self().change();
            return real(f)->pMethods->xSync(real(f), flags);
        };
        m_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m_methods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
        m_methods.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
        m_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m_methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        m_methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        m_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        m_methods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m_methods.xShmUnmap = [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); };
        m_methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
            return real(f)->pMethods->xFetch(real(f), o, n, out);
        };
        m_methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return real(f)->pMethods->xUnfetch(real(f), o, p);
        };
        sqlite3_vfs_register(&m_vfs, 1);
    }

    static FaultVfs& self() { return install(); }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        FaultVfs& me = self();
        File* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        int rc = me.m_real->xOpen(me.m_real, name, file->real, flags, outFlags);
        file->base.pMethods = file->real->pMethods ? &me.m_methods : nullptr;
        return rc;
    }

    void change() {
        if (++m_changes == m_killAt) std::raise(SIGKILL);
    }

    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    sqlite3_io_methods m_methods{};
    long m_changes = 0;
    long m_killAt = 0;
    bool m_failReads = false;
};

}  // namespace nmtest
