#pragma once
// Private settings stores for one test, with every proxy variable of the environment cleared, so
// that neither the machine's settings nor its proxy environment leak into a test.
#include "common/tests/SettingsSandbox.h"

namespace JurnTest {

class ProxySandbox : public SettingsSandbox {
public:
    ProxySandbox() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY",
                                 "all_proxy", "ALL_PROXY"})
            env.Unset(name);
    }
};

}  // namespace JurnTest
