// The real joinery-server program: it prints its listening line once it serves, seeds, refuses a
// second instance on its data folder, and stops cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <regex>

#include "ServerFixture.h"

namespace server_test {
namespace {

// A child process with its standard output (and error) read through pipes.
class Program {
public:
    // The first element of `args` is the path to run and must be present. O_CLOEXEC closes the
    // original pipe ends at execv, while the copies made by dup2 stay open as the child's output.
    // A second Program started later therefore doesn't inherit the first one's pipes.
    explicit Program(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            // execv needs a null-terminated array of mutable pointers. These point into the
            // strings of `args`, which live until the exec replaces the process.
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    // A failed ASSERT leaves the test early, so a child nobody waited for is killed and reaped
    // here.
    ~Program() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }

    // The first line of standard output, waiting at most `seconds` for it (by poll, not sleep).
    std::optional<std::string> ReadLine(double seconds) {
        // The deadline is fixed once, so output that trickles in byte by byte can't extend the
        // wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        std::string line;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char c;
            // Reading one byte at a time leaves whatever follows the newline in the pipe. End of
            // file before a newline yields nullopt, even when part of a line has arrived.
            if (::read(out_, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line.push_back(c);
        }
    }

    // Reads to end of file, which comes only when the child's writing end is closed, so call it
    // after Wait().
    std::string ReadAllErrors() {
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(err_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    void Signal(int sig) { ::kill(pid_, sig); }

    // The exit status, or -1 when it did not end normally.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once reaped, the process id may be reused by the system, so the destructor must no
        // longer signal it.
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool exited_ = false;
};

TEST(ServerProgram, ServesSeedsRefusesASecondAndStopsOnSigterm) {
    testing_support::TempDir dir("joinery-server-program");
    const std::string data = dir / "data";
    // Both runs share one data folder: the first fills it, and the second must find the records
    // already there.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "an empty folder" : "an already seeded database");
        const auto start = std::chrono::steady_clock::now();
        Program server({JOINERY_SERVER_BINARY, "--port", "0", "--seed", "--data", data});
        auto line = server.ReadLine(10);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(line) << server.ReadAllErrors();
        std::smatch match;
        // regex_match needs the whole line to fit. `match` refers into `*line`, so the line must
        // outlive it.
        ASSERT_TRUE(std::regex_match(*line, match, std::regex(R"(listening on http://127\.0\.0\.1:(\d+)/)"))) << *line;
        EXPECT_LT(seconds, 1.0) << "started in " << seconds << " s";
        int port = 0;
        const std::string digits = match[1];
        std::from_chars(digits.data(), digits.data() + digits.size(), port);

        // It answers, from the seeded world.
        httplib::Client client("127.0.0.1", port);
        auto info = client.Get(std::string(protocol::paths::kServerInfo));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->body, R"({"default":"http://127.0.0.1:)" + digits + R"("})");
        protocol::PublisherSignInRequest request{"seed-minor", "minor", "desktop", "joinery", "dev"};
        auto signIn = client.Post("/publisher/signin", engine::WriteJson(engine::ToJson(request)), "application/json");
        ASSERT_TRUE(signIn);
        EXPECT_NE(signIn->body.find(R"("status":"1")"), std::string::npos);

        // The first server still runs here and holds the folder. The second must exit by itself
        // with status 1, as nothing signals it.
        if (run == 1) {
            Program second({JOINERY_SERVER_BINARY, "--port", "0", "--data", data});
            EXPECT_EQ(second.Wait(), 1);
            EXPECT_NE(second.ReadAllErrors().find("another joinery-server is already running"), std::string::npos);
        }
        server.Signal(SIGTERM);
        // Waiting comes before reading the errors, so the log is complete. Nothing drains the pipe
        // meanwhile, so the server's messages must fit in its buffer.
        EXPECT_EQ(server.Wait(), 0);
        const std::string errors = server.ReadAllErrors();
        EXPECT_NE(errors.find(run == 0 ? "seeded world: 65 new records" : "seeded world: 0 new records"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("stopping (SIGTERM)"), std::string::npos);
    }
}

TEST(ServerProgram, WrongArgumentsShowTheUsage) {
    // A port that isn't a number, an unknown option and an option without its value must each end
    // with status 2.
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "http"}, {"--nothing"}, {"--data"}}) {
        args.insert(args.begin(), JOINERY_SERVER_BINARY);
        SCOPED_TRACE(args[1]);
        Program program(args);
        EXPECT_EQ(program.Wait(), 2);
        EXPECT_NE(program.ReadAllErrors().find("usage: joinery-server"), std::string::npos);
    }
}

}  // namespace
}  // namespace server_test
