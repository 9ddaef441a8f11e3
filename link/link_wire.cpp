// The link protocol's encoding and its reader's checks.
#include "link/link_wire.h"

#include <cstring>

#include "core/little_endian.h"

namespace {

// TakeWire tests Error first, so once this sets it every later call returns WIRE_FAILED and takes
// no bytes.
WireStep Fail(WireReader& reader, const char* why) {
    reader.Error = why;
    return WIRE_FAILED;
}

// Partial holds the 8 magic bytes, then the 32-bit version at offset 8.
WireStep CheckGreeting(WireReader& reader) {
    if (std::memcmp(reader.Partial, LINK_MAGIC, sizeof LINK_MAGIC) != 0)
        return Fail(reader, "the partner is not a Zolvo link cable (its greeting is wrong)");
    if (ReadLittleEndian32(reader.Partial + sizeof LINK_MAGIC) != LINK_VERSION)
        return Fail(reader, "the partner speaks another version of the link protocol");
    reader.Greeted = true;
    return WIRE_GREETED;
}

WireStep CheckMessage(WireReader& reader, const WireSent& sent, LinkMessage& message) {
    message.Kind = reader.Partial[0];
    message.Value = reader.Partial[1];
    message.Sequence = ReadLittleEndian32(reader.Partial + 2);
    if (message.Kind == LINK_TRANSFER) {
        // Transfers must come numbered 0, 1, 2, ... in turn. The sum is widened to 64 bits so it
        // cannot wrap; with sent.Replies at 10, up to 74 transfers may be taken, and the 75th
        // fails.
        if (message.Sequence != reader.TransfersIn) return Fail(reader, "the partner sent a transfer out of order");
        if (uint64_t(reader.TransfersIn) + 1 > uint64_t(sent.Replies) + LINK_MOST_IN_FLIGHT)
            return Fail(reader, "the partner sent more than 64 transfers without waiting for the replies");
        ++reader.TransfersIn;
        return WIRE_MESSAGE;
    }
    if (message.Kind == LINK_REPLY) {
        // Only the upper bound is checked: a reply must name a number below this side's count of
        // transfers.
        if (message.Sequence >= sent.Transfers) return Fail(reader, "the partner replied to a transfer never sent");
        return WIRE_MESSAGE;
    }
    return Fail(reader, "the partner sent an unknown message");
}

}  // namespace

void EncodeGreeting(uint8_t (&out)[LINK_GREETING_SIZE]) {
    std::memcpy(out, LINK_MAGIC, sizeof LINK_MAGIC);
    WriteLittleEndian(out + sizeof LINK_MAGIC, LINK_VERSION, 4);
}

void EncodeMessage(const LinkMessage& message, uint8_t (&out)[LINK_MESSAGE_SIZE]) {
    out[0] = message.Kind;
    out[1] = message.Value;
    WriteLittleEndian(out + 2, message.Sequence, 4);
}

// take is the smaller of what the current greeting or message still lacks and what is left, so one
// call finishes at most one of them and callers loop while size stays above zero. Say Greeted,
// Have 4 and size 10: take is 2, the message completes, and 8 bytes remain for the next call.
WireStep TakeWire(WireReader& reader, const uint8_t*& data, size_t& size, const WireSent& sent, LinkMessage& message) {
    if (reader.Error) return WIRE_FAILED;
    size_t whole = reader.Greeted ? LINK_MESSAGE_SIZE : LINK_GREETING_SIZE;
    size_t take = whole - reader.Have < size ? whole - reader.Have : size;
    std::memcpy(reader.Partial + reader.Have, data, take);
    reader.Have += take;
    data += take;
    size -= take;
    if (reader.Have < whole) return WIRE_MORE;
    reader.Have = 0;
    return reader.Greeted ? CheckMessage(reader, sent, message) : CheckGreeting(reader);
}

// An error is reported before an unfinished greeting, and that before a message cut short.
const char* WireEndReason(const WireReader& reader) {
    if (reader.Error) return reader.Error;
    if (!reader.Greeted) return "the partner closed the connection before its greeting was complete";
    if (reader.Have != 0) return "the partner's last message was cut short";
    return "the partner closed the link";
}
