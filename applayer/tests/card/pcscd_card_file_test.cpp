// Loading a card file through the simulated card: a file the card does not have is a read error
// (no exception, no new read until a reload asks for one); any other card error passes to the
// caller and leaves the file unread. (A lost communication the card layer recovers itself.)
#include "PcscdAppLayer.h"

#include "applayer/card/CardFile.h"
#include "applayer/certificates/CertifFile.h"

#include <algorithm>

using namespace Velna;
using namespace applayer_test;
using namespace quarn_test;

namespace {

// The card layer selects an elementary file of 3F005F00 by its own identifier.
std::string SelectCommand(const std::string& path) { return "00A4020002" + path.substr(8); }

struct tLoadCase {
    const char* name;
    const char* path;
    const char* fault;  // action on the file's SELECT, or null
    tCardFileStatus status;
    tErrorCode error;  // 0: none
};
void PrintTo(const tLoadCase& c, std::ostream* os) { *os << c.name; }

class CardFileLoad : public PcscdAppLayerTest, public ::testing::WithParamInterface<tLoadCase> {
protected:
    size_t Selects(const std::string& path) {
        const std::vector<std::string> commands = Bench().Commands("Reader A");
        return static_cast<size_t>(std::count(commands.begin(), commands.end(), SelectCommand(path)));
    }
};

TEST_P(CardFileLoad, Outcome) {
    const tLoadCase& c = GetParam();
    // Every case reads the card, whatever an earlier case left in the card-file cache.
    AppLayer().flushCache();
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    if (c.fault != nullptr)
        Bench().Control("Reader A").fault(SelectCommand(c.path), c.fault);
    APL_CardFile_Certificate file(&card, c.path);

    if (c.error != 0) {
        ExpectError(c.error, [&] { file.getStatus(); });
        // Still unread: the next request reads the file.
        EXPECT_EQ(file.getStatus(), CARDFILESTATUS_OK);
        return;
    }
    EXPECT_EQ(file.getStatus(), c.status);
    if (c.status == CARDFILESTATUS_OK) {
        EXPECT_TRUE(file.getData().Equals(CardFile("chip1-vob", c.path).GetBytes(0, file.getData().Size())));
        return;
    }
    EXPECT_EQ(file.getData().Size(), 0U);
    EXPECT_EQ(file.getUniqueId(), 0UL);
    const size_t selects = Selects(c.path);
    EXPECT_EQ(file.getStatus(false), c.status);
    EXPECT_EQ(Selects(c.path), selects) << "no new read without reload";
    EXPECT_EQ(file.getStatus(true), c.status);
    EXPECT_EQ(Selects(c.path), selects + 1) << "a reload reads again";
}

const tLoadCase LOADS[] = {
    {"read", "3F005F00EF09", nullptr, CARDFILESTATUS_OK, 0},
    {"not_on_the_card", "3F005F00EF99", nullptr, CARDFILESTATUS_READ_ERROR, 0},
    {"another_card_error_passes", "3F005F00EF09", "answer 6982", CARDFILESTATUS_UNREAD, VELNA_ERR_NOT_AUTHENTICATED},
};

INSTANTIATE_TEST_SUITE_P(Cases, CardFileLoad, ::testing::ValuesIn(LOADS),
                         [](const ::testing::TestParamInfo<tLoadCase>& info) { return info.param.name; });

// The card hands out no card-information record: the card object's file never maps and its raw
// data is empty, without a command to the card.
TEST_F(PcscdAppLayerTest, CardInformationRecordIsNotOnTheCard) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const size_t commands = Bench().Commands("Reader A").size();
    EXPECT_EQ(card.getRawData(APL_RAWDATA_CARD_INFO).Size(), 0U);
    APL_CardFile_Info* info = card.getFileInfo();
    EXPECT_EQ(card.getFileInfo(), info) << "made once";
    EXPECT_EQ(info->getStatus(true), CARDFILESTATUS_MAPPING_ERROR);
    EXPECT_EQ(std::string(info->getAppletVersion()), "");
    EXPECT_EQ(Bench().Commands("Reader A").size(), commands);
}

}  // namespace
