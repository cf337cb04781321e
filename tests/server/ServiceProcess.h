#pragma once
// The real ninemoons-service program as a child process on a free loopback
// port, for the tests that kill it and the app's end-to-end tests. It never
// outlives the test process.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace nm::service::testing {

class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), NM_SERVICE_PROGRAM);
        for (const char* option : {"--port", "0", "--access-log", "off", "--threads", "4"}) {
            arguments.emplace_back(option);
        }
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            // However the test process ends, the service ends with it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // "ninemoons-service: listening on 127.0.0.1 port N"
        std::FILE* stream = ::fdopen(out[0], "r");
        char line[256] = {};
        if (!std::fgets(line, sizeof line, stream)) {
            std::fclose(stream);
            stop(SIGKILL);
            throw std::runtime_error("the service did not start");
        }
        std::fclose(stream);
        std::string text(line);
        m_port = static_cast<unsigned short>(std::stoi(text.substr(text.rfind(' ') + 1)));
    }
    ~ServiceProcess() { stop(SIGKILL); }

    unsigned short port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    // Sends the signal and waits for the process; returns its wait status.
    int stop(int signal) {
        if (m_pid <= 0) return 0;
        ::kill(m_pid, signal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    unsigned short m_port = 0;
};

}  // namespace nm::service::testing
