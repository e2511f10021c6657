// The single-instance guard with real processes (guard_probe.cpp): a second start signals the
// first and ends with status 0, a first instance killed with SIGKILL is replaced by the next start,
// a block still held by another process after a normal end is taken over, and handshakes that are
// not the program's own are dropped without a signal.
#include "app/GuardServerPath.h"
#include "app/SingleApplicationPrivate.h"

#include "Programs.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <QLocalSocket>

#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using guitest::Env;
using JurnTest::BackgroundProgram;

namespace {

// One application name per test sandbox, so that tests running side by side never meet.
std::string ProbeName() {
    return "guard-probe-" + std::filesystem::path(Env("HOME")).parent_path().filename().string();
}

struct FirstInstance {
    std::unique_ptr<BackgroundProgram> program;
    int pid = 0;
    std::string blockName;
};

FirstInstance StartFirst() {
    FirstInstance first;
    first.program = std::make_unique<BackgroundProgram>(std::vector<std::string>{GUARD_PROBE, "app", ProbeName()});
    std::istringstream line(first.program->WaitForLine("first "));
    std::string word;
    line >> word >> first.pid >> first.blockName;
    return first;
}

// Holds the first instance stopped while a handshake is sent. Once a connection comes, the first
// instance waits only 100 ms for its message, then drops it without a signal; a loaded machine can
// hold the sender longer than that between its connection and its message. Stopped, the first
// instance looks at the connection only when the whole message is waiting.
class Stopped {
public:
    explicit Stopped(const FirstInstance& first) : m_pid(first.pid) {
        int status = 0;
        if (::kill(m_pid, SIGSTOP) != 0 || waitpid(m_pid, &status, WUNTRACED) != m_pid || !WIFSTOPPED(status))
            throw std::runtime_error("the first instance could not be stopped");
    }
    ~Stopped() { ::kill(m_pid, SIGCONT); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

private:
    pid_t m_pid;
};

// A later start: it must end with status 0, never become a first instance, and say which process
// runs.
void StartAgainAndExpectItEnds(const FirstInstance& first) {
    std::string output;
    {
        Stopped stopped(first);
        EXPECT_EQ(JurnTest::RunProgram({GUARD_PROBE, "app", ProbeName()}, &output), 0);
    }
    EXPECT_EQ(output.find("first"), std::string::npos) << output;
    const std::string said =
        ProbeName() + " already runs (process " + std::to_string(first.pid) + "); it was asked to show its window\n";
    EXPECT_NE(output.find(said), std::string::npos) << output;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

// Ends a first instance normally (its standard input closes) and waits until it has.
void EndNormally(FirstInstance& first) {
    first.program->CloseInput();
    first.program->WaitForOutput("bye");
    EXPECT_THROW(first.program->WaitForOutput("never printed"), std::runtime_error) << "it exited";
}

TEST(SingleInstanceGuard, ASecondStartSignalsTheFirstAndEnds) {
    FirstInstance first = StartFirst();
    EXPECT_EQ(first.blockName.size(), 44U);
    EXPECT_EQ(first.blockName.find('/'), std::string::npos);

    StartAgainAndExpectItEnds(first);
    first.program->WaitForLine("instanceStarted");
    StartAgainAndExpectItEnds(first);
    first.program->WaitForOutput("instanceStarted\ninstanceStarted\n");
    EXPECT_EQ(CountOf(first.program->Output(), "instanceStarted"), 2U) << "once per later start";

    // After a normal end the next start is the first instance again.
    EndNormally(first);
    FirstInstance next = StartFirst();
    EXPECT_EQ(next.blockName, first.blockName);
    StartAgainAndExpectItEnds(next);
    next.program->WaitForLine("instanceStarted");
    EndNormally(next);
}

TEST(SingleInstanceGuard, AFirstInstanceKilledIsReplacedByTheNextStart) {
    FirstInstance killed = StartFirst();
    ASSERT_EQ(::kill(killed.pid, SIGKILL), 0);
    EXPECT_THROW(killed.program->WaitForOutput("never printed"), std::runtime_error) << "it died";

    // Its block still says a first instance runs, but nobody answers: this start takes over.
    FirstInstance next = StartFirst();
    StartAgainAndExpectItEnds(next);
    next.program->WaitForLine("instanceStarted");
    EndNormally(next);
}

TEST(SingleInstanceGuard, ABlockStillHeldAfterANormalEndIsTakenOver) {
    FirstInstance first = StartFirst();
    BackgroundProgram holder({GUARD_PROBE, "hold", ProbeName()});
    holder.WaitForLine("holding");
    EndNormally(first);

    FirstInstance next = StartFirst();
    StartAgainAndExpectItEnds(next);
    next.program->WaitForLine("instanceStarted");
    EndNormally(next);
    holder.CloseInput();
    holder.WaitForOutput("released");  // nothing left behind in the system
}

// A program that is ending (its window hidden, its card work finishing) gives the guard up: the
// next start becomes a first instance of its own rather than handing over to the ending one, and
// the ending one's exit leaves the new one's guard alone.
TEST(SingleInstanceGuard, AnEndingFirstInstanceStepsDown) {
    FirstInstance ending = StartFirst();
    ending.program->Write("step-down\n");
    ending.program->WaitForLine("stepped down");

    FirstInstance next = StartFirst();
    EXPECT_NE(next.pid, ending.pid);
    StartAgainAndExpectItEnds(next);
    next.program->WaitForLine("instanceStarted");
    EndNormally(ending);
    EXPECT_EQ(CountOf(ending.program->Output(), "instanceStarted"), 0U) << ending.program->Output();

    StartAgainAndExpectItEnds(next);
    next.program->WaitForOutput("instanceStarted\ninstanceStarted\n");
    EndNormally(next);
}

// A runtime folder whose path leaves no room in a socket's path for the name: the guard works as
// with any other, and its socket lies in that folder, the user's only, until the first instance ends.
TEST(SingleInstanceGuard, ARuntimeFolderOfAnyLengthKeepsTheGuard) {
    // The probes take the folder from this process's environment, which gets its own back after.
    struct RuntimeFolder {
        std::string before = Env("XDG_RUNTIME_DIR");
        ~RuntimeFolder() {
            if (before.empty())
                ::unsetenv("XDG_RUNTIME_DIR");
            else
                ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
        }
    } restore;
    const std::filesystem::path runtime =
        std::filesystem::path(Env("HOME")) / ("runtime-folder-with-a-long-name-" + std::string(90, 'r'));
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ASSERT_GT(runtime.string().size() + 1 + 44, sizeof(sockaddr_un::sun_path));
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1), 0);

    FirstInstance first = StartFirst();
    const std::filesystem::path socketFile = runtime / first.blockName;
    struct stat info {};
    ASSERT_EQ(::lstat(socketFile.c_str(), &info), 0) << socketFile;
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0U) << std::oct << info.st_mode;
    EXPECT_EQ(info.st_uid, ::getuid());

    StartAgainAndExpectItEnds(first);
    first.program->WaitForLine("instanceStarted");
    EndNormally(first);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socketFile)));
}

// Connections that are not a start of this program: closed by the first instance, no signal.
TEST(SingleInstanceGuard, ForeignHandshakesAreDroppedWithoutSignal) {
    FirstInstance first = StartFirst();
    const QString name = QString::fromStdString(first.blockName);
    QByteArray flipped = SingleApplicationPrivate::handshake(name, 'N', 0);
    flipped[flipped.size() - 1] = static_cast<char>(flipped.at(flipped.size() - 1) ^ 0x01);
    QString otherName = name;
    otherName[0] = otherName.at(0) == 'A' ? QChar('B') : QChar('A');
    const struct {
        const char* what;
        QByteArray message;
    } foreign[] = {
        {"check one bit off", flipped},
        {"type X", SingleApplicationPrivate::handshake(name, 'X', 0)},
        {"another name", SingleApplicationPrivate::handshake(otherName, 'N', 0)},
        {"cut short", SingleApplicationPrivate::handshake(name, 'N', 0).left(20)},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.what);
        QLocalSocket socket;
        {
            Stopped stopped(first);
            socket.connectToServer(GuardServerPath(name).name());
            ASSERT_TRUE(socket.waitForConnected(5000));
            socket.write(c.message);
            ASSERT_TRUE(socket.waitForBytesWritten(5000));
        }
        // The first instance closes the connection once it has looked at the message.
        EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(-1));
    }
    StartAgainAndExpectItEnds(first);
    first.program->WaitForLine("instanceStarted");
    EXPECT_EQ(CountOf(first.program->Output(), "instanceStarted"), 1U) << first.program->Output();
    EndNormally(first);
}

TEST(SingleInstanceGuard, CheckBytesAreTheChecksumsBase256Digits) {
    // Messages whose CRC-16 is below 256, and whose high byte is 0x0A, found by trying.
    QByteArray small, highTen;
    for (int i = 0; i < 1 << 20 && (small.isEmpty() || highTen.isEmpty()); i++) {
        const QByteArray message = QByteArray::number(i);
        const quint16 sum = qChecksum(message.constData(), static_cast<uint>(message.size()));
        if (sum < 256 && small.isEmpty())
            small = message;
        if ((sum >> 8) == 0x0A && highTen.isEmpty())
            highTen = message;
    }
    ASSERT_FALSE(small.isEmpty());
    ASSERT_FALSE(highTen.isEmpty());
    EXPECT_EQ(SingleApplicationPrivate::checkBytes(small).size(), 1);
    const QByteArray check = SingleApplicationPrivate::checkBytes(highTen);
    ASSERT_EQ(check.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(check.at(0)), 0x61);
    const int low = qChecksum(highTen.constData(), static_cast<uint>(highTen.size())) & 0xFF;
    EXPECT_EQ(static_cast<unsigned char>(check.at(1)), low < 10 ? low + 0x30 : (low + 0x57) % 256);

    const QByteArray message = SingleApplicationPrivate::handshake(QString(44, 'a'), 'N', 0x01020304);
    EXPECT_EQ(message.mid(44, 5), QByteArray("N\x04\x03\x02\x01", 5));
    EXPECT_EQ(message.mid(49), SingleApplicationPrivate::checkBytes(message.left(49)));
}

}  // namespace
