// The link protocol's reader fed a hostile partner's bytes, in pieces of
// varying sizes. Its counts of what this side sent come from the input too.
// Whatever comes, the reader must stay within its buffer, hand over only
// messages that keep the rules, and stop for good at the first broken one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "link/link_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    WireSent sent;
    sent.Transfers = data[0];
    sent.Replies = data[1];
    size_t piece = data[2] % 16 + 1;
    data += 3;
    size -= 3;
    WireReader reader;
    uint32_t transfers = 0;
    bool failed = false;
    while (size > 0) {
        size_t chunk = size < piece ? size : piece;
        const uint8_t* at = data;
        size_t left = chunk;
        while (left > 0) {
            LinkMessage m;
            WireStep step = TakeWire(reader, at, left, sent, m);
            if (failed && step != WIRE_FAILED) std::abort();  // nothing more after a broken rule
            if (step == WIRE_FAILED) {
                if (!reader.Error) std::abort();
                failed = true;
                break;
            }
            if (reader.Have >= LINK_GREETING_SIZE) std::abort();
            if (step != WIRE_MESSAGE) continue;
            if (m.Kind == LINK_TRANSFER) {
                if (m.Sequence != transfers++ || uint64_t(transfers) > uint64_t(sent.Replies) + LINK_MOST_IN_FLIGHT) std::abort();
            } else if (m.Kind != LINK_REPLY || m.Sequence >= sent.Transfers) {
                std::abort();
            }
        }
        data += chunk;
        size -= chunk;
    }
    (void)WireEndReason(reader);
    return 0;
}
