// The module loaded by outside callers: Debian's pkcs11-tool lists slots and objects, logs in on the
// PIN pad and signs with each key and mechanism; OpenSSL's PKCS#11 engine signs a file by pkcs11:
// URI; NSS (the browsers' library) loads it as a security device and finds the card's certificates
// with their keys. Every signature is verified with OpenSSL against the card's certificate. The PINs are
// entered on the simulated reader's keypad, so the callers never see one.
#include "P11Fixture.h"

#include "common/tests/LogStart.h"
#include "common/tests/ScopedEnv.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace p11_test;

namespace {

const char* const CARD = "chip1-vob";
const char* const READER = "PinPad B";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Runs a program with the test's environment and a few changes ("NAME=value", each replacing the
// test's own value), from `folder` when one is given; its exit status, and its standard output and
// error together in *output.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, std::string* output,
               const std::string& outputFile, const std::string& folder = "") {
    // A sanitized module runs in an uninstrumented program: the runtime comes first, and the
    // program's own leaks are not ours to report.
    std::string asan = "detect_leaks=0";
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        asan = std::string(options) + ":detect_leaks=0";
    JurnTest::EnvChanges changes = {{"ASAN_OPTIONS", asan}};
#ifdef JURN_SANITIZER_PRELOAD
    changes.emplace_back("LD_PRELOAD", JURN_SANITIZER_PRELOAD);
#endif
    for (const std::string& entry : extraEnv) {
        const size_t equals = entry.find('=');
        changes.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
    }
    std::vector<std::string> env;
    for (const std::string& entry : JurnTest::EnvironmentWith(changes)) {
        // No window may open: the PINs come from the keypad.
        if (entry.compare(0, 8, "DISPLAY=") != 0 && entry.compare(0, 16, "WAYLAND_DISPLAY=") != 0 &&
            entry.compare(0, 16, "QT_QPA_PLATFORM=") != 0)
            env.push_back(entry);
    }

    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    *output = ReadFile(outputFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OutsideCallerTest : public P11Test {
protected:
    void SetUp() override {
        P11Test::SetUp();
        m_slot = std::to_string(Insert(CARD, READER));
        // The callers start the module themselves; this process only inserts the card.
        f->C_Finalize(nullptr);
        m_dir = m_home->Root();
        m_log = m_dir + "/caller.out";
    }
    int Tool(std::vector<std::string> args, std::string* output) {
        args.insert(args.begin(), {"pkcs11-tool", "--module", JURN_PKCS11_MODULE});
        return RunProgram(args, {}, output, m_log);
    }
    void Keypad(const std::string& entries) { Bench().Control(READER).request("keypad " + entries); }
    tBytes Certificate(const std::string& id) {
        std::string output, file = m_dir + "/cert.der";
        EXPECT_EQ(0, Tool({"--slot", m_slot, "--read-object", "--type", "cert", "--id", id, "-o", file}, &output))
            << output;
        std::string der = ReadFile(file);
        return tBytes(der.begin(), der.end());
    }

    std::string m_dir, m_log, m_slot;
};

TEST_F(OutsideCallerTest, ListsSlotsAndObjects) {
    std::string output;
    ASSERT_EQ(0, Tool({"--list-slots"}, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("Jurn Sim PinPad B")) << output;
    EXPECT_NE(std::string::npos, output.find("token label        : Torlanda eID")) << output;
    EXPECT_NE(std::string::npos, output.find("(empty)")) << output;
    ASSERT_EQ(0, Tool({"--slot", m_slot, "--list-objects"}, &output)) << output;
    for (const char* label :
         {"CITIZEN AUTHENTICATION KEY", "CITIZEN SIGNATURE KEY", "CITIZEN AUTHENTICATION CERTIFICATE",
          "CITIZEN SIGNATURE CERTIFICATE", "ROOT CA CERTIFICATE"})
        EXPECT_NE(std::string::npos, output.find(label)) << label << "\n" << output;
    ASSERT_EQ(0, Tool({"--slot", m_slot, "--list-mechanisms"}, &output)) << output;
    EXPECT_NE(std::string::npos, output.find("SHA256-RSA-PKCS")) << output;
}

// A login without a PIN from the caller (the token has a protected authentication path) takes it
// from the keypad; each signature asks the key's own PIN there again.
TEST_F(OutsideCallerTest, SignsWithEachKeyAndMechanism) {
    const std::string message = "Torlanda: signed by pkcs11-tool";
    WriteFile(m_dir + "/message.txt", message);
    const tBytes digestInfo = [&] {
        tBytes prefix = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                         0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};
        tBytes hash = Digest("SHA256", Bytes(message));
        prefix.insert(prefix.end(), hash.begin(), hash.end());
        return prefix;
    }();
    WriteFile(m_dir + "/digestinfo.bin", std::string(digestInfo.begin(), digestInfo.end()));
    const struct {
        const char* mechanism;
        const char* digest;
        const char* input;
    } mechanisms[] = {{"SHA1-RSA-PKCS", "SHA1", "message.txt"},
                      {"SHA256-RSA-PKCS", "SHA256", "message.txt"},
                      {"SHA384-RSA-PKCS", "SHA384", "message.txt"},
                      {"SHA512-RSA-PKCS", "SHA512", "message.txt"},
                      {"RSA-PKCS", "SHA256", "digestinfo.bin"}};
    const struct {
        const char* id;
        const char* pin;
    } keys[] = {{"4500000000000000", quarn_test::AUTH_PIN}, {"4600000000000000", quarn_test::SIGN_PIN}};
    for (const auto& key : keys) {
        tBytes cert = Certificate(key.id);
        ASSERT_FALSE(cert.empty());
        for (const auto& m : mechanisms) {
            SCOPED_TRACE(std::string(key.id) + " " + m.mechanism);
            Keypad(std::string(quarn_test::AUTH_PIN) + " " + key.pin);
            std::string output, signature = m_dir + "/signature.bin";
            unlink(signature.c_str());
            ASSERT_EQ(0, Tool({"--slot", m_slot, "--login", "--sign", "--id", key.id, "-m", m.mechanism, "-i",
                               m_dir + "/" + m.input, "-o", signature},
                              &output))
                << output;
            std::string bytes = ReadFile(signature);
            EXPECT_TRUE(Verifies(cert, m.digest, Bytes(message), tBytes(bytes.begin(), bytes.end()))) << output;
        }
    }
}

TEST_F(OutsideCallerTest, OpenSslEngineSignsByUri) {
    const std::string message = "Torlanda: signed through the engine";
    WriteFile(m_dir + "/message.txt", message);
    WriteFile(m_dir + "/openssl.cnf", std::string("openssl_conf = openssl_init\n[openssl_init]\nengines = engines\n"
                                                  "[engines]\npkcs11 = pkcs11_section\n[pkcs11_section]\n"
                                                  "engine_id = pkcs11\nMODULE_PATH = ") +
                                          JURN_PKCS11_MODULE + "\ninit = 0\n");
    tBytes cert = Certificate("4600000000000000");
    Keypad(quarn_test::SIGN_PIN);
    std::string output, signature = m_dir + "/signature.bin";
    ASSERT_EQ(0, RunProgram({"openssl", "dgst", "-sha256", "-engine", "pkcs11", "-keyform", "engine", "-sign",
                             "pkcs11:model=Torlanda%20eID;id=%46%00%00%00%00%00%00%00;type=private", "-out", signature,
                             m_dir + "/message.txt"},
                            {"OPENSSL_CONF=" + m_dir + "/openssl.cnf"}, &output, m_log))
        << output;
    std::string bytes = ReadFile(signature);
    EXPECT_TRUE(Verifies(cert, "SHA256", Bytes(message), tBytes(bytes.begin(), bytes.end()))) << output;
}

TEST_F(OutsideCallerTest, NssSecurityDeviceShowsTheCertificates) {
    std::string db = "sql:" + m_dir + "/nssdb", output;
    ASSERT_EQ(0, mkdir((m_dir + "/nssdb").c_str(), 0700));
    ASSERT_EQ(0, RunProgram({"certutil", "-N", "-d", db, "--empty-password"}, {}, &output, m_log)) << output;
    ASSERT_EQ(0, RunProgram({"modutil", "-dbdir", db, "-add", "Torlanda eID", "-libfile", JURN_PKCS11_MODULE, "-force"},
                            {}, &output, m_log))
        << output;
    ASSERT_EQ(0, RunProgram({"certutil", "-L", "-h", "all", "-d", db}, {}, &output, m_log)) << output;
    // "u": a certificate whose private key the device holds.
    for (const char* certificate : {"CITIZEN AUTHENTICATION CERTIFICATE", "CITIZEN SIGNATURE CERTIFICATE"}) {
        size_t line = output.find(std::string("Torlanda eID:") + certificate);
        ASSERT_NE(std::string::npos, line) << certificate << "\n" << output;
        EXPECT_NE(std::string::npos, output.substr(line, output.find('\n', line) - line).find("u,u,u")) << output;
    }
    EXPECT_NE(std::string::npos, output.find("Torlanda eID:ROOT CA CERTIFICATE")) << output;
}

// The caller decides which folder the module runs in: started from an empty one, in a home whose
// data folder is not made yet, the module's lines reach the log folder, its own log the data folder,
// and no log or lock file lands in the caller's folder, whatever the log folder setting.
TEST_F(OutsideCallerTest, LogsIntoTheLogFolderOnly) {
    for (const JurnTest::LogStartCase& c : JurnTest::LOG_START_CASES) {
        SCOPED_TRACE(c.name);
        const JurnTest::LogStart start(c.setting);
        std::vector<std::string> env;
        for (const auto& [name, value] : start.Environment())
            env.push_back(name + "=" + value);
        std::string output;
        ASSERT_EQ(0, RunProgram({"pkcs11-tool", "--module", JURN_PKCS11_MODULE, "--list-slots"}, env, &output, m_log,
                                start.StartFolder()))
            << output;
        EXPECT_EQ(start.StartFolderEntries(), std::vector<std::string>{});
        EXPECT_NE(start.LogText().find(" - cardlayer - "), std::string::npos) << start.LogText().substr(0, 4000);
    }
}

}  // namespace
