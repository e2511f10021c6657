#include "applayer/EIDCard.h"

#include "applayer/AppLayer.h"
#include "applayer/PublicKey.h"
#include "applayer/ReaderContext.h"
#include "cardlayer/Reader.h"
#include "common/Log.h"
#include "common/MWException.h"

namespace Velna {

namespace {

// Where the root CA key record holds the modulus and the exponent.
const unsigned long ROOT_CA_MODULUS_OFFSET = 14;
const unsigned long ROOT_CA_MODULUS_LENGTH = 128;
const unsigned long ROOT_CA_EXPONENT_OFFSET = 155;
const unsigned long ROOT_CA_EXPONENT_LENGTH = 3;

}  // namespace

APL_EIDCard::APL_EIDCard(APL_ReaderContext* reader, APL_CardType cardType)
    : APL_SmartCard(reader), m_cardType(cardType) {
    CAppLayer::instance().getCryptoFwk();
}

APL_EIDCard::~APL_EIDCard() = default;

const CByteArray& APL_EIDCard::getRawData(APL_RawDataType type) {
    switch (type) {
    case APL_RAWDATA_ID:
    case APL_RAWDATA_TRACE:
    case APL_RAWDATA_SOD:
    case APL_RAWDATA_CARD_INFO:
    case APL_RAWDATA_TOKEN_INFO:
    case APL_RAWDATA_PERSO_DATA:
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Card file objects are not supported by this build of the application layer");
        throw CMWException(VELNA_ERR_NOT_SUPPORTED, __FILE__, __LINE__);
    }
    throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
}

APLPublicKey* APL_EIDCard::getRootCAPubKey() {
    if (APLPublicKey* key = m_rootCAPubKey)
        return key;
    CMutexGuard guard(&m_cardMutex);
    if (APLPublicKey* key = m_rootCAPubKey)
        return key;
    CByteArray record;
    {
        APL_ReaderLock lock(*m_reader);
        record = calReader().RootCAPubKey();
    }
    if (m_reader->getCardType() == APL_CARDTYPE_UNKNOWN)
        throw CMWException(VELNA_ERR_CARDTYPE_UNKNOWN, __FILE__, __LINE__);
    if (record.Size() < ROOT_CA_EXPONENT_OFFSET + ROOT_CA_EXPONENT_LENGTH)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    APLPublicKey* key = new APLPublicKey(record.GetBytes(ROOT_CA_MODULUS_OFFSET, ROOT_CA_MODULUS_LENGTH),
                                         record.GetBytes(ROOT_CA_EXPONENT_OFFSET, ROOT_CA_EXPONENT_LENGTH));
    m_rootCAPubKey = key;
    return key;
}

const char* APL_EIDCard::keptText(std::string& text, std::string (CReader::*read)()) {
    CMutexGuard guard(&m_cardMutex);
    if (text.empty()) {
        APL_ReaderLock lock(*m_reader);
        text = (calReader().*read)();
    }
    return text.c_str();
}

const char* APL_EIDCard::getSerialNumber() { return keptText(m_serialNumber, &CReader::GetSerialNr); }

const char* APL_EIDCard::getTokenLabel() { return keptText(m_tokenLabel, &CReader::GetCardLabel); }

bool APL_EIDCard::Activate(const char* activationCode, CByteArray& bcdDate, bool blockActivationCode) {
    APL_ReaderLock lock(*m_reader);
    return calReader().Activate(activationCode, bcdDate, blockActivationCode);
}

unsigned long APL_EIDCard::getActivateTriesLeft() {
    APL_ReaderLock lock(*m_reader);
    return calReader().getActivateTriesLeft();
}

void APL_EIDCard::doSODCheck(bool check) { m_sodCheck = check; }

}  // namespace Velna
