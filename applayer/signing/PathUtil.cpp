/*
 * Builds the output paths in one pass over the batch, overwriting each string in place and
 * skipping null pointers. Nothing is created on disk here, so names already handed out are
 * remembered beside the check for existing files.
 */
#include "applayer/signing/PathUtil.h"

#include "applayer/util/Utils.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace Velna {

namespace {

std::string FileNameOf(const std::string& path) {
    // The returned buffer is released with free, and a null result becomes an empty name.
    std::unique_ptr<char, decltype(&std::free)> name(getFileNameFromPath(path.c_str()), &std::free);
    return name ? std::string(name.get()) : std::string();
}

}  // namespace

void CPathUtil::generate_unique_filenames(const char* folder, std::vector<std::string*>& paths, const char* suffix) {
    std::string prefix = folder ? folder : "";
    if (!prefix.empty() && prefix.back() != '/')
        prefix += "/";
    const std::string tail = suffix ? suffix : "";

    std::map<std::string, unsigned long> counts;  // file name -> last number given
    std::set<std::string> given;
    for (std::string* path : paths) {
        if (path == nullptr)
            continue;
        const std::string name = FileNameOf(*path);
        const std::string stem = removeExtension(name.c_str());
        const std::string extension = name.substr(stem.size());

        auto found = counts.find(name);
        unsigned long n = found == counts.end() ? 0 : found->second + 1;
        std::string candidate;
        for (;; ++n) {
            candidate = prefix + stem + (n > 0 ? "_" + std::to_string(n) : std::string()) + tail + extension;
            // With no suffix and an empty folder, inputs x.pdf, x.pdf, x_1.pdf give x.pdf,
            // x_1.pdf, x_1_1.pdf: the third finds its plain name in given.
            if (given.count(candidate) == 0 && !fileExists(candidate.c_str()))
                break;
        }
        counts[name] = n;
        given.insert(candidate);
        *path = candidate;
    }
}

}  // namespace Velna
