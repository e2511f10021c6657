// The application layer without a card service: its start, the empty reader list, what the
// reader operations answer, and the reminder printed when the library goes without a release.
#include "applayer/card/AppLayer.h"
#include "cardlayer/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Velna;

namespace {

using cardlayer_test::ExpectError;

class NoCardService : public ::testing::Test {
protected:
    void TearDown() override { CAppLayer::release(); }
};

TEST_F(NoCardService, StartsWithAnEmptyReaderList) {
    CAppLayer& layer = CAppLayer::instance();
    EXPECT_EQ(&CAppLayer::instance(), &layer);
    EXPECT_EQ(layer.readerCount(true), 0UL);
    ASSERT_NE(layer.readerList(), nullptr);
    EXPECT_EQ(layer.readerList()[0], nullptr);
    EXPECT_EQ(layer.getContextId(), 1UL);
    EXPECT_FALSE(layer.isReadersChanged());
    EXPECT_EQ(layer.getContextId(true), 1UL);
    EXPECT_NE(layer.getCryptoFwk(), nullptr);
    EXPECT_NE(layer.getCertStatusCache(), nullptr);

    ExpectError(VELNA_ERR_NO_READER, [&] { layer.getReader(); });
    ExpectError(VELNA_ERR_NO_READER, [&] { layer.getReaderByCardSN("1234"); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { layer.getReader("Some Reader 00 00"); });
    ExpectError(VELNA_ERR_PARAM_RANGE, [&] { layer.getReader(0UL); });
}

TEST_F(NoCardService, ReleaseThenInstanceStartsAfresh) {
    CAppLayer::init(false);
    CAppLayer& first = CAppLayer::instance();
    first.releaseReaders();
    EXPECT_EQ(first.getContextId(), 2UL) << "a released list is read again, as a new generation";
    CAppLayer::release();
    EXPECT_EQ(CAppLayer::instance().getContextId(), 1UL);
}

// What a child process that used the layer prints when it exits.
std::string OutputOfAChildThat(bool releases) {
    int fds[2];
    if (pipe(fds) != 0)
        return "<no pipe>";
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        CAppLayer::instance();
        if (releases)
            CAppLayer::release();
        std::exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<child failed>";
}

TEST(UnloadCheck, RemindsOnlyWhenTheLayerWasNotReleased) {
    EXPECT_EQ(OutputOfAChildThat(false), "ERRORere : Please do not forget to release the SDK\n");
    EXPECT_EQ(OutputOfAChildThat(true), "");
}

}  // namespace
