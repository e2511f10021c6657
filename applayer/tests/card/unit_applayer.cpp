// The application layer without a card service: its start, the empty reader list, what the
// reader operations answer, and the reminder logged when the library goes without a release.
#include "applayer/card/AppLayer.h"
#include "cardlayer/tests/TestSupport.h"
#include "common/Logger.h"
#include "common/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Velna;

namespace {

using cardlayer_test::ExpectError;

// Checks the layer's singleton when there are no readers: the empty list, the errors of reader
// lookups, and how the context id counts list generations. Every fixture case ends by releasing
// the layer, so the next one starts again at generation 1. The exit check needs a process that
// really ends, so it forks a child and reads back its output and log.
class NoCardService : public ::testing::Test {
protected:
    void TearDown() override { CAppLayer::release(); }
};

TEST_F(NoCardService, StartsWithAnEmptyReaderList) {
    CAppLayer& layer = CAppLayer::instance();
    EXPECT_EQ(&CAppLayer::instance(), &layer);
    EXPECT_EQ(layer.readerCount(true), 0UL);
    ASSERT_NE(layer.readerList(), nullptr);
    // An empty list is still an array with its null terminator, so callers can loop over it
    // without a check.
    EXPECT_EQ(layer.readerList()[0], nullptr);
    EXPECT_EQ(layer.getContextId(), 1UL);
    EXPECT_FALSE(layer.isReadersChanged());
    EXPECT_EQ(layer.getContextId(true), 1UL);
    EXPECT_NE(layer.getCryptoFwk(), nullptr);
    EXPECT_NE(layer.getCertStatusCache(), nullptr);

    // Asking for the default reader or searching by card reports that there is no reader; a given
    // name or index is reported as out of range.
    ExpectError(VELNA_ERR_NO_READER, [&] { layer.getReader(); });
    ExpectError(VELNA_ERR_NO_READER, [&] { layer.getReaderByCardSN("1234"); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { layer.getReader("Some Reader 00 00"); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { layer.getReader(0UL); });
}

TEST_F(NoCardService, ReleaseThenInstanceStartsAfresh) {
    CAppLayer::init(false);
    CAppLayer& first = CAppLayer::instance();
    // Dropping only the readers keeps the layer and its counter, so the id moves from 1 to 2. The
    // full release below starts the count at 1 again.
    first.releaseReaders();
    EXPECT_EQ(first.getContextId(), 2UL) << "a released list is read again, as a new generation";
    CAppLayer::release();
    EXPECT_EQ(CAppLayer::instance().getContextId(), 1UL);
}

struct tExit {
    std::string output;  // standard output and error
    std::string log;
};

// What a child process that used the layer writes when it exits, on its output and in its log.
tExit ExitOfAChildThat(bool releases) {
    // Made before the fork so that both processes know the path. The child leaves through
    // std::exit, which does not destroy locals, so the folder stays for the parent to read.
    const JurnTest::TempFolder logs;
    int fds[2];
    if (pipe(fds) != 0)
        return {"<no pipe>", ""};
    // Text still buffered at the fork would be copied into the child and end up in its captured
    // output.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        CLogger::instance().init(logs.Path().c_str(), "unload", 0, 1, LOG_LEVEL_ERROR, false);
        CAppLayer::instance();
        if (releases)
            CAppLayer::release();
        // Runs the static destructors and exit handlers, which _exit would skip.
        std::exit(0);
    }
    // While the parent holds its own write end open, the read loop below would never see the end
    // of the pipe.
    close(fds[1]);
    std::string out;
    char buffer[256];
    // Emptied before waiting, since a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"<child failed>", ""};
    return {out, JurnTest::ReadFileText(logs / "unload_0.log")};
}

TEST(UnloadCheck, RemindsOnlyWhenTheLayerWasNotReleased) {
    const char reminder[] = "The application layer ends without having been released";
    const tExit forgot = ExitOfAChildThat(false);
    EXPECT_NE(forgot.log.find(reminder), std::string::npos) << forgot.log;
    EXPECT_EQ(forgot.output, "");
    const tExit released = ExitOfAChildThat(true);
    // A child that failed would have no reminder either; its output would then be "<child
    // failed>", which the next check catches.
    EXPECT_EQ(released.log.find(reminder), std::string::npos) << released.log;
    EXPECT_EQ(released.output, "");
}

}  // namespace
