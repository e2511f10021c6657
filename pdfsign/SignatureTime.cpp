#include "pdfsign/SignatureTime.h"

#include <cstdio>
#include <cstdlib>

namespace Velna::pdfsign {

namespace {

std::string withOffset(const struct tm& local, const char* format) {
    char stamp[64];
    std::strftime(stamp, sizeof stamp, format, &local);
    // Seconds west of UTC, as the offset is counted on the other platform's runtime.
    const long west = -local.tm_gmtoff;
    const long hours = std::labs(west) / 3600;
    const long minutes = std::labs(west) / 60 - hours * 60;
    char text[160];
    std::snprintf(text, sizeof text, "%s%c%02ld'%02ld'", stamp, west <= 0 ? '+' : '-', hours, minutes);
    return text;
}

}  // namespace

SignatureTimeTexts signatureTimeTexts(std::time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    return {withOffset(local, "D:%Y%m%d%H%M%S"), withOffset(local, "%Y.%m.%d %H:%M:%S")};
}

}  // namespace Velna::pdfsign
