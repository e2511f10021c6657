#pragma once
// The settings store files of a test's sandbox (scripts/test-sandbox gives each test its own):
// what the user's file holds, and an administrator's machine file written beneath it.
#include <string>

namespace guitest {

std::string Env(const char* name);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

std::string UserStorePath();
std::string MachineStorePath();
// The user's store file's text ("" when there is none).
std::string UserStoreText();
void WriteMachineStore(const std::string& text);
// The lines that the middleware's log files hold so far.
std::string LogText();

}  // namespace guitest
