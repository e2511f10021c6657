// The log of the application layer's test program through pcscd: it logs from its start at the debug
// level into one folder (logs under the home it started with), one file per group without a size
// limit, so that a case finds there the lines it wrote, whichever cases ran before it in the same
// process and whatever home a case gives itself meanwhile.
#ifndef JURN_APPLAYER_TESTS_SUPPORT_PCSCDPROGRAMLOG_H
#define JURN_APPLAYER_TESTS_SUPPORT_PCSCDPROGRAMLOG_H

#include <cstddef>
#include <map>
#include <string>

namespace applayer_test {

// The size of every log file now.
std::map<std::string, size_t> LogSizes();
// What the log files gained since the sizes were taken.
std::string LogLinesSince(const std::map<std::string, size_t>& before);

}  // namespace applayer_test

#endif
