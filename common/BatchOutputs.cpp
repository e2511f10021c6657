/*
 * Finds a file that a batch would overwrite, be it an input or an earlier output, by comparing
 * paths first as text and then as files on disk.
 */
#include "common/BatchOutputs.h"

#include <sys/stat.h>

namespace Velna {

bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    // Device and inode together see through links and different spellings. A path that cannot be
    // examined matches nothing.
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string FileReplacedByBatch(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (const std::string& input : inputs) {
            if (outputs[i] == input || IsSameFile(outputs[i], input))
                return input;
        }
        for (size_t earlier = 0; earlier < i; ++earlier) {
            if (outputs[earlier] == outputs[i] || IsSameFile(outputs[earlier], outputs[i]))
                return outputs[i];
        }
    }
    return std::string();
}

}  // namespace Velna
