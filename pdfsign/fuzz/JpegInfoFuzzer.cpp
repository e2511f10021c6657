// The user's signature picture is read from any file: its header reader must take any bytes.
#include "pdfsign/JpegInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const std::optional<Velna::pdfsign::JpegInfo> info = Velna::pdfsign::readJpegInfo(data, size, &why);
    if (info && (info->width <= 0 || info->height <= 0 || why.size() > 0)) {
        __builtin_trap();
    }
    return 0;
}
