// The real program binary as its user starts it, with a national card in the simulated reader:
// its window appears, a second start brings the running window back and ends with status 0, and
// the title bar's quit button ends the program with status 0.
#include "XvfbServer.h"
#include "control/bench.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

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

QProcessEnvironment ProgramEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    environment.insert("QT_QPA_PLATFORM", "xcb");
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

    // Pushed off the screen, the window comes back when the program is started again.
    Xdotool({"windowmove", window, "5000", "5000"});
    QProcess second;
    second.setProcessEnvironment(ProgramEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(FASKO_GUI_PROGRAM), QStringList());
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    Geometry restored;
    for (int attempt = 0; attempt < 600; ++attempt) {  // until the first program has moved it back
        restored = WindowGeometry(window);
        if (restored.x + restored.width <= 1280 && restored.y + restored.height <= 800)
            break;
        first.waitForFinished(100);  // lets the first program answer; returns at once if it ended
    }
    EXPECT_LE(restored.x + restored.width, 1280);
    EXPECT_LE(restored.y + restored.height, 800);

    // The quit button: the last of the title bar's 15-pixel buttons, 15 pixels from the right edge,
    // in the 25-pixel bar under the 1-pixel border.
    const int quitX = restored.x + restored.width - 1 - 15 - 7;
    const int quitY = restored.y + 1 + 12;
    Xdotool({"mousemove", "--sync", QString::number(quitX), QString::number(quitY), "click", "1"});
    ASSERT_TRUE(first.waitForFinished(60000)) << "the program did not end after its quit button";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    bench.reset();
}
