// The rule that keeps a batch of signatures from writing a signed copy over a file of its own: the
// signing library refuses such a batch before the PIN, and the desktop program before it starts one.
#ifndef JURN_COMMON_BATCHOUTPUTS_H
#define JURN_COMMON_BATCHOUTPUTS_H

#include <string>
#include <vector>

namespace Velna {

// Whether the two paths name one file that exists: the same file once links and other spellings of
// a path ("..", "//", a link to a folder) are followed.
bool IsSameFile(const std::string& first, const std::string& second);

// The file that a copy the batch writes (outputs, in the inputs' order) would replace: an input
// (the copy's name is that file, or leads to it) or the copy of an earlier input (two copies under
// one name). Empty when each copy takes a name of its own.
std::string FileReplacedByBatch(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

}  // namespace Velna

#endif
