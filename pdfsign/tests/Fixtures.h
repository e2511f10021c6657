// Input documents for the signing tests, made on first use in one folder per test process: small
// documents written by PdfBuilder, their qpdf variants (cross-reference stream, linearized,
// encrypted), an already signed one, damaged ones, and documentation PDFs from Debian packages.
#pragma once

#include <string>
#include <vector>

namespace Velna::pdftest {

// Path of the named fixture; fails the current test (and returns "") when it cannot be made.
std::string fixture(const std::string& name);

// Fixtures that sign, in both modes.
const std::vector<std::string>& signableFixtures();
// Documentation PDFs of Debian packages that no one here wrote.
const std::vector<std::string>& realWorldFixtures();

}  // namespace Velna::pdftest
