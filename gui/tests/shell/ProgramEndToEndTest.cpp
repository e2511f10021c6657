// The real program binary as its user starts it, with a national card in the simulated reader:
// its window appears, a second start hands over to it and ends with status 0, and
// the title bar's quit button ends the program with status 0, at once from a person's view while
// the card still works. Started from an empty folder, it logs into the log folder only, from its
// first line on.
#include "NssCheck.h"
#include "XvfbServer.h"
#include "common/tests/LogStart.h"
#include "control/bench.h"
#include "eidlib.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Runs xdotool and answers its output (empty when it failed).
QString Xdotool(const QStringList& arguments, int timeoutMs = 60000) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(timeoutMs) || xdotool.exitCode() != 0) {
        qWarning().noquote() << "xdotool" << arguments.join(' ') << "failed:" << xdotool.readAllStandardError();
        return {};
    }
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

// The program's window, once it shows; empty when none came within a minute. A search that fails
// (xdotool can end on the X error of a window that went while it read that window's name, and the
// starting program makes and drops windows of its own) is made again.
QString ProgramWindow() {
    constexpr qint64 kWaitMs = 60000;
    QElapsedTimer waited;
    waited.start();
    QString found;
    while (found.isEmpty() && waited.elapsed() < kWaitMs)
        found = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Torlanda eID$"},
                        static_cast<int>(kWaitMs - waited.elapsed()))
                    .section('\n', 0, 0);
    return found;
}

// Whether a window of the program shows now.
bool ProgramWindowShown() { return !Xdotool({"search", "--onlyvisible", "--name", "^Torlanda eID$"}).isEmpty(); }

void StartProgram(QProcess& program, const QStringList& arguments = {}) {
    program.setProcessEnvironment(ProgramEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(FASKO_GUI_PROGRAM), arguments);
}

// The quit button: the last of the title bar's 15-pixel buttons, 15 pixels from the right edge, in
// the 25-pixel bar under the 1-pixel border.
// A window found a moment before can be one that the starting program drops (the geometry read then
// fails on its X error): the program's window is then looked for again.
void ClickQuit(const QString& window) {
    Geometry shown = WindowGeometry(window);
    QElapsedTimer waited;
    waited.start();
    while (shown.width == 0 && waited.elapsed() < 60000) {
        const QString found = ProgramWindow();
        if (!found.isEmpty())
            shown = WindowGeometry(found);
    }
    const int quitX = shown.x + shown.width - 1 - 15 - 7;
    const int quitY = shown.y + 1 + 12;
    Xdotool({"mousemove", "--sync", QString::number(quitX), QString::number(quitY), "click", "1"});
}

// The application object, an X server and a national card in the first reader, for one case.
class ProgramBench {
public:
    ProgramBench() {
        bench.reset();
        bench.control(bench.reader("0")).insert(std::string(JURN_CARDSIM_IMAGES_DIR) + "/cards/chip1-vob/image.json");
    }
    ~ProgramBench() { bench.reset(); }

    cardsim::ControlClient firstReader() const { return bench.control(bench.reader("0")); }

private:
    int argc = 1;
    char name[32] = "fasko-gui-program-tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    guitest::XvfbServer xvfb{1280, 800};
    const cardsim::Bench bench = cardsim::Bench::fromEnvironment();
};

}  // namespace

TEST(ProgramEndToEnd, StartsRestoresOnASecondStartAndQuitsWithStatusZero) {
    ProgramBench bench;
    QProcess first;
    StartProgram(first);
    ASSERT_TRUE(first.waitForStarted());

    const QString window = ProgramWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window named Torlanda eID";
    Geometry shown = WindowGeometry(window);
    EXPECT_EQ(shown.width, 1024);
    EXPECT_EQ(shown.height, 576);

    // A second start hands over to the running program and ends with status 0; the running
    // window stays. (What the restore does to the window is tested in the program's own process:
    // this X server has no window manager to minimise or raise windows, and the program is not
    // told of a move made behind its back.)
    QProcess second;
    StartProgram(second);
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Xdotool({"search", "--onlyvisible", "--name", "^Torlanda eID$"}), window) << "one window, the first";

    ClickQuit(window);
    ASSERT_TRUE(first.waitForFinished(60000)) << "the program did not end after its quit button";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

// Quit while the card still works (the simulated reader holds the card's answer): the window goes
// at once, the program ends only once the card work has, and a start meanwhile opens a program of
// its own rather than handing over to the ending one.
TEST(ProgramEndToEnd, QuitWhileTheCardWorksHidesTheWindowAndAStartMeanwhileOpensAProgram) {
    ProgramBench bench;
    cardsim::ControlClient reader = bench.firstReader();
    reader.fault("*", "hold");

    // Started on the advanced signature page, which reads the card at once.
    QProcess ending;
    StartProgram(ending, {"advanced", "no-such-file.pdf"});
    ASSERT_TRUE(ending.waitForStarted());
    const QString endingWindow = ProgramWindow();
    ASSERT_FALSE(endingWindow.isEmpty()) << "no window named Torlanda eID";
    ASSERT_TRUE(reader.waitHeld(std::chrono::minutes(2))) << "the program asked the card nothing";

    ClickQuit(endingWindow);
    QElapsedTimer sinceQuit;
    sinceQuit.start();
    while (ProgramWindowShown() && sinceQuit.elapsed() < 60000)
        QThread::msleep(50);
    EXPECT_FALSE(ProgramWindowShown()) << "the window stayed after the quit button";
    EXPECT_EQ(ending.state(), QProcess::Running) << "it ended before its card work did";

    QProcess next;
    StartProgram(next);
    ASSERT_TRUE(next.waitForStarted());
    const QString nextWindow = ProgramWindow();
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
}

// The certificates of chip1-vob's holder in the user's NSS database, as the program registers them.
int HolderCertificatesInTheUsersStore() {
    const char* const holder = "Ana Lu\xC3\xADsa Concei\xC3\xA7\xC3\xA3o Vaz Brand\xC3\xA3o";
    int count = 0;
    for (const auto& entry : guitest::CertutilList(std::string(std::getenv("HOME")) + "/.pki/nssdb"))
        count += entry.nickname.rfind(holder, 0) == 0 ? 1 : 0;
    return count;
}

// With the removal of the card's certificates on, the program that ends gives its guard up at once:
// a start meanwhile is a program of its own, which shows the card, with its certificates in the
// user's NSS database. The ending program leaves that database alone.
TEST(ProgramEndToEnd, AnEndingProgramLeavesTheCertificatesToTheNextStart) {
    ProgramBench bench;
    Velna::QUARN_Config(Velna::QUARN_PARAM_GUITOOL_REMOVECERTIF).setLong(1);
    QProcess program;
    StartProgram(program);
    ASSERT_TRUE(program.waitForStarted());
    const QString window = ProgramWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window named Torlanda eID";
    QElapsedTimer sinceStart;
    sinceStart.start();
    while (HolderCertificatesInTheUsersStore() != 2 && sinceStart.elapsed() < 120000)
        QThread::msleep(100);
    ASSERT_EQ(HolderCertificatesInTheUsersStore(), 2) << "the card's certificates were not registered";

    ClickQuit(window);
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end after its quit button";
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(HolderCertificatesInTheUsersStore(), 2) << "the ending program removed them";
}

// Started from an empty folder in a home whose data folder is not made yet, with each log folder
// setting: the lines, from the first one ("App started") on, reach the log folder, and no log or
// lock file lands in the folder the program started from.
class ProgramStartFolder : public ::testing::TestWithParam<JurnTest::LogStartCase> {};

TEST_P(ProgramStartFolder, LogsIntoTheLogFolderOnly) {
    ProgramBench bench;
    const JurnTest::LogStart start(GetParam().setting);
    QProcessEnvironment environment = ProgramEnvironment();
    for (const auto& [name, value] : start.Environment())
        environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(start.StartFolder()));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(FASKO_GUI_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted());
    const QString window = ProgramWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window named Torlanda eID";

    ClickQuit(window);
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end after its quit button";
    EXPECT_EQ(start.StartFolderEntries(), std::vector<std::string>{});
    const std::string log = start.LogText();
    EXPECT_NE(log.find(" - eidgui - CRITICAL: App started. "), std::string::npos) << log.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(LogFolderSettings, ProgramStartFolder, ::testing::ValuesIn(JurnTest::LOG_START_CASES),
                         [](const auto& info) { return std::string(info.param.name); });
