// The SDK's failure channel: every internal error code reaches the caller as its exception class
// with its message, foreign exceptions from below become SDK exceptions, and no lock of the SDK is
// still held when an exception leaves.
#include "eidlib/CertifStatus.h"
#include "eidlib/SdkInternal.h"

#include "common/ByteArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <typeinfo>

using namespace Velna;

namespace {

// Stands for an exception class in the table below, where a row can hold an enumerator but not a
// type; TypeOf turns it back into the class. A new class needs an enumerator here and a case
// there.
enum class Kind {
    Base,
    ParamRange,
    BadUsage,
    CmdNotSupported,
    NoCardPresent,
    CmdNotAllowed,
    NoReader,
    Unknown,
    CardTypeUnknown,
    ReleaseNeeded,
    BadTransaction,
    CertNoRoot,
    SOD
};

// Gives the exact class expected for a kind. The switch has no default, so a compiler that warns
// about unhandled enumerators points at a kind added without its case; at run time such a kind
// would fall through to the base class.
const std::type_info& TypeOf(Kind kind) {
    switch (kind) {
    case Kind::ParamRange:
        return typeid(QUARN_ExParamRange);
    case Kind::BadUsage:
        return typeid(QUARN_ExBadUsage);
    case Kind::CmdNotSupported:
        return typeid(QUARN_ExCmdNotSupported);
    case Kind::NoCardPresent:
        return typeid(QUARN_ExNoCardPresent);
    case Kind::CmdNotAllowed:
        return typeid(QUARN_ExCmdNotAllowed);
    case Kind::NoReader:
        return typeid(QUARN_ExNoReader);
    case Kind::Unknown:
        return typeid(QUARN_ExUnknown);
    case Kind::CardTypeUnknown:
        return typeid(QUARN_ExCardTypeUnknown);
    case Kind::ReleaseNeeded:
        return typeid(QUARN_ExReleaseNeeded);
    case Kind::BadTransaction:
        return typeid(QUARN_ExBadTransaction);
    case Kind::CertNoRoot:
        return typeid(QUARN_ExCertNoRoot);
    case Kind::SOD:
        return typeid(QUARN_ExSOD);
    // Base shares the return after the switch, which also gives the function a result on every
    // path.
    case Kind::Base:
        break;
    }
    return typeid(QUARN_Exception);
}

// One expected translation. The code is unsigned because the 0xE1D... literals do not fit a
// positive int32_t and would be refused as narrowing in the braces; the tests cast it to the
// signed form that the SDK uses.
struct tTranslation {
    uint32_t code;
    Kind kind;
    const char* message;
};

// Every code of the error header, the class its internal error becomes and the message it shows.
const tTranslation TRANSLATIONS[] = {
    {0xE1D00100, Kind::Base, "A function parameter has an unexpected value"},
    {0xE1D00101, Kind::ParamRange, "A function parameter exceeded the allowed range"},
    {0xE1D00102, Kind::Base, "Bad file path (invalid characters, length no multiple of 4) "},
    {0xE1D00103, Kind::Base, "Unknown/unsupported algorithm"},
    {0xE1D00104, Kind::Base, "Invalid/unsupported PIN operation"},
    {0xE1D00105, Kind::Base, "PIN not allowed for this card (invalid characters, too short/long)"},
    {0xE1D00106, Kind::BadUsage, "This operation is not allowed on this object"},
    {0xE1D00200, Kind::Base, "Generic card error"},
    {0xE1D00201, Kind::Base, "Not Authenticated (no PIN specified)"},
    {0xE1D00202, Kind::CmdNotSupported, "This command is not supported by this card"},
    {0xE1D00203, Kind::Base, "PIN is incorrect"},
    {0xE1D00204, Kind::Base, "PIN is blocked"},
    {0xE1D00205, Kind::NoCardPresent, "No card present or card has been removed"},
    {0xE1D00206, Kind::Base, "Bad parameter P1 or P2"},
    {0xE1D00207, Kind::CmdNotAllowed, "Command not allowed"},
    {0xE1D00208, Kind::Base, "File not found"},
    {0xE1D00209, Kind::Base, "Unable to read applet version from the card"},
    {0xE1D0020A, Kind::Base, "Error communicating with the card"},
    {0xE1D0020B, Kind::NoReader, "No reader has been found"},
    {0xE1D0020C, Kind::Base, "The pinpad reader returned an error"},
    {0xE1D0020D, Kind::Base, "A card is present but unable to connect"},
    {0xE1D0020E, Kind::Base, "The card connection has been reset"},
    {0xE1D0020F, Kind::Base, "The card can't be accessed because of other connections"},
    {0xE1D00210, Kind::Base, "Can't end a transaction that wasn't started"},
    {0xE1D00211, Kind::Base, "An internal limit has been reached"},
    {0xE1D00212, Kind::Base, "An internal check failed"},
    {0xE1D00213, Kind::Unknown, "An unknown error occurred"},
    {0xE1D00214, Kind::Base, "The pinpad reader received a wrong/unknown value"},
    {0xE1D00215, Kind::Base, "Dynamic library couldn't be loaded (not found at the specified location)"},
    {0xE1D00216, Kind::Base, "Memory error"},
    {0xE1D00217, Kind::Base, "Couldn't delete cache file(s)"},
    {0xE1D00218, Kind::Base, "Error getting or writing config data"},
    {0xE1D00219, Kind::Base, "The cached files have been tampered with"},
    {0xE1D0021A, Kind::Base, "User pressed Cancel in PIN dialog"},
    {0xE1D0021B, Kind::Base, "Pinpad timeout"},
    {0xE1D0021C, Kind::Base, "The new PINs that were entered differ"},
    {0xE1D0021D, Kind::Base, "A PIN with invalid length or format was entered"},
    {0xE1D0021E, Kind::Base, "Could not find expected elements in parsed ASN.1 vector"},
    {0xE1D0021F, Kind::Base, "Could not initialize Xerces-C library"},
    {0xE1D00220, Kind::Base, "File could not be opened"},
    {0xE1D00221, Kind::Base, "Search permission is denied for a component of the path prefix of path"},
    {0xE1D00222, Kind::Base, "The path provided is invalid"},
    {0xE1D00223, Kind::Base, "Too many files are currently open in the system"},
    {0xE1D00224, Kind::Base, "Call of the Logger after destruct time"},
    {0xE1D00225, Kind::CardTypeUnknown, "This card type is unknown"},
    {0xE1D00226, Kind::ReleaseNeeded, "No release of SDK object has been done before closing the application"},
    {0xE1D00227, Kind::BadTransaction, "Illegal access to a resource protected by locks / transactions"},
    {0xE1D00228, Kind::Base, "This Certificate has no CRL"},
    {0xE1D00229, Kind::Base, "This Certificate has no OCSP responder"},
    {0xE1D0022A, Kind::CertNoRoot, "No root is found for the store or certificate"},
    {0xE1D0022B, Kind::Base, "User did not yet allow or disallow to read the card"},
    {0xE1D01C01, Kind::SOD, "SOD Error: unexpected value"},
    {0xE1D01C02, Kind::SOD, "SOD Error: unexpected ASN.1 tag"},
    {0xE1D01C03, Kind::SOD, "SOD Error: unexpected algorithm ID"},
    {0xE1D01C04, Kind::SOD, "SOD Error: inconsistent identity data"},
    {0xE1D01C05, Kind::SOD, "SOD Error: inconsistent address file"},
    {0xE1D01C06, Kind::SOD, "SOD Error: inconsistent picture data"},
    {0xE1D01C07, Kind::SOD, "SOD Error: inconsistent public key"},
    {0xE1D01C08, Kind::SOD, "SOD Error: invalid signature"},
    {0xE1D01C09, Kind::SOD,
     "SOD Error: the security object's signer has no known issuer (no CA certificate for it in the certificates "
     "folder)"},
    {0xE1D01D01, Kind::Base, "TLS connection: generic connection error"},
    {0xE1D01D02, Kind::Base, "TLS connection: TLS protocol error"},
    {0xE1D01D03, Kind::Base, "TLS connection: certificate verification failed"},
    {0xE1D01D04, Kind::Base, "TLS connection: unknown error"},
    {0xE1D01D05, Kind::Base, "TLS connection: proxy unsupported"},
    {0xE1D01D06, Kind::Base, "TLS connection: proxy authentication failed"},
    {0xE1D01D07, Kind::Base, "TLS connection: timeout"},
    {0xE1D01E01, Kind::Base, "Timestamp error during signature"},
    {0xE1D01E05, Kind::Base, "Invalid PDF document"},
    {0xE1D01E06, Kind::Base, "Unsupported PDF document"},
    {0xE1D01E07, Kind::Base, "Invalid page on PDF document"},
    {0xE1D01E08, Kind::Base, "The signature seal does not fit on the PDF page"},
    {0xE1D01E09, Kind::Base, "A signed copy would replace a file of the same batch"},
    {0xE1D01F01, Kind::Base, "CVC Error: generic error"},
    {0xE1D01F02, Kind::Base, "CVC Error: permission denied"},
    {0xE1D01F03, Kind::Base, "CVC Error: file not found"},
    {0xE1D02001, Kind::Base, "The card in the reader has been changed"},
    {0xE1D02002, Kind::Base, "The readers have been released or the SDK has ended"},
    {0xE1D02003, Kind::Base, "The card is not of the expected type"},
    {0xE1D02004, Kind::Base, "No issuer is found for the certificate"},
    {0xE1D02005, Kind::Base, "This document type is unknown"},
    {0xE1D02006, Kind::Base, "This file type is unknown"},
};

// A view with a lock and no context check, over bytes of the test's own: the smallest SDK object
// whose operations run in the call frame.
struct tLockedObject {
    // Declared before the view, so it is destroyed after it: the view is made over the address of
    // these bytes and must not outlive them.
    CByteArray bytes{reinterpret_cast<const unsigned char*>("abc"), 3};
    std::unique_ptr<QUARN_ByteArray> view;
    tLockedObject() {
        // Only the mutex of the record is filled in. That is enough for the frame to have a lock
        // to take, which is what ExpectLockFree later probes.
        QUARN_SharedContext record;
        record.mutex = std::make_shared<CMutex>();
        view.reset(QUARN_ObjectAccess::make<QUARN_ByteArray>(&record, &bytes));
    }
};

// Another thread runs a call in the same frame: it returns only when no lock was left held.
void ExpectLockFree(const QUARN_Object& object) {
    // Starts at 0, so the final comparison shows that the lambda ran and that its result came back
    // through the frame.
    unsigned long ran = 0;
    // It has to be another thread: if the mutex lets its owner take it again, a call from the
    // test's own thread would succeed even with the lock still held.
    std::thread other([&] { ran = QUARN_ObjectAccess::frame(object, [] { return 1UL; }); });
    // A lock left held shows as a hang here, not as a failed expectation, because the other thread
    // would never get into the frame.
    other.join();
    EXPECT_EQ(ran, 1UL);
}

}  // namespace

// Throws each code of the table from inside the call frame, as a lower layer would, and looks at
// what comes out: first the class, then the code, then the text. All rows go through the same
// object and so through the same lock.
TEST(SdkExceptions, EveryInternalCodeBecomesItsClassAndMessage) {
    tLockedObject object;
    for (const tTranslation& row : TRANSLATIONS) {
        // Written in hexadecimal, so that a failure names its row the way the table spells it.
        SCOPED_TRACE(::testing::Message() << std::hex << row.code);
        // The same 32 bits read as signed: 0xE1D00101 becomes -506461951.
        const int32_t code = static_cast<int32_t>(row.code);
        try {
            QUARN_ObjectAccess::frame(*object.view, [&] { throw CMWException(code, "below.cpp", 7); });
            ADD_FAILURE() << "nothing thrown";
        } catch (QUARN_Exception& e) {
            // Taken through the reference, typeid gives the class of the object thrown, and the
            // match is exact. The catch alone would also accept a subclass where the plain base
            // class is expected, or the base class where a subclass is.
            EXPECT_EQ(typeid(e), TypeOf(row.kind));
            // The signed code is widened, not row.code: where long has 64 bits, the unsigned value
            // would stay positive and never equal the negative one returned.
            EXPECT_EQ(e.GetError(), static_cast<long>(code));
            EXPECT_STREQ(e.GetMessage(), row.message);
            EXPECT_STREQ(e.GetMessage(), row.message) << "a second call shows the same text";
        }
    }
    // One check after the loop covers every row, since they share one mutex: a lock left behind by
    // any of them would still be held by this thread.
    ExpectLockFree(*object.view);
}

// Checks exceptions built directly, without a frame: those whose constructors supply the code
// themselves, and codes that have no text of their own. Code 0 has a fixed sentence, while an
// unmapped code such as 12345 is shown as a decimal number in the message.
TEST(SdkExceptions, TheSdkOwnCasesAndUnknownCodes) {
    struct tRow {
        // Held by value as the base class, so a row made from a subclass keeps only its base part.
        // Code and message must therefore come from the base; the class itself cannot be checked
        // in this test.
        QUARN_Exception exception;
        long code;
        const char* message;
    } rows[] = {
        {QUARN_ExCardChanged(), static_cast<int32_t>(0xE1D02001), "The card in the reader has been changed"},
        {QUARN_ExReaderSetChanged(), static_cast<int32_t>(0xE1D02002),
         "The readers have been released or the SDK has ended"},
        {QUARN_ExCardBadType(), static_cast<int32_t>(0xE1D02003), "The card is not of the expected type"},
        {QUARN_ExCertNoIssuer(), static_cast<int32_t>(0xE1D02004), "No issuer is found for the certificate"},
        {QUARN_ExDocTypeUnknown(), static_cast<int32_t>(0xE1D02005), "This document type is unknown"},
        {QUARN_ExFileTypeUnknown(), static_cast<int32_t>(0xE1D02006), "This file type is unknown"},
        {QUARN_Exception(0), 0, "No error code was provided"},
        {QUARN_Exception(12345), 12345, "Unmapped error: 12345"},
        {QUARN_ExSOD(static_cast<int32_t>(0xE1D01C04)), static_cast<int32_t>(0xE1D01C04),
         "SOD Error: inconsistent identity data"},
    };
    for (tRow& row : rows) {
        EXPECT_EQ(row.exception.GetError(), row.code);
        EXPECT_STREQ(row.exception.GetMessage(), row.message);
    }
}

// A layer below that throws anything: only SDK exceptions come out, and the lock is free again.
TEST(SdkExceptions, NothingButSdkExceptionsLeaveAndNoLockStaysHeld) {
    tLockedObject object;
    // One thing thrown from below and the code it must arrive with. A failed allocation keeps a
    // meaning of its own, 0xE1D00216 (memory error); the other foreign throws become 0xE1D00213
    // (unknown error). An SDK exception passes with its code unchanged.
    struct tForeign {
        const char* what;
        // std::function gives the lambdas, each of a different type, one common type for the
        // table.
        std::function<void()> thrower;
        long code;
    } rows[] = {
        {"a standard exception", [] { throw std::runtime_error("below"); }, static_cast<int32_t>(0xE1D00213)},
        {"a failed allocation", [] { throw std::bad_alloc(); }, static_cast<int32_t>(0xE1D00216)},
        {"a thrown int", [] { throw 42; }, static_cast<int32_t>(0xE1D00213)},
        {"an SDK exception", [] { throw QUARN_ExCardChanged(); }, static_cast<int32_t>(0xE1D02001)},
    };
    for (const tForeign& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            QUARN_ObjectAccess::frame(*object.view, row.thrower);
            ADD_FAILURE() << "nothing thrown";
        } catch (QUARN_Exception& e) {
            EXPECT_EQ(e.GetError(), row.code);
        } catch (...) {
            // Caught here so that a foreign exception is reported for its row and the loop still
            // goes on to the lock check and the remaining rows.
            ADD_FAILURE() << "a foreign exception left the SDK";
        }
        // Checked after each row, unlike in the table test above, so the trace names the kind of
        // throw that left the lock held.
        ExpectLockFree(*object.view);
    }
}

// Objects the caller makes carry no context: no check, no lock.
TEST(SdkByteArrays, OwnedArraysAndViews) {
    QUARN_ByteArray empty;
    // A null pointer with length 0 is a valid call that adds nothing.
    empty.Append(nullptr, 0);
    EXPECT_EQ(empty.Size(), 0UL);

    tLockedObject object;
    QUARN_ByteArray& view = *object.view;
    // A view refuses changes with the bad-usage exception, both adding and clearing; the size
    // check on object.bytes further down confirms that nothing got through.
    EXPECT_THROW(view.Append(reinterpret_cast<const unsigned char*>("d"), 1), QUARN_ExBadUsage);
    EXPECT_THROW(view.Clear(), QUARN_ExBadUsage);

    QUARN_ByteArray owned;
    // Assigning from a view copies its bytes, and the target stays an array of its own. That is
    // why the Append that follows is allowed and gives 3 + 1 = 4 bytes, while the viewed array
    // keeps its 3.
    owned = view;
    owned.Append(reinterpret_cast<const unsigned char*>("d"), 1);
    EXPECT_EQ(owned.Size(), 4UL);
    EXPECT_EQ(object.bytes.Size(), 3UL) << "the viewed bytes are left alone";
    // The second name makes this a self-assignment that compilers do not flag. An assignment that
    // cleared its target before copying would lose the 4 bytes here.
    QUARN_ByteArray& sameObject = owned;
    owned = sameObject;
    EXPECT_EQ(owned.Size(), 4UL) << "assigned to itself";

    QUARN_ByteArray same(reinterpret_cast<const unsigned char*>("abc"), 3);
    // Equality goes by content, whichever side is the view, and two empty arrays are equal.
    EXPECT_TRUE(same.Equals(view));
    EXPECT_TRUE(view.Equals(same));
    EXPECT_TRUE(QUARN_ByteArray().Equals(QUARN_ByteArray()));
    // A file that cannot be created is reported by the return value, not by an exception; the
    // folder in this path is expected not to exist.
    EXPECT_FALSE(same.writeToFile("/nonexistent-folder/bytes.bin"));
}

// Pins the public status for each internal number from 0 to 11. The numbers 0, 2, 3, 8 and 11 all
// become the error status, so the internal number cannot be recovered from the public one; the
// other seven each have a status of their own.
TEST(SdkCertificates, StatusNumbering) {
    const struct {
        int apl;
        QUARN_CertifStatus sdk;
    } rows[] = {{0, QUARN_CERTIF_STATUS_ERROR},   {1, QUARN_CERTIF_STATUS_VALID},    {2, QUARN_CERTIF_STATUS_ERROR},
                {3, QUARN_CERTIF_STATUS_ERROR},   {4, QUARN_CERTIF_STATUS_REVOKED},  {5, QUARN_CERTIF_STATUS_SUSPENDED},
                {6, QUARN_CERTIF_STATUS_CONNECT}, {7, QUARN_CERTIF_STATUS_ISSUER},   {8, QUARN_CERTIF_STATUS_ERROR},
                {9, QUARN_CERTIF_STATUS_EXPIRED}, {10, QUARN_CERTIF_STATUS_UNKNOWN}, {11, QUARN_CERTIF_STATUS_ERROR}};
    // The internal number is added to the message, because several rows expect the same status and
    // the value alone would not tell which one failed.
    for (const auto& row : rows)
        EXPECT_EQ(sdk::PublicCertifStatus(row.apl), row.sdk) << row.apl;
}
