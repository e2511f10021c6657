// The common library's temporary-folder helper, for the application layer's tests.
#include "common/tests/TempFolder.cpp"
