/*
 * Hands the whole run to the shared harness and returns its result.
 */
#include "GuiHarness.h"

int main(int argc, char** argv) { return guitest::GuiTestMain(argc, argv); }
