#pragma once
// The security pages against real services: the revocation services of a test PKI on loopback
// (its cards good, revoked or suspended), the PKI's roots the middleware's while a case runs, and
// the identity agency's stand-in for the plug-in.
#include "SecurityPagesBench.h"

#include "AgencyStandIn.h"
#include "RevocationServers.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>

namespace securitytest {

// Every text an item (a text field) takes from now on, recorded as it changes: also what it is
// given while its page goes.
class TextRecorder : public QObject {
    Q_OBJECT
public:
    explicit TextRecorder(QObject* item);
    QStringList texts;

private slots:
    void Changed();

private:
    QPointer<QObject> m_item;
};

class SecurityServicesTest : public SecurityPageTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The card of the PKI in the reader, the PKI's certificates the middleware's.
    void InsertCardOf(const JurnTest::LoopbackPki& pki, const std::string& card, const std::string& readerPart);
    // The stand-in, checking the signatures of the card's signature certificate, with the plug-in's
    // settings pointing at it.
    JurnTest::AgencyStandIn& StartStandIn(const std::string& card);
    // Entries typed on the PIN pad from now on (what was queued before is dropped).
    void Keypad(const std::vector<std::string>& entries);

    // How long the middleware keeps certificate statuses (seconds), from the next program start.
    void KeepStatusesFor(long seconds);

    // The common name of a certificate (PEM file) of the PKI.
    static QString CommonName(const std::string& pemPath);

    JurnTest::LoopbackRevocationServices services;
    const JurnTest::LoopbackPki& pki = services.Pki();
    std::unique_ptr<JurnTest::AgencyStandIn> standIn;

private:
    std::string m_certsFolder;
    long m_statusValidity = 0;
};

}  // namespace securitytest
