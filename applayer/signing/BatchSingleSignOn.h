// Single sign-on of the card layer for the length of a signing batch (PDF or XAdES): on from its
// start, so that the card layer keeps the PIN of the first signature for the others (it keeps a PIN
// only while single sign-on is on), and off when the batch ends on any path, which wipes every kept
// PIN.
#ifndef JURN_APPLAYER_SIGNING_BATCHSINGLESIGNON_H
#define JURN_APPLAYER_SIGNING_BATCHSINGLESIGNON_H

#include "cardlayer/Reader.h"
#include "common/Log.h"

namespace Velna {

class BatchSingleSignOn {
public:
    // A null reader (a batch that signs without the card) leaves single sign-on as it is.
    explicit BatchSingleSignOn(CReader* reader) : m_reader(reader) {
        if (m_reader != nullptr)
            m_reader->setSSO(true);
    }
    ~BatchSingleSignOn() {
        if (m_reader == nullptr)
            return;
        try {
            m_reader->setSSO(false);
        } catch (...) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "Signing batch: single sign-on could not be switched off");
        }
    }
    BatchSingleSignOn(const BatchSingleSignOn&) = delete;
    BatchSingleSignOn& operator=(const BatchSingleSignOn&) = delete;

private:
    CReader* m_reader;
};

}  // namespace Velna

#endif
