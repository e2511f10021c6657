#include "common/MWException.h"

#include <utility>

namespace Velna {

CMWException::CMWException(tErrorCode error, const char* file, long line)
    : m_error(error), m_file(file ? file : ""), m_line(line) {}

// Defined out of line so that the type's virtual table and type information live in jurn-common and
// the exception is caught by type across the libraries.
CMWException::~CMWException() = default;

const char* CMWException::what() { return "CMWException, error code strings to be implemented"; }

CNotAuthenticatedException::CNotAuthenticatedException(tErrorCode error, long pinRef)
    : CMWException(error, "", 0), m_pinRef(pinRef) {}

CNotAuthenticatedException::~CNotAuthenticatedException() = default;

CFileException::CFileException(tErrorCode error, std::string path, const char* file, long line)
    : CMWException(error, file, line), m_path(std::move(path)) {}

CFileException::CFileException(tErrorCode error, std::string path, std::string cause, const char* file, long line)
    : CMWException(error, file, line), m_path(std::move(path)), m_cause(std::move(cause)) {}

CFileException::~CFileException() = default;

}  // namespace Velna
