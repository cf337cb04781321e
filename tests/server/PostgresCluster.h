#pragma once
// A throw-away PostgreSQL cluster for the tests: initdb and pg_ctl in a
// temporary folder, listening on a free loopback port, started on first use
// and gone when the test process ends. A watchdog process holds the other
// end of a pipe: however the test process ends (a failed assertion, a
// crash, a kill), the watchdog sees the pipe close, stops the cluster and
// removes its folder, so no server outlives the tests.
#include <optional>
#include <string>

namespace nm::service::testing {

class PostgresCluster {
public:
    // The cluster of this process, started on the first call. Throws
    // std::runtime_error with the reason when PostgreSQL cannot start.
    static PostgresCluster& shared();
    // Why no cluster can be run on this machine at all, if so: the tests that
    // need one skip with this reason rather than fail.
    static std::optional<std::string> whyUnavailable();

    // A new, empty database on the cluster and its postgresql:// address.
    std::string freshDatabaseUrl();

    ~PostgresCluster();

private:
    PostgresCluster();
    std::string m_folder;
    int m_port = 0;
    int m_watchdogPipe = -1;
    int m_watchdogPid = -1;
    int m_databases = 0;
};

}  // namespace nm::service::testing
