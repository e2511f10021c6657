// JPEG pictures made for the tests with ImageMagick.
#pragma once

#include <string>

namespace Velna::pdftest {

// The bytes of a JPEG picture that "convert <arguments> picture.jpg" draws, e.g.
// "-size 300x120 xc:red"; fails the current test (and returns "") when convert fails.
std::string magickJpeg(const std::string& arguments);

}  // namespace Velna::pdftest
