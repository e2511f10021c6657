// Questions asked of a document's catalog, form and pages; they read the current objects, changes
// made for a signature included.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PDFDoc;
class XRef;

namespace Velna::pdfsign {

bool formIsSigned(XRef& xref);
bool hasUsageRights(XRef& xref);
// /ByteRange of the first signature field; empty when there is none or it holds something else.
std::vector<int64_t> firstSignatureByteRange(XRef& xref);
// Bytes of the first signature field's /Contents; nothing when there is none.
std::optional<std::string> firstSignatureContents(XRef& xref);
std::optional<std::string> occupiedSectors(::PDFDoc& doc, int page);

}  // namespace Velna::pdfsign
