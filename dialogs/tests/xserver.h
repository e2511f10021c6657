// A private X server (Xvfb) for tests that need a real display, and the tools that act on it as a
// user would.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class XServer {
public:
    XServer();  // starts it; ok() says whether that worked
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return m_pid > 0 && !m_display.empty(); }
    const std::string& display() const { return m_display; }  // such as ":5"

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Runs a program (looked up in PATH) and waits for it; its exit status, or -1. Standard output is
// returned in `output` when given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// The id of a visible window of the PIN dialog helper other than `except`, waiting for it up to
// 20 seconds; empty when none appeared.
std::string WaitForHelperWindow(const std::string& except = std::string());

// The window's position on the screen, as "x,y"; empty when it cannot be read.
std::string WindowPosition(const std::string& window);

// Gives the window the keyboard focus, then types the keys (xdotool key names).
bool TypeInto(const std::string& window, const std::vector<std::string>& keys);
