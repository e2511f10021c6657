/*
 * Writes the document to a sink in one of three ways and reports the length, the place of
 * /Contents and a result code. save picks the way from the mode, the updated marks in the XRef and
 * the presence of /Encrypt. An update copies the source and appends the marked objects, while a
 * rewrite writes the objects in use afresh. Both collect offsets in a new XRef while ObjectWriter
 * works, then write that table with a trailer from buildTrailer. Offsets are read from sink.pos(),
 * so the order of the writes is the layout of the file.
 */
#include "pdfsign/SigningWriter.h"

#include "pdfsign/ByteSink.h"
#include "pdfsign/ObjectWriter.h"
#include "pdfsign/PopplerOutStream.h"
#include "pdfsign/SigningState.h"
#include "pdfsign/SourceFile.h"

#include "pdfsign/PopplerObjects.h"

#include <Error.h>
#include <PDFDoc.h>
#include <XRef.h>
#include <goo/GooString.h>

#include <openssl/evp.h>

#include <ctime>

namespace Velna::pdfsign {

namespace {

// Values up to 2147483647 stay ordinary integers; larger ones take the 64-bit kind, so that /Prev
// can point beyond 2 GiB.
Object offsetObject(int64_t value) {
    if (value >= INT32_MIN && value <= INT32_MAX) {
        return Object(static_cast<int>(value));
    }
    return Object(static_cast<long long>(value));
}

// The doubled percent signs are printf escapes: the output reads %%EOF.
void writeTrailerEnd(ByteSink& sink, int64_t xrefOffset) {
    sink.print("startxref\r\n%lli\r\n%%%%EOF\r\n", static_cast<long long>(xrefOffset));
}

// A classic cross-reference section at xrefOffset, its trailer and the file's end.
void writeTableSection(ByteSink& sink, ObjectWriter& writer, XRef& table, bool allEntries, const Object& trailer,
                       int64_t xrefOffset) {
    // The offset is a parameter because sink.pos() moves on as the table is written and, in an
    // update, still counts any bytes before the header.
    PopplerOutStream out(sink);
    table.writeTableToFile(&out, allEntries);
    sink.write("trailer\r\n", 9);
    writer.write(trailer);
    sink.write("\r\n", 2);
    writeTrailerEnd(sink, xrefOffset);
}

}  // namespace

// Only references are kept, so the document, the source, the file name and the state must outlive
// the writer; a temporary string passed as fileName would dangle.
SigningWriter::SigningWriter(::PDFDoc& doc, const SourceFile& source, const std::string& fileName,
                             const SigningState& state)
    : m_doc(doc), m_xref(*doc.getXRef()), m_source(source), m_fileName(fileName), m_state(state) {}

// setModifiedObject and addIndirectObject set the Updated flag, so a document that has just been
// given a signature field counts as modified.
bool SigningWriter::isModified() const {
    for (int i = 0; i < m_xref.getNumObjects(); ++i) {
        const XRefEntry* entry = m_xref.getEntry(i, false);
        if (entry && entry->getFlag(XRefEntry::Updated)) {
            return true;
        }
    }
    return false;
}

// An encrypted input can only be copied unchanged: a marked object or a forced mode returns
// pdfSaveEncrypted with nothing written. Otherwise writeForceRewrite comes first, even for a
// modified document; then writeForceIncremental or a marked object leads to an update. What
// remains is an unchanged document in standard mode, which is copied byte for byte.
WriteOutcome SigningWriter::save(ByteSink& sink, PDFWriteMode mode) {
    const bool modified = isModified();
    Object* trailer = m_xref.getTrailerDict();
    const bool encrypted =
        trailer->isDict() && !trailer->dictLookupNF("Encrypt").isNull() && !trailer->dictLookupNF("Encrypt").isNone();
    if (encrypted) {
        if (modified || mode != writeStandard) {
            return WriteOutcome{pdfSaveEncrypted, -1, 0};
        }
        return copyInput(sink);
    }
    if (mode == writeForceRewrite) {
        return writeRewrite(sink);
    }
    if (mode == writeForceIncremental || modified) {
        return writeIncremental(sink);
    }
    return copyInput(sink);
}

WriteOutcome SigningWriter::copyInput(ByteSink& sink) {
    WriteOutcome outcome;
    const bool copied = m_source.copyTo(sink, 0, m_source.size());
    // A plain copy writes no signature dictionary of its own, hence the -1.
    finish(outcome, sink, !copied, -1);
    return outcome;
}

// A failed sink outranks a damaged source, and with neither the result stays pdfSaveOk. The length
// is filled in even after a failure, so callers have to look at the result first.
void SigningWriter::finish(WriteOutcome& outcome, ByteSink& sink, bool sourceDamaged, int64_t contentsOffset) {
    outcome.length = sink.pos();
    outcome.contentsOffset = contentsOffset;
    if (sink.failed()) {
        outcome.result = pdfSaveWriteFailed;
    } else if (sourceDamaged) {
        outcome.result = pdfSaveDamaged;
    }
}

WriteOutcome SigningWriter::writeIncremental(ByteSink& sink) {
    WriteOutcome outcome;
    // A failed copy does not end the update: the rest is still written, and finish turns the flag
    // into pdfSaveDamaged unless the sink has failed too.
    bool damaged = !m_source.copyTo(sink, 0, m_source.size());
    if (!m_source.endsWithLineEnd()) {
        // Otherwise the first new object would be glued onto the input's last token ("%%EOF1 0 obj").
        sink.write("\r\n", 2);
    }
    // Readers count cross-reference offsets from the "%PDF-" header, which bytes a mail gateway or
    // another tool put before it move away from the file's start; the input's own table and /Prev
    // count that way, so the new section must too. The byte range counts from the file's start.
    const int64_t headerOffset = m_doc.getBaseStream()->getStart();

    // Holds just the objects of this update, since /Prev leads readers to the older entries. Entry
    // 0 with generation 65535 is the head of the free list.
    XRef updates;
    updates.add(0, 65535, 0, false);
    ObjectWriter writer(m_xref, m_source, sink, m_state.sigRef, m_state.padding);
    for (int num = 0; num < m_xref.getNumObjects(); ++num) {
        XRefEntry* entry = m_xref.getEntry(num, false);
        if (!entry || !entry->getFlag(XRefEntry::Updated)) {
            continue;
        }
        if (entry->type == xrefEntryFree) {
            if (entry->gen != 0) {
                updates.add(num, entry->gen, 0, false);
            }
            continue;
        }
        // An object that lived in an object stream is written on its own with generation 0.
        const Ref ref{num, entry->type == xrefEntryCompressed ? 0 : entry->gen};
        const Object object = m_xref.fetch(ref);
        // With 12 stray bytes before the header, an object written at file position 50012 is
        // recorded at 50000.
        updates.add(ref, writer.writeIndirect(object, ref) - headerOffset, true);
    }

    const int64_t xrefOffset = sink.pos() - headerOffset;
    int size = m_xref.getNumObjects();
    if (m_xref.isXRefStream()) {
        // The update keeps the input's kind of cross-reference. A stream is itself an object and
        // takes the next free number: with 120 objects (0 to 119) it becomes 120 and /Size becomes
        // 121. Its own entry must be added before the table is turned into bytes.
        const Ref streamRef{size, 0};
        updates.add(streamRef, xrefOffset, true);
        ++size;
        Object trailer = buildTrailer(size, true, xrefOffset);
        GooString entries;
        // The trailer doubles as the stream's dictionary. This call adds the entries that describe
        // the table's layout, so it has to run before the trailer is moved into the stream.
        updates.writeStreamToBuffer(&entries, trailer.getDict(), &m_xref);
        // MemStream reads the buffer of entries without owning it, so entries must stay alive and
        // unchanged until the stream is written.
        const Object stream(
            static_cast<Stream*>(new MemStream(entries.c_str(), 0, entries.getLength(), std::move(trailer))));
        writer.writeIndirect(stream, streamRef);
        writeTrailerEnd(sink, xrefOffset);
    } else {
        writeTableSection(sink, writer, updates, false, buildTrailer(size, true, xrefOffset), xrefOffset);
    }
    finish(outcome, sink, damaged || writer.sourceDamaged(), writer.contentsOffset());
    return outcome;
}

// Nothing is subtracted from the offsets here, because the output begins with its own header.
WriteOutcome SigningWriter::writeRewrite(ByteSink& sink) {
    WriteOutcome outcome;
    int major = m_doc.getPDFMajorVersion();
    int minor = m_doc.getPDFMinorVersion();
    // Replaces the document's version only when the source has a readable header; otherwise both
    // numbers keep the values set above.
    m_source.headerVersion(major, minor);
    sink.print("%%PDF-%d.%d\r\n", major, minor);

    XRef table;
    table.add(0, 65535, 0, false);
    ObjectWriter writer(m_xref, m_source, sink, m_state.sigRef, m_state.padding);
    // Starts at 1 because entry 0 was added by hand.
    for (int num = 1; num < m_xref.getNumObjects(); ++num) {
        XRefEntry* entry = m_xref.getEntry(num, false);
        if (!entry) {
            continue;
        }
        if (entry->type == xrefEntryFree) {
            if (entry->gen > 0) {
                table.add(num, entry->gen, 0, false);
            }
            continue;
        }
        // Entry types that stand for no stored object are left out of the new table.
        if (entry->type != xrefEntryUncompressed && entry->type != xrefEntryCompressed) {
            continue;
        }
        const Ref ref{num, entry->type == xrefEntryCompressed ? 0 : entry->gen};
        const Object object = m_xref.fetch(ref);
        table.add(ref, writer.writeIndirect(object, ref), true);
    }

    const int64_t xrefOffset = sink.pos();
    // /Size comes from the new table, as the highest number added plus one: if the last object
    // written is 47, it is 48, even when the source table had 50 slots.
    writeTableSection(sink, writer, table, true, buildTrailer(table.getNumObjects(), false, m_source.size()),
                      xrefOffset);
    finish(outcome, sink, writer.sourceDamaged(), writer.contentsOffset());
    return outcome;
}

// sizeForId matters only outside signature mode, where it goes into the new identifier.
Object SigningWriter::buildTrailer(int size, bool incremental, int64_t sizeForId) {
    Object* old = m_xref.getTrailerDict();
    Dict* trailer = new Dict(&m_xref);
    trailer->add("Size", Object(size));
    if (m_state.signatureMode) {
        // Every save of one signature keeps the input's identifier, so that they all agree byte
        // for byte outside the placeholder.
        Object id = old->isDict() ? old->dictLookup("ID") : Object(objNull);
        if (id.isArray()) {
            trailer->add("ID", std::move(id));
        } else {
            error(errSyntaxWarning, -1,
                  "PDFDoc::createTrailerDict original file's ID entry isn't an array. Trying to continue");
        }
    } else {
        trailer->add("ID", newDocumentId(sizeForId));
    }
    trailer->add("Root", Object(m_xref.getRoot()));
    // A negative number means that no startxref value was found in the source; /Prev is then left
    // out.
    const int64_t previous = m_source.lastStartXRef();
    if (incremental && previous >= 0) {
        trailer->add("Prev", offsetObject(previous));
    }
    if (old->isDict()) {
        // Looked up without following the reference, so the new trailer points to the same object
        // instead of holding a copy of it.
        const Object& info = old->dictLookupNF("Info");
        if (!info.isNull() && !info.isNone()) {
            trailer->add("Info", info.copy());
        }
    }
    return Object(trailer);
}

// Outside signature mode a save gets a fresh identifier: the MD5 of the time, the file name, a size
// and the text values of the document information.
Object SigningWriter::newDocumentId(int64_t sizeForId) {
    // The clock makes two saves differ, which is why signature mode cannot use an identifier made
    // here.
    std::string message = std::to_string(static_cast<int>(time(nullptr)));
    message += m_fileName;
    message += std::to_string(sizeForId);
    Object info = m_xref.getDocInfo();
    if (info.isDict()) {
        for (int i = 0; i < info.dictGetLength(); ++i) {
            const Object value = info.dictGetVal(i);
            if (value.isString()) {
                message += value.getString()->toStr();
            }
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(message.data(), message.size(), digest, &digestLength, EVP_md5(), nullptr);
    Array* id = new Array(&m_xref);
    // MD5 yields 16 bytes, and both strings of the /ID pair hold the same ones.
    id->add(Object(new GooString(reinterpret_cast<const char*>(digest), digestLength)));
    id->add(Object(new GooString(reinterpret_cast<const char*>(digest), digestLength)));
    return Object(id);
}

}  // namespace Velna::pdfsign
