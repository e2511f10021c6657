// The messages between the library and its helper program.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dialogs/helperprotocol.h"

using namespace Velna::Dlg;

namespace {

// The values are picked so that a lost or swapped field shows up: the window handle needs 37 bits,
// the operation is negative, and the flags that are set sit next to ones left at their defaults.
// The texts cover an accented letter, a line break, a character beyond U+FFFF and an empty string.
DialogRequest SampleRequest() {
    DialogRequest request;
    request.kind = DialogKind::AskPins;
    request.language = LANG_FR;
    request.parentWindow = 0x1234567890ULL;
    request.operation = -3;
    request.digitsOnly1 = true;
    request.unblockMode = true;
    request.triesLeft = 7;
    request.title = L"Déverouiller le code PIN";
    request.prompt = L"line one\nline two \U0001F511";
    request.message = L"";
    return request;
}

SecureBytes Bytes(std::initializer_list<uint8_t> bytes) { return SecureBytes(bytes.begin(), bytes.end()); }

}  // namespace

TEST(HelperProtocol, RequestRoundTrip) {
    const DialogRequest sent = SampleRequest();
    DialogRequest received;
    // The fields are compared one by one below, so a field added to DialogRequest needs its own
    // line here or its loss on the way goes unnoticed.
    ASSERT_TRUE(DecodeRequest(EncodeRequest(sent), received));
    EXPECT_EQ(sent.kind, received.kind);
    EXPECT_EQ(sent.language, received.language);
    EXPECT_EQ(sent.parentWindow, received.parentWindow);
    EXPECT_EQ(sent.operation, received.operation);
    EXPECT_EQ(sent.digitsOnly1, received.digitsOnly1);
    EXPECT_EQ(sent.digitsOnly2, received.digitsOnly2);
    EXPECT_EQ(sent.unblockMode, received.unblockMode);
    EXPECT_EQ(sent.noPuk, received.noPuk);
    EXPECT_EQ(sent.triesLeft, received.triesLeft);
    EXPECT_EQ(sent.title, received.title);
    EXPECT_EQ(sent.prompt, received.prompt);
    EXPECT_EQ(sent.message, received.message);
}

TEST(HelperProtocol, AnswerRoundTripCarriesBothPins) {
    DialogAnswer sent;
    sent.outcome = DialogAnswer::Outcome::Ended;
    sent.result = RESULT_OK;
    // The two PINs differ in both length and content, so an encoder or decoder that swapped them
    // would fail the comparisons.
    sent.pin1.Assign(L"1234", 4);
    sent.pin2.Assign(L"87654321", 8);
    DialogAnswer received;
    ASSERT_TRUE(DecodeAnswer(EncodeAnswer(sent), received));
    EXPECT_EQ(DialogAnswer::Outcome::Ended, received.outcome);
    EXPECT_EQ(RESULT_OK, received.result);
    EXPECT_TRUE(received.pin1.SameAs(sent.pin1));
    EXPECT_TRUE(received.pin2.SameAs(sent.pin2));
}

TEST(HelperProtocol, MalformedMessagesAreRefused) {
    DialogAnswer ok;
    ok.outcome = DialogAnswer::Outcome::Ended;
    const SecureBytes answer = EncodeAnswer(ok);
    SecureBytes trailing = answer;
    trailing.push_back(0);
    SecureBytes truncated(answer.begin(), answer.end() - 1);
    // An answer is a tag byte, an outcome byte, a four-byte result, then for each PIN a four-byte
    // count and four bytes per character, low byte first. With both PINs empty that makes 14
    // bytes, the size of badResult and badOutcome; pinWithNul has one character and so 18.
    const SecureBytes pinTooLong = Bytes({'A', 0, 0, 0, 0, 0, 9, 0, 0, 0});
    const SecureBytes pinWithNul = Bytes({'A', 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const SecureBytes badResult = Bytes({'A', 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const SecureBytes badOutcome = Bytes({'A', 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    DialogAnswer decoded;
    const std::initializer_list<const SecureBytes*> badAnswers = {&trailing,   &truncated, &pinTooLong,
                                                                  &pinWithNul, &badResult, &badOutcome};
    for (const SecureBytes* bad : badAnswers)
        EXPECT_FALSE(DecodeAnswer(*bad, decoded)) << bad->size();
    EXPECT_FALSE(DecodeAnswer(SecureBytes(), decoded));
    EXPECT_FALSE(DecodeAnswer(EncodeClose(), decoded));

    SecureBytes request = EncodeRequest(SampleRequest());
    DialogRequest decodedRequest;
    SecureBytes badKind = request;
    // Byte 0 is the message tag, so the dialog kind is byte 1.
    badKind[1] = 9;
    SecureBytes badFlag = request;
    // The sum skips tag, kind, language, the 8-byte window handle and the 4-byte operation, which
    // gives byte 15, the first flag. A flag byte of 2 must be refused rather than read as true.
    badFlag[1 + 1 + 1 + 8 + 4] = 2;
    SecureBytes surrogate = EncodeRequest([] {
        DialogRequest r;
        r.title = std::wstring(1, static_cast<wchar_t>(0xD800));
        return r;
    }());
    SecureBytes hugeString = request;
    // The title's length field: far more characters than the message holds.
    const size_t titleLength = 1 + 1 + 1 + 8 + 4 + 4 + 4;
    // Lengths are sent low byte first, so this sets the highest byte and the title claims more
    // than two billion characters.
    hugeString[titleLength + 3] = 0x7F;
    for (const SecureBytes* bad : {&badKind, &badFlag, &surrogate, &hugeString})
        EXPECT_FALSE(DecodeRequest(*bad, decodedRequest));
    EXPECT_FALSE(DecodeRequest(answer, decodedRequest));
}

TEST(HelperProtocol, FramesOverASocketPair) {
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    // Both frames are written before either is read, on one thread. This works because they are
    // small enough for the socket's buffer, and it also checks that the first read stops at the
    // end of its own frame.
    ASSERT_TRUE(WriteFrame(ends[0], EncodeClose()));
    ASSERT_TRUE(WriteFrame(ends[0], EncodeRequest(SampleRequest())));

    SecureBytes payload;
    MessageType type{};
    ASSERT_EQ(ReadStatus::Frame, ReadFrame(ends[1], payload));
    ASSERT_TRUE(PeekMessageType(payload, type));
    EXPECT_EQ(MessageType::Close, type);
    ASSERT_EQ(ReadStatus::Frame, ReadFrame(ends[1], payload));
    DialogRequest request;
    EXPECT_TRUE(DecodeRequest(payload, request));

    // A length beyond the limit is never read.
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(4, write(ends[0], huge, 4));
    EXPECT_EQ(ReadStatus::Broken, ReadFrame(ends[1], payload));

    // A frame cut short by the peer going away, then the end of the stream.
    const uint8_t partial[6] = {10, 0, 0, 0, 'A', 0};
    // The header announces 10 bytes but only 2 follow. The writing end has to be closed before the
    // read, which would otherwise wait for the other 8.
    ASSERT_EQ(6, write(ends[0], partial, 6));
    close(ends[0]);
    EXPECT_EQ(ReadStatus::Broken, ReadFrame(ends[1], payload));
    // The end of the stream counts as a clean end only between frames; inside a frame, as in the
    // read before, it is Broken.
    EXPECT_EQ(ReadStatus::EndOfStream, ReadFrame(ends[1], payload));

    // Writing to a peer that is gone fails instead of raising SIGPIPE.
    EXPECT_FALSE(WriteFrame(ends[1], EncodeClose()));
    close(ends[1]);
}
