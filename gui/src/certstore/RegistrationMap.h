#pragma once
// What the certificate registration recorded per reader name: the DER bytes of each certificate,
// and whether it is one of the card's own (a removal deletes those) or a CA certificate (which
// stays). One mutex guards every access; entries are emptied, never erased.
#include <QByteArray>
#include <QList>

#include <map>
#include <mutex>
#include <string>

namespace fasko {

struct RegisteredCert {
    QByteArray der;
    bool cardOwn = false;
};

class RegistrationMap {
public:
    static RegistrationMap& Instance();

    void Record(const std::string& reader, const RegisteredCert& cert);
    QList<RegisteredCert> Recorded(const std::string& reader);
    // Forgets exactly the records given (taken with Recorded), so that records made meanwhile stay.
    void Forget(const std::string& reader, int count);
    void ForgetAll(const std::string& reader);

private:
    std::mutex m_lock;
    std::map<std::string, QList<RegisteredCert>> m_byReader;
};

}  // namespace fasko
