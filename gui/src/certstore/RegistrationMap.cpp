/*
 * Keeps one process-wide list of certificates per reader, oldest first, which callers read as a
 * copy and then trim from the front by count.
 */
#include "certstore/RegistrationMap.h"

namespace fasko {

RegistrationMap& RegistrationMap::Instance() {
    static RegistrationMap map;
    return map;
}

void RegistrationMap::Record(const std::string& reader, const RegisteredCert& cert) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_byReader[reader].append(cert);
}

QList<RegisteredCert> RegistrationMap::Recorded(const std::string& reader) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A reader not seen before gets an empty entry here, hence an empty list.
    return m_byReader[reader];
}

void RegistrationMap::Forget(const std::string& reader, int count) {
    std::lock_guard<std::mutex> guard(m_lock);
    QList<RegisteredCert>& records = m_byReader[reader];
    // With 2 taken and a third appended since, count 2 leaves the third; the minimum keeps the
    // range inside a list that ForgetAll emptied meanwhile.
    records.erase(records.begin(), records.begin() + std::min(count, records.size()));
}

void RegistrationMap::ForgetAll(const std::string& reader) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_byReader[reader].clear();
}

}  // namespace fasko
