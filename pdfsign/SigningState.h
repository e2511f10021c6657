// What a document remembers between the steps of one signature.
#pragma once

#include "pdfsign/PopplerObjects.h"

#include <cstdint>

namespace Velna::pdfsign {

struct SigningState {
    // Set by prepareSignature and never cleared: every save keeps the input file's /ID.
    bool signatureMode = false;
    bool incremental = false;
    bool smallLayout = false;
    bool nationalCardBanner = false;

    // The signature dictionary; the Dict is shared with its cross-reference entry, so changes to it
    // are what the writer saves.
    Ref sigRef = Ref::INVALID();
    Object sigDict;
    // Spaces written after the dictionary's last entry, so that /ByteRange and they take 100 bytes.
    int padding = 0;

    // Layout of the file being signed, valid once byteRangeSet: the offset of the "<" of /Contents
    // and the length of the whole file.
    bool byteRangeSet = false;
    int64_t contentsOffset = -1;
    int64_t fileLength = -1;

    // closeSignature put a signature into the placeholder.
    bool closed = false;
};

}  // namespace Velna::pdfsign
