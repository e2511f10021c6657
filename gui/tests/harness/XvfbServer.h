#pragma once
// An X server of the test program's own. Its display number is the program's process ID: test
// programs run in network namespaces of their own, where a free display that Xvfb picks itself is
// :0 for each of them, and the files a server names after its display (its compiled keymap, its
// socket) would be shared by servers starting side by side.
#include <string>
#include <sys/types.h>

namespace guitest {

class XvfbServer {
public:
    // Starts Xvfb with one screen of the given size; DISPLAY is set to it. Throws on failure.
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace guitest
