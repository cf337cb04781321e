#include "PostgresCluster.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <pqxx/pqxx>
#include <stdexcept>
#include <vector>

namespace nm::service::testing {

namespace {

std::string postgresBinDir() {
    namespace fs = std::filesystem;
    std::string best;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb") && bin.string() > best) best = bin.string();
    }
    if (best.empty()) throw std::runtime_error("PostgreSQL is not installed (no initdb); run scripts/bootstrap");
    return best;
}

int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// PostgreSQL refuses to run as root; as root the cluster belongs to the
// postgres user the package creates.
bool runningAsRoot() { return ::geteuid() == 0; }

std::string asClusterOwner(const std::string& command) {
    return runningAsRoot() ? "runuser -u postgres -- " + command : command;
}

void run(const std::string& command, const std::string& what) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error(what + " failed: " + command);
}

}  // namespace

std::optional<std::string> PostgresCluster::whyUnavailable() {
    std::string initdb;
    try {
        initdb = postgresBinDir() + "/initdb";
    } catch (const std::exception& error) {
        return error.what();
    }
    // A root made with debootstrap into a folder of mode 0700 has a top
    // directory that only root may enter; PostgreSQL, which will not run as
    // root, then cannot even check its own binaries.
    if (runningAsRoot() && std::system(asClusterOwner("test -x " + initdb + " -a -r " + initdb).c_str()) != 0)
        return "the postgres user cannot reach " + initdb + " (is / of mode 0700, as in a fresh debootstrap root?)";
    return std::nullopt;
}

PostgresCluster& PostgresCluster::shared() {
    // Destroyed at exit, which waits for the watchdog to finish its cleanup.
    static PostgresCluster cluster;
    return cluster;
}

PostgresCluster::PostgresCluster() {
    std::string bin = postgresBinDir();
    char folder[] = "/tmp/nm-pg-XXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("cannot make a temporary folder");
    m_folder = folder;
    if (runningAsRoot()) {
        passwd* owner = ::getpwnam("postgres");
        if (!owner) throw std::runtime_error("no postgres user; run scripts/bootstrap");
        if (::chown(folder, owner->pw_uid, owner->pw_gid) != 0) {
            throw std::runtime_error("cannot hand the cluster folder to postgres");
        }
    }
    std::string data = m_folder + "/data";
    std::string stop = asClusterOwner(bin + "/pg_ctl -D " + data + " -m immediate -s stop") +
                       " >/dev/null 2>&1; rm -rf " + m_folder;

    // The watchdog: reads its standard input (our pipe) until it closes.
    int pipeEnds[2];
    // Close-on-exec, so that the servers started below do not hold the
    // pipe open themselves; dup2 clears the flag on the watchdog's copy.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the watchdog pipe");
    std::string script = "cat >/dev/null; " + stop;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[0], 0);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::setsid();  // a Ctrl-C to the test's group must not kill the cleanup
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[0]);
    m_watchdogPipe = pipeEnds[1];
    m_watchdogPid = pid;

    m_port = freePort();
    run(asClusterOwner(bin + "/initdb -D " + data +
                       " -A trust -U postgres -E UTF8 --locale=C --no-sync") +
            " >" + m_folder + "/initdb.log 2>&1",
        "initdb");
    run(asClusterOwner(bin + "/pg_ctl -D " + data + " -l " + m_folder + "/server.log -w -s -o \"-p " +
                       std::to_string(m_port) + " -k " + m_folder +
                       " -c listen_addresses=127.0.0.1 -c fsync=off\" start") +
            " >/dev/null",
        "pg_ctl start");
}

PostgresCluster::~PostgresCluster() {
    if (m_watchdogPipe >= 0) ::close(m_watchdogPipe);
    if (m_watchdogPid > 0) ::waitpid(m_watchdogPid, nullptr, 0);
}

std::string PostgresCluster::freshDatabaseUrl() {
    std::string base = "postgresql://postgres@127.0.0.1:" + std::to_string(m_port) + "/";
    std::string name = "nm_test_" + std::to_string(::getpid()) + "_" + std::to_string(++m_databases);
    pqxx::connection admin(base + "postgres");
    pqxx::nontransaction work(admin);
    work.exec("CREATE DATABASE " + name);
    return base + name;
}

}  // namespace nm::service::testing
