#pragma once
// Outside programs for tests (openssl as a responder, a time-stamping authority or a validator).
#include <sys/types.h>

#include <string>
#include <vector>

namespace JurnTest {

// Runs the program (looked up in PATH) with the arguments and returns its exit status, or -1 when
// it could not be started or did not exit normally. Its standard output and error go into output
// when given, else nowhere. Safe to call from any thread of the test program.
int RunProgram(const std::vector<std::string>& arguments, std::string* output = nullptr);

// Starts the program and returns its process id (-1 when it could not be started). Its standard
// output and error go to a pipe whose reading end is stored in *output (the caller closes it), or
// nowhere when output is null.
pid_t StartProgram(const std::vector<std::string>& arguments, int* output);

}  // namespace JurnTest
