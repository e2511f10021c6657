// Collects what poppler's error channel reports while it lives (the channel is process-wide).
#pragma once

#include "pdfsign/PopplerObjects.h"

#include <Error.h>

#include <string>
#include <vector>

namespace Velna::pdftest {

// Use one at a time: a second capture empties the list of the first, and its end removes the
// callback for both.
class ErrorCapture {
public:
    ErrorCapture() {
        // The list outlives each capture, so what an earlier one collected must go first.
        messages().clear();
        setErrorCallback([](ErrorCategory, Goffset, const char* message) { messages().emplace_back(message); });
    }
    ~ErrorCapture() { setErrorCallback(nullptr); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool saw(const std::string& text) const {
        for (const std::string& message : messages()) {
            if (message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Counts messages, not occurrences: a message that holds the text twice adds 1.
    size_t count(const std::string& text) const {
        size_t n = 0;
        for (const std::string& message : messages()) {
            n += message.find(text) != std::string::npos;
        }
        return n;
    }

private:
    // Static because the callback captures nothing and so has no object to write to.
    static std::vector<std::string>& messages() {
        static std::vector<std::string> list;
        return list;
    }
};

}  // namespace Velna::pdftest
