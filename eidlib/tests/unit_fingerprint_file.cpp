// The fingerprint file's layouts, including those the generated cards do not have: images found
// by their markers, and nothing taken when a marker is missing.
#include "eidlib/SdkFingerprintFile.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velna;

namespace {

// Takes the length from the string, so the zero bytes of the padding are counted too.
CByteArray Bytes(const std::string& text) {
    return CByteArray(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// An empty array is answered without touching its pointer, which may be null.
std::string Text(const CByteArray& bytes) {
    return bytes.Size() == 0 ? std::string()
                             : std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
}

// The markers belong to the image: the split is expected to return them with it.
const std::string LEFT = std::string("\xFF\xA0") + "left" + "\xFF\xA1";
const std::string RIGHT = std::string("\xFF\xA0") + "right" + "\xFF\xA1";
// Built by count, since a literal of zeros would end at its first byte.
const std::string PADDING(6, '\0');

TEST(FingerprintFile, ImagesFoundByTheirMarkers) {
    // AB CD takes the place of a missing left image, so the image after it counts as the right
    // one. A lone FF at the end is half a marker and yields nothing.
    struct tCase {
        const char* name;
        std::string file;
        std::string left;
        std::string right;
    } cases[] = {
        {"both, back to back", LEFT + RIGHT + PADDING, LEFT, RIGHT},
        {"left only", LEFT + PADDING, LEFT, ""},
        {"no left image (AB CD)", "\xAB\xCD" + RIGHT + PADDING, "", RIGHT},
        {"no end marker at all", std::string("\xFF\xA0") + "image" + PADDING, "", ""},
        {"AB CD without an image", "\xAB\xCD" + PADDING, "", ""},
        {"right image without its start", LEFT + "right" + "\xFF\xA1", LEFT, ""},
        {"a marker byte at the very end", LEFT + "\xFF", LEFT, ""},
        {"empty file", "", "", ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sdk::tFingerprintImages images = sdk::SplitFingerprintFile(Bytes(c.file));
        EXPECT_EQ(Text(images.left), c.left);
        EXPECT_EQ(Text(images.right), c.right);
    }
}

// The mark is AB CD twice. Followed by FF A0, the first pair means only that the left image is
// missing; three bytes are too short for the mark.
TEST(FingerprintFile, TheNoFingerprintsMark) {
    EXPECT_TRUE(sdk::HoldsNoFingerprints(Bytes("\xAB\xCD\xAB\xCD")));
    EXPECT_FALSE(sdk::HoldsNoFingerprints(Bytes("\xAB\xCD\xFF\xA0")));
    EXPECT_FALSE(sdk::HoldsNoFingerprints(Bytes("\xAB\xCD\xAB")));
}

}  // namespace
