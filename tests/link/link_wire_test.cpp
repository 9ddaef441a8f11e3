// The link protocol's reader: good streams pass, each broken rule ends the
// link with its own reason, and a stream cut anywhere waits for the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/link_wire.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the greeting the reader expects: eight magic bytes, then the version in four bytes,
// lowest first, so version 2 gives 02 00 00 00. The defaults match what EncodeGreeting writes,
// which the round-trip test checks.
Bytes Greeting(uint32_t version = LINK_VERSION, const char* magic = "ZOLVOLNK") {
    Bytes b(magic, magic + 8);
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(version >> (8 * i)));
    return b;
}

// A message is six bytes: kind, value, then the sequence lowest byte first. For example,
// 0x01020304 is written as 04 03 02 01.
Bytes Message(uint8_t kind, uint8_t value, uint32_t sequence) {
    Bytes b = {kind, value};
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(sequence >> (8 * i)));
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Keeps only the first `size` bytes, which leaves a stream that ends partway through a greeting or
// message.
Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// Transfer i carries value i and sequence i. The stream therefore numbers from 0 upward with no
// gaps, the order the reader accepts.
Bytes Transfers(uint32_t count) {
    Bytes all;
    for (uint32_t i = 0; i < count; ++i) {
        Bytes m = Message(LINK_TRANSFER, uint8_t(i), i);
        all.insert(all.end(), m.begin(), m.end());
    }
    return all;
}

// Error stays null unless TakeWire returns WIRE_FAILED, and then it holds the reader's reason.
struct Outcome {
    std::vector<LinkMessage> Messages;
    bool Greeted = false;
    const char* Error = nullptr;
};

// Feeds `stream` in pieces of `piece` bytes.
Outcome Read(const Bytes& stream, const WireSent& sent, size_t piece = 1000) {
    WireReader reader;
    Outcome out;
    // The outer loop slices the stream into pieces. The inner loop depends on TakeWire advancing
    // `data` and shrinking `size` past what it took, so each piece is used up across several
    // calls.
    for (size_t at = 0; at < stream.size() && !out.Error; at += piece) {
        const uint8_t* data = stream.data() + at;
        size_t size = std::min(piece, stream.size() - at);
        while (size > 0) {
            LinkMessage m;
            WireStep step = TakeWire(reader, data, size, sent, m);
            if (step == WIRE_GREETED) out.Greeted = true;
            if (step == WIRE_MESSAGE) out.Messages.push_back(m);
            // After a failure the rest of the piece is dropped, and the outer condition stops any
            // further pieces.
            if (step == WIRE_FAILED) {
                out.Error = reader.Error;
                break;
            }
        }
    }
    return out;
}

TEST(LinkWire, EncodingRoundTripsThroughTheReaderInAnyPieces) {
    uint8_t greeting[LINK_GREETING_SIZE];
    EncodeGreeting(greeting);
    EXPECT_EQ(Bytes(greeting, greeting + LINK_GREETING_SIZE), Greeting());
    LinkMessage sentMessage{LINK_REPLY, 0xC3, 0x01020304};
    uint8_t bytes[LINK_MESSAGE_SIZE];
    EncodeMessage(sentMessage, bytes);
    EXPECT_EQ(Bytes(bytes, bytes + LINK_MESSAGE_SIZE), Message(LINK_REPLY, 0xC3, 0x01020304));

    // Greeting, transfers 0 to 2, then a reply with sequence 0. Pieces of 5 and 7 bytes split the
    // 12-byte greeting and the 6-byte messages at different offsets.
    Bytes stream = Join({Greeting(), Transfers(3), Message(LINK_REPLY, 0x42, 0)});
    for (size_t piece : {size_t(1), size_t(5), size_t(7), stream.size()}) {
        // One transfer was sent, so a reply with sequence 0 is allowed. Three replies sent answer
        // the three incoming transfers.
        Outcome out = Read(stream, WireSent{1, 3}, piece);
        EXPECT_TRUE(out.Greeted);
        EXPECT_EQ(out.Error, nullptr);
        ASSERT_EQ(out.Messages.size(), 4u) << piece;
        EXPECT_EQ(out.Messages[2].Sequence, 2u);
        EXPECT_EQ(out.Messages[3].Kind, LINK_REPLY);
        EXPECT_EQ(out.Messages[3].Value, 0x42);
    }
}

TEST(LinkWire, EachBrokenRuleEndsTheLinkWithItsReason) {
    struct Case {
        const char* Name;
        Bytes Stream;
        WireSent Sent;
        const char* Reason;  // a word of the reason
    };
    const Case cases[] = {
        {"wrong magic", Greeting(LINK_VERSION, "ZOLVOLNX"), {}, "greeting"},
        {"another program", Bytes{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1'}, {}, "greeting"},
        {"another version", Greeting(2), {}, "version"},
        {"unknown kind", Join({Greeting(), Message(3, 0, 0)}), {}, "unknown"},
        {"kind zero", Join({Greeting(), Message(0, 0, 0)}), {}, "unknown"},
        {"transfer skips a number", Join({Greeting(), Message(LINK_TRANSFER, 1, 1)}), {}, "order"},
        {"transfer repeats a number", Join({Greeting(), Transfers(1), Message(LINK_TRANSFER, 1, 0)}), {0, 1}, "order"},
        {"reply to nothing sent", Join({Greeting(), Message(LINK_REPLY, 1, 0)}), {0, 0}, "never sent"},
        {"reply past the last sent", Join({Greeting(), Message(LINK_REPLY, 1, 5)}), {5, 0}, "never sent"},
        {"65 transfers unanswered", Join({Greeting(), Transfers(65)}), {0, 0}, "64"},
        {"65 in flight after some replies", Join({Greeting(), Transfers(75)}), {0, 10}, "64"},
    };
    // Each stream is fed whole. The test only needs one word of the reason, not the full text.
    for (const Case& c : cases) {
        Outcome out = Read(c.Stream, c.Sent);
        ASSERT_NE(out.Error, nullptr) << c.Name;
        EXPECT_NE(std::string(out.Error).find(c.Reason), std::string::npos) << c.Name << ": " << out.Error;
    }
    // The limit itself is allowed: 64 waiting, or 74 with 10 answered.
    EXPECT_EQ(Read(Join({Greeting(), Transfers(64)}), {0, 0}).Error, nullptr);
    // 74 transfers received minus 10 replies sent leaves 64 unanswered, which passes. The case
    // with 75 leaves 65 and fails.
    EXPECT_EQ(Read(Join({Greeting(), Transfers(74)}), {0, 10}).Error, nullptr);
}

TEST(LinkWire, AStreamCutShortSaysWhereItWasCut) {
    struct Case {
        Bytes Stream;
        const char* Reason;
    };
    const Case cases[] = {
        {Bytes{}, "before its greeting"},
        {Cut(Greeting(), 5), "before its greeting"},
        {Join({Greeting(), Bytes{LINK_TRANSFER, 7, 0}}), "cut short"},
        {Join({Greeting(), Transfers(2)}), "closed the link"},
    };
    // The loop feeds the stream until it fails or runs out. WireEndReason then describes where it
    // stopped: before a complete greeting, three bytes into a message, or cleanly at a message
    // boundary.
    for (const Case& c : cases) {
        WireReader reader;
        const uint8_t* data = c.Stream.data();
        size_t size = c.Stream.size();
        LinkMessage m;
        while (size > 0 && TakeWire(reader, data, size, WireSent{}, m) != WIRE_FAILED) {
        }
        EXPECT_NE(std::string(WireEndReason(reader)).find(c.Reason), std::string::npos) << WireEndReason(reader);
    }
}

}  // namespace
