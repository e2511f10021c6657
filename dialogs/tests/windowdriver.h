// Finding the dialogs' windows and waiting for answers while the GUI thread keeps running.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

#include "dialogs/win32dialog.h"

template <class Window = Win32Dialog>
Window* FindShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window != nullptr && window->isVisible())
            return window;
    return nullptr;
}

// Runs the GUI thread's events until a window of this kind is shown (or 10 seconds have passed).
template <class Window = Win32Dialog>
Window* WaitForWindow() {
    return QTest::qWaitFor([] { return FindShownWindow<Window>() != nullptr; }, 10000) ? FindShownWindow<Window>()
                                                                                       : nullptr;
}

// Runs the GUI thread's events until the answer is there.
template <class T>
T Await(std::future<T>& answer) {
    // A dialog that never answers fails the test instead of hanging it.
    if (!QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000))
        ADD_FAILURE() << "no answer within 10 seconds";
    return answer.get();
}

template <class Widget>
Widget* Child(QWidget* window, const char* name) {
    return window->findChild<Widget*>(QString::fromLatin1(name));
}

inline QString Text(const wchar_t* text) { return QString::fromWCharArray(text); }
