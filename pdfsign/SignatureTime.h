// The signing time as the signature dictionary (/M) and the appearance show it.
#pragma once

#include <ctime>
#include <string>

namespace Velna::pdfsign {

struct SignatureTimeTexts {
    std::string pdfDate;      // D:20210203140509+01'00'
    std::string displayDate;  // 2021.02.03 14:05:09+01'00'
};

// Local time, with its offset from UTC.
SignatureTimeTexts signatureTimeTexts(std::time_t when);

}  // namespace Velna::pdfsign
