// The desktop notification of a due reminder: sent to the session bus's
// notification service, and a quiet single line where there is no bus.
// The bus is a private dbus-daemon of the test's own, watched by
// dbus-monitor; both are ended when the test ends.
#include "desktop/DesktopNotifier.h"

#include <gtest/gtest.h>

#include "support/Sanitizers.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace nm {
namespace {

// A child process whose standard output the test reads line by line.
class Child {
public:
    explicit Child(std::vector<std::string> argv) {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    // The output until a line containing `wanted` (included), or all that
    // came before the deadline.
    std::string readUntil(const std::string& wanted, std::chrono::milliseconds within) {
        auto deadline = std::chrono::steady_clock::now() + within;
        while (m_seen.find(wanted) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) break;
            char buf[4096];
            ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0) break;
            m_seen.append(buf, std::size_t(n));
        }
        return m_seen;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_seen;
};


bool hasProgram(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class EnvValue {
public:
    EnvValue(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvValue() {
        if (m_old.empty()) unsetenv(m_name);
        else setenv(m_name, m_old.c_str(), 1);
    }

private:
    const char* m_name;
    std::string m_old;
};

TEST(DesktopNotifier, WithoutASessionBusItSaysSoOnceAndThenStaysQuiet) {
    EnvValue bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ninemoons-test-bus");
    desktop::DesktopNotifier notifier;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(notifier.notify("Nine Moons", "Time for your tablet", "08:00"));
    EXPECT_FALSE(notifier.notify("Nine Moons", "Appointment", "09:30 Midwife"));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no session bus"), std::string::npos) << said;
}

TEST(DesktopNotifier, ANotificationReachesTheSessionBusNotificationServiceWithItsTexts) {
    if (!hasProgram("dbus-daemon") || !hasProgram("dbus-monitor")) GTEST_SKIP() << "no dbus-daemon here";
    // GLib locks with its own futex code, which ThreadSanitizer cannot see,
    // so under it GDBus's hand-over to its worker would read as races of ours.
    if (kUnderThreadSanitizer) GTEST_SKIP() << "GLib's locks are invisible to ThreadSanitizer";
    Child daemon({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
    std::string address = daemon.readUntil("\n", std::chrono::seconds(10));
    ASSERT_NE(address.find("unix:"), std::string::npos) << address;
    address.erase(address.find('\n'));
    EnvValue bus("DBUS_SESSION_BUS_ADDRESS", address);

    Child monitor({"dbus-monitor", "--address", address, "interface='org.freedesktop.Notifications'"});
    // It prints the loss of its own name once it has become a monitor.
    ASSERT_NE(monitor.readUntil("NameLost", std::chrono::seconds(10)).find("NameLost"), std::string::npos);

    desktop::DesktopNotifier notifier;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(notifier.notify("Nine Moons", "Lịch khám", "09:30 Bác sĩ Lan"));
    notifier.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string seen = monitor.readUntil("Bác sĩ Lan", std::chrono::seconds(10));
    EXPECT_NE(seen.find("member=Notify"), std::string::npos) << seen;
    EXPECT_NE(seen.find("string \"Lịch khám\""), std::string::npos) << seen;
    EXPECT_NE(seen.find("string \"09:30 Bác sĩ Lan\""), std::string::npos) << seen;
}

}  // namespace
}  // namespace nm
