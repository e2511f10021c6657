// Spells poppler objects the way signed files of this system are written: fixed spelling, so that
// every save of one signature has the same layout outside the placeholder. It also notes where the
// "<" of the signature dictionary's /Contents lands.
#pragma once

#include "pdfsign/PopplerObjects.h"

#include <cstdint>

class BaseStream;
class Dict;
class GooString;
class Stream;
class XRef;

namespace Velna::pdfsign {

class ByteSink;
class SourceFile;

class ObjectWriter {
public:
    // signatureRef names the signature dictionary, which gets `signaturePadding` spaces before ">>".
    ObjectWriter(XRef& xref, const SourceFile& source, ByteSink& sink, Ref signatureRef, int signaturePadding);

    // Writes "num gen obj <object> endobj\r\n" and returns the offset of its first byte.
    int64_t writeIndirect(const Object& object, Ref ref);
    void write(const Object& object);

    // Offset of the "<" of the signature's /Contents, or -1 when it was not written.
    int64_t contentsOffset() const { return m_contentsOffset; }
    // A stream of the input file could not be copied whole.
    bool sourceDamaged() const { return m_sourceDamaged; }

private:
    void writeDict(Dict* dict, bool isSignature);
    void writeName(const char* name);
    void writeLiteralString(const GooString* text);
    void writeHexString(const GooString* bytes);
    void writeStream(Stream* stream);
    void writeMemoryStream(Stream* stream, BaseStream* base);
    void writeFileStream(Stream* stream, BaseStream* base);

    XRef& m_xref;
    const SourceFile& m_source;
    ByteSink& m_sink;
    Ref m_signatureRef;
    int m_signaturePadding;
    int64_t m_contentsOffset = -1;
    bool m_sourceDamaged = false;
};

}  // namespace Velna::pdfsign
