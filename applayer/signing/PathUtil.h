#pragma once
// Output names for a batch of input files written into one folder.
#include <string>
#include <vector>

namespace Velna {

class CPathUtil {
public:
    // Replaces each path by folder + "/" + stem + ["_" n] + suffix + extension, where stem and
    // extension come from the input's file name and n counts earlier inputs of the same file name
    // (the first one has no number). A name that already exists in the folder, or that an earlier
    // input of the batch was given, is never handed out: the numbering goes on past it.
    static void generate_unique_filenames(const char* folder, std::vector<std::string*>& paths, const char* suffix);
};

}  // namespace Velna
