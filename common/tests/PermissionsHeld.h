#pragma once
// While it lives, the thread that made it keeps to files' permissions as a user who is not root
// does: root reads and writes any folder, so a test run as root that needs a folder it may not
// write in drops the two capabilities that let it (capabilities belong to each thread: the others
// keep theirs). Held() is false where they could not be dropped.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace JurnTest {

class PermissionsHeld {
public:
    PermissionsHeld() {
        m_held = Capabilities(SYS_capget, m_before);
        __user_cap_data_struct less[2] = {m_before[0], m_before[1]};
        less[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        m_held = m_held && Capabilities(SYS_capset, less);
    }
    ~PermissionsHeld() {
        if (m_held)
            Capabilities(SYS_capset, m_before);
    }
    PermissionsHeld(const PermissionsHeld&) = delete;
    PermissionsHeld& operator=(const PermissionsHeld&) = delete;
    bool Held() const { return m_held; }

private:
    static bool Capabilities(long call, __user_cap_data_struct* data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(call, &header, data) == 0;
    }
    __user_cap_data_struct m_before[2] = {};
    bool m_held = false;
};

}  // namespace JurnTest
