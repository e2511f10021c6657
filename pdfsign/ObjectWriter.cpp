/*
 * Turns poppler objects into PDF syntax on a byte sink. write() picks the spelling by object type
 * and recurses through arrays and dictionaries, while writeIndirect() puts one object in its
 * obj/endobj frame and recognises the signature dictionary by its reference. Streams take one of
 * two ways: those of the input file are copied raw from the source, the others are read from the
 * base stream that holds them. When stream data runs short, a flag is raised and writing goes on,
 * so the caller has to ask for the flag afterwards.
 */
#include "pdfsign/ObjectWriter.h"

#include "pdfsign/ByteSink.h"
#include "pdfsign/SourceFile.h"

#include "pdfsign/PopplerObjects.h"

#include <Error.h>
#include <XRef.h>
#include <goo/GooString.h>

#include <cstring>
#include <string>
#include <vector>

namespace Velna::pdfsign {

namespace {

// Covers the space, control characters and bytes above 7E besides the delimiters, and "#" because
// it starts an escape itself.
bool isDelimiterInName(unsigned char c) { return c < '!' || c > '~' || std::strchr("#%()/<>[]{}", c) != nullptr; }

// A length stays a plain int object while it fits, so 2147483647 is an int and 2147483648 an
// int64.
Object lengthObject(int64_t length) {
    if (length >= INT32_MIN && length <= INT32_MAX) {
        return Object(static_cast<int>(length));
    }
    return Object(static_cast<long long>(length));
}

}  // namespace

ObjectWriter::ObjectWriter(XRef& xref, const SourceFile& source, ByteSink& sink, Ref signatureRef, int signaturePadding)
    : m_xref(xref),
      m_source(source),
      m_sink(sink),
      m_signatureRef(signatureRef),
      m_signaturePadding(signaturePadding) {}

int64_t ObjectWriter::writeIndirect(const Object& object, Ref ref) {
    // Taken before the first byte goes out, since a cross-reference entry has to point at the
    // object number.
    const int64_t offset = m_sink.pos();
    m_sink.print("%i %i obj ", ref.num, ref.gen);
    // Only the top-level object with the signature's reference is treated specially. Nested
    // dictionaries pass through write() with the flag off, so a /Contents inside them cannot move
    // the recorded offset.
    if (ref == m_signatureRef && object.isDict()) {
        writeDict(object.getDict(), true);
    } else {
        write(object);
    }
    m_sink.write("endobj\r\n", 8);
    return offset;
}

void ObjectWriter::write(const Object& object) {
    switch (object.getType()) {
    case objBool:
        m_sink.print("%s ", object.getBool() ? "true" : "false");
        break;
    case objInt:
        m_sink.print("%i ", object.getInt());
        break;
    case objInt64:
        m_sink.print("%lli ", object.getInt64());
        break;
    case objReal: {
        const std::unique_ptr<GooString> real = GooString::format("{0:.10g}", object.getReal());
        m_sink.write(real->toStr());
        m_sink.write(" ", 1);
        break;
    }
    case objString:
        writeLiteralString(object.getString());
        break;
    case objHexString:
        writeHexString(object.getHexString());
        break;
    case objName:
        writeName(object.getName());
        break;
    case objNull:
        m_sink.write("null ", 5);
        break;
    case objArray: {
        m_sink.write("[", 1);
        Array* array = object.getArray();
        for (int i = 0; i < array->getLength(); ++i) {
            // getNF() hands back the element without resolving it, so a reference stays "5 0 R".
            // Following references here would copy whole objects inline and could run in circles.
            // The dictionary writer uses getValNF() for the same reason.
            write(array->getNF(i));
        }
        m_sink.write("] ", 2);
        break;
    }
    case objDict:
        writeDict(object.getDict(), false);
        break;
    case objStream:
        writeStream(object.getStream());
        break;
    case objRef:
        m_sink.print("%i %i R ", object.getRefNum(), object.getRefGen());
        break;
    case objCmd:
        m_sink.print("%s\n", object.getCmd());
        break;
    case objError:
        m_sink.write("error\r\n", 7);
        break;
    case objEOF:
        m_sink.write("eof\r\n", 5);
        break;
    case objNone:
        m_sink.write("none\r\n", 6);
        break;
    default:
        error(errUnimplemented, -1, "Unhandled objType : {0:d}, please report a bug with a testcase\r\n",
              static_cast<int>(object.getType()));
        break;
    }
}

void ObjectWriter::writeDict(Dict* dict, bool isSignature) {
    m_sink.write("<<", 2);
    for (int i = 0; i < dict->getLength(); ++i) {
        writeName(dict->getKey(i));
        const Object& value = dict->getValNF(i);
        if (isSignature && std::strcmp(dict->getKey(i), "Contents") == 0) {
            // The name was written with its trailing space, so the sink now stands exactly where a
            // hex string puts its "<".
            m_contentsOffset = m_sink.pos();
        }
        write(value);
    }
    // Spaces before ">>" mean nothing to a reader, so they can make up for numbers of varying
    // width elsewhere in the dictionary.
    if (isSignature && m_signaturePadding > 0) {
        m_sink.write(std::string(static_cast<size_t>(m_signaturePadding), ' '));
    }
    m_sink.write(">> ", 3);
}

void ObjectWriter::writeName(const char* name) {
    std::string spelled = "/";
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isDelimiterInName(c)) {
            char escaped[4];
            // "A B" becomes "/A#20B". The four characters are "#", two hex digits and the
            // terminating zero.
            std::snprintf(escaped, sizeof escaped, "#%02x", c);
            spelled += escaped;
        } else {
            spelled += static_cast<char>(c);
        }
    }
    spelled += ' ';
    m_sink.write(spelled);
}

// Literal strings are escaped so that a reader gets the same bytes back: a carriage return inside
// a string is read as a line end unless it is escaped, also inside UTF-16 text.
void ObjectWriter::writeLiteralString(const GooString* text) {
    const std::string& bytes = text->toStr();
    const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                       static_cast<unsigned char>(bytes[1]) == 0xFF;
    std::string spelled = "(";
    spelled.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            spelled += '\\';
            spelled += c;
        } else if (c == '\r') {
            spelled += "\\r";
        } else if (c == '\n' && !utf16) {
            spelled += "\\n";
        } else {
            spelled += c;
        }
    }
    spelled += ") ";
    m_sink.write(spelled);
}

void ObjectWriter::writeHexString(const GooString* bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string spelled;
    // Two digits for each byte, plus "<", ">" and the space. The output size thus depends only on
    // the number of bytes, not on their values.
    spelled.reserve(static_cast<size_t>(bytes->getLength()) * 2 + 3);
    spelled += '<';
    for (const char c : bytes->toStr()) {
        const unsigned char b = static_cast<unsigned char>(c);
        spelled += digits[b >> 4];
        spelled += digits[b & 0x0F];
    }
    spelled += "> ";
    m_sink.write(spelled);
}

void ObjectWriter::writeStream(Stream* stream) {
    // The base stream lies beneath any decoding filters, so the bytes written are still encoded
    // and agree with the /Filter left in the dictionary.
    BaseStream* base = stream->getBaseStream();
    if (base && base->getKind() == strFile) {
        writeFileStream(stream, base);
    } else if (base) {
        writeMemoryStream(stream, base);
    } else {
        error(errInternal, -1, "Stream without data cannot be written");
        m_sourceDamaged = true;
    }
}

// Streams made in memory (appearance forms, fonts, images, cross-reference streams) go out exactly as
// held: their /Filter stays and /Length is the number of bytes held.
void ObjectWriter::writeMemoryStream(Stream* stream, BaseStream* base) {
    const int64_t length = base->getLength();
    // Has to be set before the dictionary goes out, because the dictionary precedes the data. This
    // changes the live object, not a copy.
    stream->getDict()->set("Length", lengthObject(length));
    writeDict(stream->getDict(), false);
    m_sink.write("stream\r\n", 8);
    if (m_sink.wantsBytes()) {
        base->reset();
        std::vector<unsigned char> chunk(64 * 1024);
        int64_t left = length;
        while (left > 0) {
            const int want = static_cast<int>(std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
            const int got = base->doGetChars(want, chunk.data());
            if (got <= 0) {
                break;
            }
            m_sink.write(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(got));
            left -= got;
        }
        if (left > 0) {
            error(errInternal, -1, "In-memory stream shorter than its length");
            m_sourceDamaged = true;
        }
    } else {
        // A sink that does not want the bytes is only moved on by their number, so that later
        // offsets come out as in a real save.
        m_sink.skip(length);
    }
    m_sink.write("\r\nendstream\r\n", 13);
}

// Streams of the input file are copied undecoded, as many bytes as /Length says.
void ObjectWriter::writeFileStream(Stream* stream, BaseStream* base) {
    Dict* dict = stream->getDict();
    Goffset streamEnd = 0;
    // Where the cross-reference table knows the real end of the stream, that replaces the stated
    // /Length: a start of 1000 and an end of 1500 give 500.
    if (m_xref.getStreamEnd(base->getStart(), &streamEnd)) {
        dict->set("Length", lengthObject(streamEnd - base->getStart()));
    }
    writeDict(dict, false);

    // lookup() resolves a /Length that is a reference; the dictionary just written still carries
    // the reference itself.
    const Object length = dict->lookup("Length");
    if (!length.isInt() && !length.isInt64()) {
        error(errSyntaxError, -1, "PDFDoc::writeRawStream, no Length in stream dict");
        return;
    }
    const int64_t byteCount = length.isInt() ? length.getInt() : length.getInt64();
    m_sink.write("stream\r\n", 8);
    if (!m_source.copyTo(m_sink, base->getStart(), byteCount)) {
        error(errSyntaxError, -1, "Stream at offset {0:lld} runs past the end of the file",
              static_cast<long long>(base->getStart()));
        m_sourceDamaged = true;
        return;
    }
    m_sink.write("\r\nendstream\r\n", 13);
}

}  // namespace Velna::pdfsign
