/*
 * Captures the Qt messages of the whole process in one shared list, and drives the card tests'
 * waits by polling the visible windows and clicking the wrong-PIN dialogs until the awaited signal
 * has arrived.
 */
#include "GapiOpsBench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMutex>
#include <QWidget>

#include <set>
#include <QMutexLocker>

namespace gapitest {
namespace {

QMutex g_linesMutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void Record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker lock(&g_linesMutex);
        g_lines.append(message);
    }
    // Called with the mutex released, so a previous handler that logs again cannot deadlock on it.
    if (g_previous != nullptr)
        g_previous(type, context, message);
}

}  // namespace

DebugLines::DebugLines() {
    QMutexLocker lock(&g_linesMutex);
    g_lines.clear();
    // One instance at a time: a nested one would store Record as its own predecessor, which would
    // then call itself endlessly.
    g_previous = qInstallMessageHandler(Record);
}

DebugLines::~DebugLines() { qInstallMessageHandler(g_previous); }

QStringList DebugLines::lines() const {
    QMutexLocker lock(&g_linesMutex);
    return g_lines;
}

bool DebugLines::mention(const QString& text) const {
    for (const QString& line : lines())
        if (line.contains(text))
            return true;
    return false;
}

bool GapiOpsTest::WaitAnswering(QueuedSpy& spy, const char* button) {
    // A clicked dialog may still be visible at the next poll; remembering it keeps it from being
    // clicked and counted twice.
    std::set<QWidget*> answered;
    return WaitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->objectName() != "dlgWndBadPIN" || answered.count(window) != 0)
                continue;
            auto* answer = window->findChild<QAbstractButton*>(button);
            if (answer == nullptr)
                answer = window->findChild<QAbstractButton*>("okButton");
            if (answer != nullptr && answer->isVisible()) {
                badPinDialogs++;
                answered.insert(window);
                answer->click();
            }
        }
        // A signal recorded before the call also ends the wait.
        return spy.count() >= 1;
    });
}

void GapiOpsTest::InsertInPinpad(const std::string& card) {
    // A failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(InsertAndSettle(card, PINPAD));
    Gapi().setReaderByUser(static_cast<ulong>(ReaderIndex(PINPAD)));
}

}  // namespace gapitest
