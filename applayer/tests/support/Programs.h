#pragma once
// Outside programs for tests (openssl as a responder, a time-stamping authority or a validator).
#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace JurnTest {

// Runs the program (looked up in PATH) with the arguments and returns its exit status, or -1 when
// it could not be started or did not exit normally. Its standard output and error go into output
// when given, else nowhere. Safe to call from any thread of the test program.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// A program that runs beside the test (a server): its standard input is a pipe that the test
// writes to and may close, its standard output and error are collected. The destructor ends it
// (SIGTERM) and waits for it.
class BackgroundProgram {
public:
    // Throws std::runtime_error when the program cannot be started.
    explicit BackgroundProgram(const std::vector<std::string>& arguments);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Waits until the output holds the text and returns the output so far; throws when the
    // program's output ends without it.
    std::string WaitForOutput(const std::string& text);
    // Waits until a whole line of the output begins with the text and returns that line.
    std::string WaitForLine(const std::string& start);
    std::string Output();
    // Writes to the program's standard input; CloseInput() gives it the end of its input.
    void Write(const std::string& data);
    void CloseInput();

private:
    void Collect();

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_collected;
    bool m_ended = false;
    std::thread m_reader;
};

}  // namespace JurnTest
