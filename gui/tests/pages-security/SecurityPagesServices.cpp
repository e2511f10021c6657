/*
 * Points the middleware at a loopback PKI's certificates and puts that PKI's cards in the
 * simulated readers. SetUp notes the certificates folder and the status validity before a case can
 * change them, and TearDown writes them back from those notes. TextRecorder works apart from the
 * fixture, driven by the watched item's change signal.
 */
#include "SecurityPagesServices.h"

#include "PluginBench.h"

#include "eidlib.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace securitytest {

using Velna::QUARN_Config;

TextRecorder::TextRecorder(QObject* item) : m_item(item) {
    // The signal is looked up by name at run time, so the item needs no C++ type here, only a
    // textChanged() signal.
    connect(item, SIGNAL(textChanged()), this, SLOT(Changed()));
}

void TextRecorder::Changed() {
    // The QPointer turns null once the item is destroyed.
    if (m_item)
        texts.append(m_item->property("text").toString());
}

void SecurityServicesTest::SetUp() {
    SecurityPageTest::SetUp();
    m_certsFolder = QUARN_Config(Velna::QUARN_PARAM_GENERAL_CERTS_DIR).getString();
    m_statusValidity = QUARN_Config(Velna::QUARN_PARAM_CERTCACHE_VALIDITY).getLong();
}

void SecurityServicesTest::KeepStatusesFor(long seconds) {
    QUARN_Config(Velna::QUARN_PARAM_CERTCACHE_VALIDITY).setLong(seconds);
    // The status cache reads its settings as the SDK starts.
    Velna::QUARN_ReleaseSDK();
    Velna::QUARN_InitSDK();
}

void SecurityServicesTest::TearDown() {
    SecurityPageTest::TearDown();
    standIn.reset();
    QUARN_Config(Velna::QUARN_PARAM_GENERAL_CERTS_DIR).setString(m_certsFolder.c_str());
    // The SDK is restarted only if the case left another validity behind.
    if (QUARN_Config(Velna::QUARN_PARAM_CERTCACHE_VALIDITY).getLong() != m_statusValidity)
        KeepStatusesFor(m_statusValidity);
}

void SecurityServicesTest::InsertCardOf(const JurnTest::LoopbackPki& which, const std::string& card,
                                        const std::string& readerPart) {
    // The folder is set before the card goes in, and stays set until TearDown.
    QUARN_Config(Velna::QUARN_PARAM_GENERAL_CERTS_DIR).setString(which.Path("certs").c_str());
    Control(readerPart).insert(which.Path("../cards/" + card + "/image.json"));
}

JurnTest::AgencyStandIn& SecurityServicesTest::StartStandIn(const std::string& card) {
    plugin_test::SetPluginSettings();
    standIn = plugin_test::StartAgencyStandIn("tls-server", pki.Path("../cards/" + card + "/sign.crt.pem"));
    return *standIn;
}

void SecurityServicesTest::Keypad(const std::vector<std::string>& entries) {
    Control(kPinPad).request("keypad clear");
    Control(kPinPad).keypad(entries);
}

QString SecurityServicesTest::CommonName(const std::string& pemPath) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(pemPath.c_str(), "r"), &std::fclose);
    if (!file)
        return QString();
    const std::unique_ptr<X509, void (*)(X509*)> certificate(PEM_read_X509(file.get(), nullptr, nullptr, nullptr),
                                                             &X509_free);
    if (!certificate)
        return QString();
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    // Starting at -1 searches from the first entry, so the first common name is taken.
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at < 0)
        return QString();
    unsigned char* utf8 = nullptr;
    // OpenSSL allocates the buffer, hence the OPENSSL_free once the text is copied; a negative
    // length means failure.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
    if (length < 0)
        return QString();
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

}  // namespace securitytest
