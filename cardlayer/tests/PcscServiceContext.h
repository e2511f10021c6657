// A PC/SC context of the tests' own, beside the card layer's: to ask the service directly what it
// shows. Released when it goes.
#ifndef JURN_CARDLAYER_TESTS_PCSCSERVICECONTEXT_H
#define JURN_CARDLAYER_TESTS_PCSCSERVICECONTEXT_H

#include <PCSC/winscard.h>

#include <stdexcept>

namespace cardlayer_test {

class CPcscContext {
public:
    CPcscContext() {
        if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &m_hContext) != SCARD_S_SUCCESS)
            throw std::runtime_error("no PC/SC service");
    }
    ~CPcscContext() { SCardReleaseContext(m_hContext); }
    CPcscContext(const CPcscContext&) = delete;
    CPcscContext& operator=(const CPcscContext&) = delete;
    SCARDCONTEXT Get() const { return m_hContext; }

private:
    SCARDCONTEXT m_hContext = 0;
};

}  // namespace cardlayer_test

#endif
