// The real program binary as its user starts it, with a national card in the simulated reader:
// its window appears, a second start hands over to it and ends with status 0, and
// the title bar's quit button ends the program with status 0.
#include "XvfbServer.h"
#include "control/bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Runs xdotool and answers its output (empty when it failed).
QString Xdotool(const QStringList& arguments, int timeoutMs = 60000) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(timeoutMs) || xdotool.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry WindowGeometry(const QString& window) {
    Geometry g;
    const QString shell = Xdotool({"getwindowgeometry", "--shell", window});
    for (const QString& line : shell.split('\n')) {
        const QStringList pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            g.x = value;
        else if (pair[0] == "Y")
            g.y = value;
        else if (pair[0] == "WIDTH")
            g.width = value;
        else if (pair[0] == "HEIGHT")
            g.height = value;
    }
    return g;
}

// Clicks the window's quit button: the last of the title bar's 15-pixel buttons, 15 pixels from
// the right edge, in the 25-pixel bar under the 1-pixel border.
void ClickQuit(const QString& window) {
    const Geometry shown = WindowGeometry(window);
    const int quitX = shown.x + shown.width - 1 - 15 - 7;
    const int quitY = shown.y + 1 + 12;
    Xdotool({"mousemove", "--sync", QString::number(quitX), QString::number(quitY), "click", "1"});
}

// The program's visible window ("" when none shows), once one shows (when `wait`).
QString ShownWindow(bool wait) {
    QStringList arguments{"search", "--onlyvisible", "--name", "^Torlanda eID$"};
    if (wait)
        arguments.insert(1, "--sync");
    return Xdotool(arguments).section('\n', 0, 0);
}

QProcessEnvironment ProgramEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Mesa unloads its driver when the window's OpenGL context ends, and the leak check at exit
    // then counts the driver's allocations, which nothing can name any more. The interface tests
    // check leaks in-process with the driver kept loaded; here only the exit status counts.
    const QString asan = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "detect_leaks=0");
    return environment;
}

}  // namespace

TEST(ProgramEndToEnd, StartsRestoresOnASecondStartAndQuitsWithStatusZero) {
    int argc = 1;
    char name[] = "fasko-gui-program-tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    guitest::XvfbServer xvfb(1280, 800);

    const cardsim::Bench bench = cardsim::Bench::fromEnvironment();
    bench.reset();
    bench.control(bench.reader("0")).insert(std::string(JURN_CARDSIM_IMAGES_DIR) + "/cards/chip1-vob/image.json");

    QProcess first;
    first.setProcessEnvironment(ProgramEnvironment());
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QStringLiteral(FASKO_GUI_PROGRAM), QStringList());
    ASSERT_TRUE(first.waitForStarted());

    const QString window =
        Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Torlanda eID$"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no window named Torlanda eID";
    Geometry shown = WindowGeometry(window);
    EXPECT_EQ(shown.width, 1024);
    EXPECT_EQ(shown.height, 576);

    // A second start hands over to the running program and ends with status 0; the running
    // window stays. (What the restore does to the window is tested in the program's own process:
    // this X server has no window manager to minimise or raise windows, and the program is not
    // told of a move made behind its back.)
    QProcess second;
    second.setProcessEnvironment(ProgramEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(FASKO_GUI_PROGRAM), QStringList());
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Xdotool({"search", "--onlyvisible", "--name", "^Torlanda eID$"}), window) << "one window, the first";
    const Geometry restored = WindowGeometry(window);

    EXPECT_GT(restored.width, 0);
    ClickQuit(window);
    ASSERT_TRUE(first.waitForFinished(60000)) << "the program did not end after its quit button";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    bench.reset();
}

// Quit while the card still works (the simulated reader holds the card's answer): the window goes
// at once, the program ends only once the card work has, and a start meanwhile opens a program of
// its own rather than handing over to the ending one.
TEST(ProgramEndToEnd, QuitWhileTheCardWorksHidesTheWindowAndAStartMeanwhileOpensAProgram) {
    int argc = 1;
    char name[] = "fasko-gui-program-tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    guitest::XvfbServer xvfb(1280, 800);

    const cardsim::Bench bench = cardsim::Bench::fromEnvironment();
    bench.reset();
    cardsim::ControlClient reader = bench.control(bench.reader("0"));
    reader.insert(std::string(JURN_CARDSIM_IMAGES_DIR) + "/cards/chip1-vob/image.json");
    reader.fault("*", "hold");

    // Started on the advanced signature page, which reads the card at once.
    QProcess ending;
    ending.setProcessEnvironment(ProgramEnvironment());
    ending.setProcessChannelMode(QProcess::ForwardedChannels);
    ending.start(QStringLiteral(FASKO_GUI_PROGRAM), QStringList{"advanced", "no-such-file.pdf"});
    ASSERT_TRUE(ending.waitForStarted());
    const QString endingWindow = ShownWindow(true);
    ASSERT_FALSE(endingWindow.isEmpty()) << "no window named Torlanda eID";
    ASSERT_TRUE(reader.waitHeld(std::chrono::minutes(2))) << "the program asked the card nothing";

    ClickQuit(endingWindow);
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    while (!ShownWindow(false).isEmpty() && sinceQuit.elapsed() < 60000)
        QThread::msleep(50);
    EXPECT_TRUE(ShownWindow(false).isEmpty()) << "the window stayed after the quit button";
    EXPECT_EQ(ending.state(), QProcess::Running) << "it ended before its card work did";

    QProcess next;
    next.setProcessEnvironment(ProgramEnvironment());
    next.setProcessChannelMode(QProcess::ForwardedChannels);
    next.start(QStringLiteral(FASKO_GUI_PROGRAM), QStringList());
    ASSERT_TRUE(next.waitForStarted());
    const QString nextWindow = ShownWindow(true);
    EXPECT_FALSE(nextWindow.isEmpty()) << "the start meanwhile opened no window";
    EXPECT_EQ(next.state(), QProcess::Running) << "the start meanwhile handed over to the ending program";

    reader.release();
    ASSERT_TRUE(ending.waitForFinished(120000)) << "the program did not end once its card work had";
    EXPECT_EQ(ending.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ending.exitCode(), 0);

    if (!nextWindow.isEmpty())
        ClickQuit(nextWindow);
    ASSERT_TRUE(next.waitForFinished(60000));
    EXPECT_EQ(next.exitCode(), 0);
    bench.reset();
}
