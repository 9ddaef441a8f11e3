// The link cable's wire: a small protocol of our own over TCP.
//
// Each side first sends a greeting of LINK_GREETING_SIZE bytes: the magic
// "ZOLVOLNK" and the version, 32 bits little-endian. Then only messages of
// LINK_MESSAGE_SIZE bytes follow, in either direction:
//
//   offset size field
//        0    1 kind: 1 "transfer byte" (the sender drives a transfer),
//                     2 "reply byte" (the answer to the partner's transfer)
//        1    1 the byte
//        2    4 sequence number, 32 bits little-endian
//
// A side numbers its transfers 0, 1, 2, ... and a reply carries the number
// of the transfer it answers. There is no other message. The reader checks
// every rule it can see on its own: the greeting, the kind, the order of the
// transfers, the replies to transfers never sent, and at most
// LINK_MOST_IN_FLIGHT transfers of the partner waiting for their reply.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t LINK_MAGIC[8] = {'Z', 'O', 'L', 'V', 'O', 'L', 'N', 'K'};
constexpr uint32_t LINK_VERSION = 1;
constexpr size_t LINK_GREETING_SIZE = 12;
constexpr size_t LINK_MESSAGE_SIZE = 6;
constexpr uint8_t LINK_TRANSFER = 1;
constexpr uint8_t LINK_REPLY = 2;
constexpr uint32_t LINK_MOST_IN_FLIGHT = 64;

struct LinkMessage {
    uint8_t Kind = 0;
    uint8_t Value = 0;
    uint32_t Sequence = 0;
};

void EncodeGreeting(uint8_t (&out)[LINK_GREETING_SIZE]);
void EncodeMessage(const LinkMessage& message, uint8_t (&out)[LINK_MESSAGE_SIZE]);

// What the reader has taken so far from one partner.
struct WireReader {
    uint8_t Partial[LINK_GREETING_SIZE] = {};  // the greeting or message being gathered
    size_t Have = 0;
    bool Greeted = false;
    uint32_t TransfersIn = 0;  // the partner's transfers taken: the next one's number
    const char* Error = nullptr;  // set once; the reader then takes nothing more
};

// What this side has put on the wire, for the reader's checks.
struct WireSent {
    uint32_t Transfers = 0;  // this side's transfers: a reply must name one of them
    uint32_t Replies = 0;    // this side's replies: the partner's transfers still waiting are TransfersIn - Replies
};

enum WireStep : uint8_t {
    WIRE_MORE,     // every byte was taken; more are needed
    WIRE_GREETED,  // the partner's greeting was right
    WIRE_MESSAGE,  // `message` holds a transfer or a reply that keeps the rules
    WIRE_FAILED,   // reader.Error says what broke the rules
};

// Takes bytes from `data` (advancing it and `size`) up to the end of the
// greeting or of one message, and says what that was.
WireStep TakeWire(WireReader& reader, const uint8_t*& data, size_t& size, const WireSent& sent, LinkMessage& message);

// The partner closed its side: why the link ended, by what was left half read.
const char* WireEndReason(const WireReader& reader);
