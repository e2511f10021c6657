// Saves a document: a byte copy of the input, an incremental update (the input's bytes followed by
// the changed objects, a new cross-reference section and trailer) or a complete rewrite.
#pragma once

#include "pdfsign/PDFSigningDoc.h"

#include <cstdint>
#include <string>

class PDFDoc;
class XRef;
class Object;

namespace Velna::pdfsign {

class ByteSink;
class SourceFile;
struct SigningState;

struct WriteOutcome {
    int result = pdfSaveOk;       // PDFSaveResult
    int64_t contentsOffset = -1;  // where the "<" of the signature's /Contents went, -1 when not written
    int64_t length = 0;           // bytes written
};

class SigningWriter {
public:
    SigningWriter(::PDFDoc& doc, const SourceFile& source, const std::string& fileName, const SigningState& state);

    WriteOutcome save(ByteSink& sink, PDFWriteMode mode);
    WriteOutcome copyInput(ByteSink& sink);
    bool isModified() const;

private:
    WriteOutcome writeIncremental(ByteSink& sink);
    WriteOutcome writeRewrite(ByteSink& sink);
    Object buildTrailer(int size, bool incremental, int64_t sizeForId);
    Object newDocumentId(int64_t sizeForId);
    void finish(WriteOutcome& outcome, ByteSink& sink, bool sourceDamaged, int64_t contentsOffset);

    ::PDFDoc& m_doc;
    XRef& m_xref;
    const SourceFile& m_source;
    const std::string& m_fileName;
    const SigningState& m_state;
};

}  // namespace Velna::pdfsign
