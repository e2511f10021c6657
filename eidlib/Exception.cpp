// The SDK's exceptions, the message of every error code, and the translation of the internal
// exception at the public boundary.
#include "eidlib/ErrorMessages.h"
#include "eidlib/SdkInternal.h"

#include "common/Log.h"

#include <cstdio>

namespace Velna {

namespace {

// Builds the text in a fixed order: the message of the code, the cause in parentheses, then the
// file after a colon. With an unmapped code 5, the cause "locked" and the file "a.pdf" it gives
// "Unmapped error: 5 (locked): a.pdf"; an empty cause or file leaves out its part, punctuation
// included.
std::string MessageOf(long code, const std::string& file, const std::string& cause) {
    const char* text = sdk::ErrorMessage(code);
    // ErrorMessage returns null for a code without a text, and a std::string must not be built
    // from null, so the test comes first. The number in the fallback is decimal, while
    // ThrowFromInternal logs the same code in hexadecimal.
    std::string message = text != nullptr ? std::string(text) : "Unmapped error: " + std::to_string(code);
    if (!cause.empty())
        message += " (" + cause + ")";
    if (!file.empty())
        message += ": " + file;
    return message;
}

}  // namespace

// The message is made when it is first asked for; only the cause, which nothing else keeps, is put
// into it at once.
QUARN_Exception::QUARN_Exception(long lError) : m_lError(lError) {}
QUARN_Exception::QUARN_Exception(long lError, const std::string& file) : m_lError(lError), m_file(file) {}
// A non-empty cause makes m_message non-empty here, which later keeps GetMessage from building a
// text without the cause. With an empty cause m_message stays empty and GetMessage builds it on
// demand. The text is made from the parameters, not the members, so it does not depend on the
// order in which members are initialised.
QUARN_Exception::QUARN_Exception(long lError, const std::string& file, const std::string& cause)
    : m_lError(lError), m_message(cause.empty() ? std::string() : MessageOf(lError, file, cause)), m_file(file) {}
QUARN_Exception::QUARN_Exception(const QUARN_Exception& other) = default;
QUARN_Exception& QUARN_Exception::operator=(const QUARN_Exception& other) = default;
QUARN_Exception::~QUARN_Exception() = default;

long QUARN_Exception::GetError() const { return m_lError; }

// An empty m_message means "not made yet". Passing an empty cause loses nothing, since an
// exception with a cause got its text in the constructor. The method is not const because it
// stores the text; the returned pointer refers to that member, so it must not be used after the
// exception is destroyed or assigned to.
const char* QUARN_Exception::GetMessage() {
    if (m_message.empty())
        m_message = MessageOf(m_lError, m_file, std::string());
    return m_message.c_str();
}

// Gives an empty string, not null, when the exception names no file. The pointer lives no longer
// than the exception.
const char* QUARN_Exception::GetFile() const { return m_file.c_str(); }

QUARN_ExReleaseNeeded::QUARN_ExReleaseNeeded() : QUARN_Exception(VELNA_ERR_RELEASE_NEEDED) {}
QUARN_ExUnknown::QUARN_ExUnknown() : QUARN_Exception(VELNA_ERR_UNKNOWN) {}
QUARN_ExParamRange::QUARN_ExParamRange() : QUARN_Exception(VELNA_ERR_PARAM_RANGE) {}
QUARN_ExParamRange::QUARN_ExParamRange(const std::string& file) : QUARN_Exception(VELNA_ERR_PARAM_RANGE, file) {}
QUARN_ExCmdNotAllowed::QUARN_ExCmdNotAllowed() : QUARN_Exception(VELNA_ERR_CMD_NOT_ALLOWED) {}
QUARN_ExCmdNotSupported::QUARN_ExCmdNotSupported() : QUARN_Exception(VELNA_ERR_NOT_SUPPORTED) {}
QUARN_ExNoCardPresent::QUARN_ExNoCardPresent() : QUARN_Exception(VELNA_ERR_NO_CARD) {}
QUARN_ExCardTypeUnknown::QUARN_ExCardTypeUnknown() : QUARN_Exception(VELNA_ERR_CARDTYPE_UNKNOWN) {}
QUARN_ExCertNoRoot::QUARN_ExCertNoRoot() : QUARN_Exception(VELNA_ERR_CERT_NOROOT) {}
QUARN_ExBadUsage::QUARN_ExBadUsage() : QUARN_Exception(VELNA_ERR_BAD_USAGE) {}
QUARN_ExBadTransaction::QUARN_ExBadTransaction() : QUARN_Exception(VELNA_ERR_BAD_TRANSACTION) {}
QUARN_ExNoReader::QUARN_ExNoReader() : QUARN_Exception(VELNA_ERR_NO_READER) {}
// Takes the code as a parameter because one class stands for the whole group of codes that
// VELNA_IS_SOD_ERROR accepts; GetError tells them apart.
QUARN_ExSOD::QUARN_ExSOD(long lError) : QUARN_Exception(lError) {}
QUARN_ExCardBadType::QUARN_ExCardBadType() : QUARN_Exception(VELNA_ERR_CARD_BAD_TYPE) {}
QUARN_ExReaderSetChanged::QUARN_ExReaderSetChanged() : QUARN_Exception(VELNA_ERR_READERSET_CHANGED) {}
QUARN_ExCardChanged::QUARN_ExCardChanged() : QUARN_Exception(VELNA_ERR_CARD_CHANGED) {}
QUARN_ExCertNoIssuer::QUARN_ExCertNoIssuer() : QUARN_Exception(VELNA_ERR_CERT_NOISSUER) {}
QUARN_ExDocTypeUnknown::QUARN_ExDocTypeUnknown() : QUARN_Exception(VELNA_ERR_DOC_TYPE_UNKNOWN) {}
QUARN_ExFileTypeUnknown::QUARN_ExFileTypeUnknown() : QUARN_Exception(VELNA_ERR_FILE_TYPE_UNKNOWN) {}

namespace sdk {

// Does not return: each path ends in a throw. Codes with a class of their own are tried first,
// then the security object group, then the plain QUARN_Exception, which still carries the code.
void ThrowFromInternal(const CMWException& e) {
    const int32_t code = e.GetError();
    // Logged before the throw because the source file and line of the internal exception are not
    // carried into the public one. The cast matches what %08x expects and prints a negative code
    // as its bit pattern.
    MWLOG(LEV_DEBUG, MOD_EIDLIB, "QUARN_Exception generated from %s:%ld error code: %08x", e.GetFile().c_str(),
          e.GetLine(), static_cast<unsigned int>(code));
    // An error about one file of several keeps its file, whatever class tells its code.
    const auto* aboutFile = dynamic_cast<const CFileException*>(&e);
    switch (code) {
    case VELNA_ERR_PARAM_RANGE:
        // The path has to be handed over in this case already, since the throw leaves the switch
        // before the general test for a file further down is reached.
        if (aboutFile != nullptr)
            throw QUARN_ExParamRange(aboutFile->GetPath());
        throw QUARN_ExParamRange();
    case VELNA_ERR_BAD_USAGE:
        throw QUARN_ExBadUsage();
    case VELNA_ERR_NOT_SUPPORTED:
        throw QUARN_ExCmdNotSupported();
    case VELNA_ERR_NO_CARD:
        throw QUARN_ExNoCardPresent();
    case VELNA_ERR_CMD_NOT_ALLOWED:
        throw QUARN_ExCmdNotAllowed();
    case VELNA_ERR_NO_READER:
        throw QUARN_ExNoReader();
    case VELNA_ERR_UNKNOWN:
        throw QUARN_ExUnknown();
    case VELNA_ERR_CARDTYPE_UNKNOWN:
        throw QUARN_ExCardTypeUnknown();
    case VELNA_ERR_RELEASE_NEEDED:
        throw QUARN_ExReleaseNeeded();
    case VELNA_ERR_BAD_TRANSACTION:
        throw QUARN_ExBadTransaction();
    case VELNA_ERR_CERT_NOROOT:
        throw QUARN_ExCertNoRoot();
    // Leaves the switch without throwing, so the code reaches the group test and the plain
    // exceptions below.
    default:
        break;
    }
    if (VELNA_IS_SOD_ERROR(code))
        throw QUARN_ExSOD(code);
    // This is the one path that carries the cause as well as the file, so the constructor puts
    // both into the message at once. Without a file error only the code is left to pass on.
    if (aboutFile != nullptr)
        throw QUARN_Exception(code, aboutFile->GetPath(), aboutFile->GetCause());
    throw QUARN_Exception(code);
}

void ThrowFromMemory() {
    MWLOG(LEV_ERROR, MOD_SDK, "Out of memory below the SDK");
    throw QUARN_Exception(VELNA_ERR_MEMORY);
}

// The text goes to the log alone; the caller gets QUARN_ExUnknown, which holds just its code. Null
// is replaced by an empty string because %s must not be given a null pointer.
void ThrowFromForeign(const char* what) {
    MWLOG(LEV_ERROR, MOD_SDK, "Unexpected exception below the SDK: %s", what != nullptr ? what : "");
    throw QUARN_ExUnknown();
}

}  // namespace sdk

}  // namespace Velna
