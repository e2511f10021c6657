// Whether a document loaded whole. A damaged file that poppler opened anyway (a cut-off download,
// whose cross-reference table was rebuilt from what is left) may miss pages and objects; a signed
// copy of it would silently lose them.
#pragma once

#include <string>

class PDFDoc;

namespace Velna::pdfsign {

// True when every page loads and every object that the document refers to is there. A reference to
// an object that the file does not hold is the null object in a sound file, but lost content in a
// file whose table had to be rebuilt; xrefRebuilt is read as the walk goes, since a fetch may rebuild
// the table. On false, fault says what is missing.
bool loadsWhole(::PDFDoc& doc, const bool& xrefRebuilt, std::string& fault);

}  // namespace Velna::pdfsign
