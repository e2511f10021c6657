/*
 * Turns a card file's bytes into checked fields and keeps the outcome as a status. Queries end in
 * LoadData: getData asks canShowData, which asks getStatus, which calls LoadData, and that reads
 * if needed, then verifies, then maps. So even a plain getter may reach the card and raise its
 * errors. APL_CardFile_Info adds a mapping from fixed byte positions to texts.
 */
#include "applayer/card/CardFile.h"

#include "applayer/card/AppLayer.h"
#include "applayer/card/Card.h"
#include "applayer/card/ReaderContext.h"
#include "cardlayer/CardLayerConst.h"
#include "cardlayer/Reader.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <cstdio>

namespace Velna {

namespace {

// getData returns a reference, so its no-data case needs an object that outlives the call; all
// files share this one.
const CByteArray& EmptyBytes() {
    static const CByteArray empty;
    return empty;
}

// Where the card-information record keeps its version bytes.
const unsigned long INFO_RECORD_MIN_SIZE = 28;

// Two digits and the terminating null fill the buffer exactly; 0x0A gives "0A".
std::string Hex2(unsigned char value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace

APL_CardFile::APL_CardFile(APL_Card* card, const char* csPath, const CByteArray* data)
    : m_card(card),
      m_path(csPath != nullptr ? csPath : ""),
      m_dataGiven(data != nullptr),
      m_cryptoFwk(CAppLayer::instance().getCryptoFwk()) {
    // A non-null but empty array still counts as given bytes, so such a file is not read from the
    // card either.
    if (data != nullptr)
        m_data = *data;
}

APL_CardFile::~APL_CardFile() = default;

tCardFileStatus APL_CardFile::getStatus(bool bReload) { return LoadData(bReload); }

const CByteArray& APL_CardFile::getData() { return canShowData() ? m_data : EmptyBytes(); }

bool APL_CardFile::canShowData() { return getStatus(false) == CARDFILESTATUS_OK; }

void APL_CardFile::readFromCard() {
    if (m_dataGiven || m_card == nullptr)
        return;
    APL_ReaderContext& reader = *m_card->getReaderContext();
    APL_ReaderLock lock(reader);
    // The old bytes are replaced only once ReadFile has returned; after a failed read, LoadData
    // decides what becomes of them.
    m_data = reader.getCalReader().ReadFile(m_path, 0, FULL_FILE_LENGTH, false);
}

tCardFileStatus APL_CardFile::LoadData(bool bForceReload) {
    CMutexGuard guard(&m_fileMutex);
    // A file without a card skips the reading and goes straight to the check. With a card, any
    // status but UNREAD means the kept bytes serve again unless a reload is forced.
    const bool read = m_card != nullptr && (m_status == CARDFILESTATUS_UNREAD || bForceReload);
    // A file that could not be read stays so until a reload reads it: checking and mapping its
    // emptied bytes would report something else for a file nobody read.
    if (!read && m_status == CARDFILESTATUS_READ_ERROR)
        return m_status;
    if (read) {
        try {
            readFromCard();
        } catch (CMWException& e) {
            const int32_t code = e.GetError();
            if (code == VELNA_ERR_FILE_NOT_FOUND) {
                MWLOG(LEV_INFO, MOD_APPLAYER, "LoadData: File %s not found", m_path.c_str());
            } else if (code == VELNA_ERR_CARD_COMM) {
                MWLOG(LEV_WARNING, MOD_APPLAYER, "LoadData: Could not read file : %s - Error : 0x%x", m_path.c_str(),
                      static_cast<unsigned>(code));
            } else {
                MWLOG(LEV_ERROR, MOD_APPLAYER, "LoadData: Could not read file : %s - Error : 0x%x", m_path.c_str(),
                      static_cast<unsigned>(code));
                // Leaves before the status is set, so a file still UNREAD is read again at the
                // next call.
                throw;
            }
            m_status = CARDFILESTATUS_READ_ERROR;
            // Values of an earlier load must not outlive a failed reload. Given bytes stay, since
            // they could not be fetched again.
            clearFields();
            if (!m_dataGiven)
                m_data.ClearContents();
            return m_status;
        }
    }
    // The check and the mapping run on every call: the subclasses keep them cheap with their
    // mapped and verified markers. An exception from them leaves the status as it was.
    tCardFileStatus status = VerifyFile();
    // Only bytes that passed the check are mapped. If mapping fails midway, clearFields below
    // drops whatever was already filled.
    if (status == CARDFILESTATUS_OK && !parseFields())
        status = CARDFILESTATUS_MAPPING_ERROR;
    if (status != CARDFILESTATUS_OK) {
        clearFields();
        if (!m_dataGiven)
            m_data.ClearContents();
    }
    m_status = status;
    return status;
}

APL_CardFile_Info::APL_CardFile_Info(APL_Card* card, const char* csPath, const CByteArray* data)
    : APL_CardFile(card, csPath, data) {}

APL_CardFile_Info::~APL_CardFile_Info() = default;

bool APL_CardFile_Info::parseFields() {
    // The highest index used below is 27, so 28 bytes are enough. A record object made without
    // bytes stops here and ends as MAPPING_ERROR.
    if (m_data.Size() < INFO_RECORD_MIN_SIZE)
        return false;
    m_componentCode = Hex2(m_data.GetByte(16));
    m_osNumber = Hex2(m_data.GetByte(17));
    m_osVersion = Hex2(m_data.GetByte(18));
    m_softmaskNumber = Hex2(m_data.GetByte(19));
    m_softmaskVersion = Hex2(m_data.GetByte(20));
    // The nibbles are printed in hexadecimal: 0x2A gives "2.A", while 0x01 first becomes 0x10 and
    // gives "1.0".
    const unsigned char applet = m_data.GetByte(21) == 0x01 ? 0x10 : m_data.GetByte(21);
    char version[8];
    std::snprintf(version, sizeof version, "%X.%X", applet >> 4, applet & 0x0F);
    m_appletVersion = version;
    m_globalOsVersion = Hex2(m_data.GetByte(22)) + Hex2(m_data.GetByte(23));
    m_appletInterfaceVersion = Hex2(m_data.GetByte(24));
    m_pkcs1Support = Hex2(m_data.GetByte(25));
    m_keyExchangeVersion = Hex2(m_data.GetByte(26));
    m_appletLifeCycle = Hex2(m_data.GetByte(27));
    return true;
}

// The getters hand out pointers into these strings, so a pointer is good only until the next load
// clears or maps them again.
void APL_CardFile_Info::clearFields() {
    for (std::string* field :
         {&m_componentCode, &m_osNumber, &m_osVersion, &m_softmaskNumber, &m_softmaskVersion, &m_appletVersion,
          &m_globalOsVersion, &m_appletInterfaceVersion, &m_pkcs1Support, &m_keyExchangeVersion, &m_appletLifeCycle})
        field->clear();
}

}  // namespace Velna
