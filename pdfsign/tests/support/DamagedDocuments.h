// PDF files that poppler opens, with their pages, but that are damaged as tools and transfers leave
// them: a signature of them would lose content or chain its update to a table that points at the
// wrong bytes, so the signing library refuses them.
#pragma once

#include <string>

namespace Velna::pdftest {

// The document with object num cut out and its cross-reference table kept: every offset after the
// cut is wrong, and the table a reader rebuilds lacks the object.
std::string withObjectCutOut(const std::string& pdf, int num);

// The document with a comment line inserted right after its header: every offset of its tables is
// wrong, and a reader rebuilds them (an update of a signed document would chain to the wrong bytes).
std::string withBytesAfterHeader(const std::string& pdf);

// A one-page document whose metadata stream, the last object of the file, runs past its end: the
// file was cut there, with its cross-reference table and trailer.
std::string streamPastTheEnd();

// A document of two pages whose second page object the file does not hold.
std::string pageThatDoesNotLoad();

}  // namespace Velna::pdftest
