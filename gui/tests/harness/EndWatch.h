#pragma once
// A test program that hangs while it ends (its environment's teardown, the destructors at exit, the
// leak check) would only be killed by CTest's time-out, with nothing said about where it hung.
// Once the last case has ended, the watch gives the program a generous time to end; past it, it
// prints every thread's stack (through gdb where installed, else each thread's name and kernel
// state) and aborts, so the test fails with the place of the hang in its output.
#include <gtest/gtest.h>

namespace guitest {

class EndWatch : public ::testing::EmptyTestEventListener {
public:
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest&) override;
};

}  // namespace guitest
