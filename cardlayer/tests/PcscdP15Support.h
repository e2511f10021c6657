// What the PKCS#15, PKI card and PIN-pad tests through pcscd share: a simulated reader of the
// running bench with a generated national card image in it, a connection to that card through the
// card layer's PC/SC access, the card as a CTestPkiCard, and the reader's PIN-pad handler.
#ifndef JURN_CARDLAYER_TESTS_PCSCDP15SUPPORT_H
#define JURN_CARDLAYER_TESTS_PCSCDP15SUPPORT_H

#include "cardlayer/Context.h"
#include "cardlayer/PKCS15.h"
#include "cardlayer/Pinpad.h"
#include "cardlayer/PinpadGeneric.h"
#include "cardlayer/tests/P15TestFiles.h"
#include "cardlayer/tests/ScriptedPinDialogs.h"
#include "cardlayer/tests/TestPkiCard.h"
#include "control/bench.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Velna {
namespace p15test {

// The secrets of every generated national card.
const char* const AUTH_PIN = "1234";
const char* const SIGN_PIN = "123456";
const char* const AUTH_PUK = "12345678";

// The national card's applets.
const char* const VOB_AID = "604632FF005502";
const char* const KAL_AID = "604632FF005503";

inline std::string ImagesDir() { return JURN_CARDSIM_IMAGES_DIR; }
inline std::string ImagePath(const std::string& card) { return ImagesDir() + "/cards/" + card + "/image.json"; }
// A file of a generated card as the card holds it.
inline CByteArray ImageFile(const std::string& card, const std::string& path) {
    std::ifstream in(ImagesDir() + "/cards/" + card + "/files/" + path + ".bin", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CByteArray(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
}

// A CTestPkiCard that walks a path one identifier at a time from the MF, and records the files
// read through it.
class CRecordingCard : public CTestPkiCard {
public:
    using CTestPkiCard::CTestPkiCard;

    CByteArray SelectByPath(const std::string& csPath, bool bReturnFileInfo) override {
        CByteArray oResp;
        for (unsigned long i = 0; i < csPath.size() / 4; i++) {
            const unsigned char fid[] = {Hex2Byte(csPath, 2 * i), Hex2Byte(csPath, 2 * i + 1)};
            oResp = SendAPDU(0xA4, 0x00, bReturnFileInfo ? 0x00 : 0x0C, CByteArray(fid, 2));
            getSW12(oResp, 0x9000);
        }
        return oResp;
    }

    CByteArray ReadUncachedFile(const std::string& csPath, unsigned long ulOffset, unsigned long ulMaxLen) override {
        filesRead.push_back(csPath);
        return CTestPkiCard::ReadUncachedFile(csPath, ulOffset, ulMaxLen);
    }

    std::vector<std::string> filesRead;
};

class PcscdCardTest : public ::testing::Test {
protected:
    // Inserts the image into the reader whose name contains readerName, connects, and gives the
    // card the reader's PIN-pad handler when the reader verifies PINs on its keypad.
    CRecordingCard& Insert(const std::string& card, const std::string& readerName = "Jurn Sim Reader A") {
        bench = std::make_unique<cardsim::Bench>(cardsim::Bench::fromEnvironment());
        const cardsim::BenchReader& reader = bench->reader(readerName);
        control = std::make_unique<cardsim::ControlClient>(bench->control(reader));
        pcscName = PcscNameOf(reader.name);
        control->insert(ImagePath(card));
        WaitForCard(true);
        unsigned long protocol = 0;
        const tCardHandle hCard =
            context.m_oPCSC.Connect(pcscName, PCSC_SHARE_SHARED, PCSC_PROTOCOL_T0_OR_T1, &protocol);
        EXPECT_NE(0u, hCard);
        pinpad = std::make_unique<CPinpad>(&context, pcscName);
        pinpad->Init(hCard);
        this->card = std::make_unique<CRecordingCard>(hCard, protocol, &context);
        if (pinpad->UsePinpad()) {
            handler = pinpad->getPinpadHandler();
            this->card->setPinpadHandler(handler.get());
        }
        control->clearLog();
        return *this->card;
    }

    // Takes the card out, and waits until pcscd has seen it go, so that the next card inserted is
    // never taken for this one.
    void TearDown() override {
        card.reset();
        handler.reset();
        if (control) {
            try {
                control->remove();
            } catch (const std::exception&) {
                // The bench is gone: nothing is left in the reader.
            }
            WaitForCard(false);
            control.reset();
        }
    }

    // The card's PIN with that reference, as its PKCS#15 data describes it (the log is cleared
    // after the reads).
    tPin Pin(unsigned long ulRef) {
        CPKCS15 view(&context);
        view.Clear(card.get());
        tPin pin = view.GetPinByRef(ulRef);
        control->clearLog();
        return pin;
    }

    // The simulator's log lines of one kind ("apdu", "control").
    std::vector<std::string> LogOf(const std::string& kind) {
        std::vector<std::string> lines;
        for (const std::string& line : control->log()) {
            if (line.compare(0, kind.size() + 1, kind + " ") == 0)
                lines.push_back(line);
        }
        return lines;
    }

    // The command APDUs the card received, in hexadecimal.
    std::vector<std::string> Commands() {
        std::vector<std::string> commands;
        for (const std::string& line : LogOf("apdu"))
            commands.push_back(line.substr(5, line.find(' ', 5) - 5));
        return commands;
    }

    CContext context;
    CScriptedPinDialogs dialogs;
    std::unique_ptr<cardsim::Bench> bench;
    std::unique_ptr<cardsim::ControlClient> control;
    std::string pcscName;
    std::unique_ptr<CPinpad> pinpad;
    std::unique_ptr<GenericPinpad> handler;
    std::unique_ptr<CRecordingCard> card;

private:
    std::string PcscNameOf(const std::string& friendlyName) {
        const CByteArray list = context.m_oPCSC.ListReaders();
        const char* p = reinterpret_cast<const char*>(list.GetBytes());
        for (unsigned long pos = 0; p != nullptr && pos < list.Size() && p[pos] != '\0';) {
            const std::string name(p + pos);
            if (name.compare(0, friendlyName.size(), friendlyName) == 0)
                return name;
            pos += name.size() + 1;
        }
        ADD_FAILURE() << "pcscd lists no reader " << friendlyName;
        return friendlyName;
    }

    void WaitForCard(bool present) {
        tReaderInfo info;
        info.csReader = pcscName;
        auto shows = [&] { return ((info.ulEventState & PCSC_STATE_PRESENT) != 0) == present; };
        context.m_oPCSC.GetStatusChange(0, &info, 1);
        for (int i = 0; i < 50 && !shows(); i++)
            context.m_oPCSC.GetStatusChange(100, &info, 1);
        ASSERT_TRUE(shows()) << pcscName << (present ? ": no card came" : ": the card did not go");
    }
};

}  // namespace p15test
}  // namespace Velna

#endif
