package zq.hoxan.eid;

import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;

/** Every test starts with empty readers and ends the SDK. */
abstract class BindingTestBase {
    @BeforeEach
    void startEmpty() throws Exception {
        Bench.reset();
        Bench.installCertificates();
    }

    @AfterEach
    void endTheSdk() {
        Bench.reset();
    }
}
