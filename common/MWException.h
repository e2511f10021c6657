// The one exception type of the middleware's libraries: an error code from common/eidErrors.h plus
// the source file and line that raised it. Raise by value with __FILE__ and __LINE__, catch by
// reference; only this type crosses library boundaries inside the middleware.
#ifndef JURN_COMMON_MWEXCEPTION_H
#define JURN_COMMON_MWEXCEPTION_H

#include "common/eidErrors.h"

#include <exception>
#include <string>

namespace Velna {

class CMWException : public std::exception {
public:
    CMWException(tErrorCode error, const char* file, long line);
    CMWException(const CMWException&) = default;
    CMWException& operator=(const CMWException&) = default;
    ~CMWException() override;

    tErrorCode GetError() const { return m_error; }
    std::string GetFile() const { return m_file; }
    long GetLine() const { return m_line; }

    // The standard const what() is kept (its default text); this non-const one is what callers of
    // the middleware have always used. There are no per-code texts here: the public SDK owns them.
    using std::exception::what;
    virtual const char* what();

private:
    tErrorCode m_error;
    std::string m_file;
    long m_line;
};

// Raised inside the card layer when the card asks for a PIN first: carries the card's reference of
// that PIN so that exactly that PIN can be asked for and the command retried. Elsewhere it is
// caught as a CMWException.
class CNotAuthenticatedException : public CMWException {
public:
    CNotAuthenticatedException(tErrorCode error, long pinRef);
    CNotAuthenticatedException(const CNotAuthenticatedException&) = default;
    CNotAuthenticatedException& operator=(const CNotAuthenticatedException&) = default;
    ~CNotAuthenticatedException() override;

    long GetPinRef() const { return m_pinRef; }

private:
    long m_pinRef;
};

// An error about one file (a document of a signing batch, the settings file a change could not be
// saved in): carries that file's path, so that the caller learns which file it was, and, where the
// code alone does not tell it, the cause in the system's words ("Permission denied").
class CFileException : public CMWException {
public:
    CFileException(tErrorCode error, std::string path, const char* file, long line);
    CFileException(tErrorCode error, std::string path, std::string cause, const char* file, long line);
    CFileException(const CFileException&) = default;
    CFileException& operator=(const CFileException&) = default;
    ~CFileException() override;

    const std::string& GetPath() const { return m_path; }
    // Empty when the code says all there is to say.
    const std::string& GetCause() const { return m_cause; }

private:
    std::string m_path;
    std::string m_cause;
};

}  // namespace Velna

#endif
