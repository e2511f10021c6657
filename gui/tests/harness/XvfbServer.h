#pragma once
// An X server of the test program's own (Xvfb, which picks a free display and names it through
// -displayfd, so that test programs running in parallel never race for a display number).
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
