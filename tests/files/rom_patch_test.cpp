// The three patch readers, with patches built here from the formats' rules:
// every IPS record kind and the length after the end marker, UPS's XOR runs
// and its checksums, BPS's four actions and its checksums, and what each
// refuses (a record past the patch's end, a write past 8 MB, a wrong
// checksum). The checksums here are computed bit by bit, not with zlib.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/rom_patch.h"

namespace {

using ByteList = std::vector<uint8_t>;

// The terminating zero is not included.
ByteList Text(const char* text) { return ByteList(text, text + std::char_traits<char>::length(text)); }

void Append(ByteList& to, const ByteList& more) {
    if (!more.empty()) to.insert(to.end(), more.begin(), more.end());
}

// Here 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
// XORed in only then; this is the same step as the branching form.
uint32_t BitwiseCrc32(const ByteList& data) {
    uint32_t c = ~0u;
    for (uint8_t b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Low byte first.
void AppendLe32(ByteList& to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to.push_back(uint8_t(value >> (8 * i)));
}

// The UPS/BPS number: 7 bits a byte, bit 7 on the last, minus one per byte before it.
ByteList Number(uint64_t v) {
    // Worked example for 300: x = 300 & 0x7F = 0x2C, v = 2, so 0x2C is pushed and v becomes 1;
    // then x = 1 and v = 0, so 0x81 ends it, matching the table.
    ByteList out;
    for (;;) {
        uint8_t x = v & 0x7F;
        v >>= 7;
        if (v == 0) {
            out.push_back(0x80 | x);
            return out;
        }
        out.push_back(x);
        v -= 1;
    }
}

// The three checksums that close a UPS or BPS patch.
ByteList Closed(ByteList body, const ByteList& source, const ByteList& target) {
    // The patch checksum is computed after the source and target checksums are appended, so it
    // covers everything but its own four bytes.
    AppendLe32(body, BitwiseCrc32(source));
    AppendLe32(body, BitwiseCrc32(target));
    AppendLe32(body, BitwiseCrc32(body));
    return body;
}

struct Outcome {
    bool Applied;
    ByteList Target;
    std::string Why;
};

template <typename Apply>
Outcome Patched(Apply apply, const ByteList& source, const ByteList& patch) {
    Outcome outcome;
    // Runs any of the three readers with the same argument order and gathers its result, output
    // and reason.
    outcome.Applied = apply(Bytes(source), Bytes(patch), outcome.Target, outcome.Why);
    return outcome;
}

// ---------------------------------------------------------------- numbers

TEST(PatchNumbers, DecodeTheTableOfTheFormat) {
    struct Case {
        uint64_t Value;
        ByteList Encoded;
    };
    const Case cases[] = {
        {0, {0x80}},           {1, {0x81}},           {127, {0xFF}},       {128, {0x00, 0x80}},
        {129, {0x01, 0x80}},   {300, {0x2C, 0x81}},   {16383, {0x7F, 0xFE}}, {16384, {0x00, 0xFF}},
        {16511, {0x7F, 0xFF}}, {16512, {0x00, 0x00, 0x80}}, {8388608, {0x00, 0x7F, 0x7E, 0x82}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Number(c.Value), c.Encoded) << c.Value;  // the test's own encoder agrees with the table
        size_t pos = 0;
        uint64_t value = 0;
        ASSERT_TRUE(ReadPatchNumber(Bytes(c.Encoded), pos, c.Encoded.size(), value)) << c.Value;
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(pos, c.Encoded.size());
        // Cut short, the number is refused.
        pos = 0;
        // One byte short drops the only byte with bit 7 set, so the reader runs out before the
        // number ends.
        EXPECT_FALSE(ReadPatchNumber(Bytes(c.Encoded), pos, c.Encoded.size() - 1, value)) << c.Value;
    }
    ByteList endless(12, 0x00);  // never a last byte: refused before the value overflows
    size_t pos = 0;
    uint64_t value = 0;
    EXPECT_FALSE(ReadPatchNumber(Bytes(endless), pos, endless.size(), value));
}

// ---------------------------------------------------------------- IPS

ByteList IpsRecord(uint32_t offset, const ByteList& data) {
    // Three-byte big-endian offset, two-byte big-endian size, then the data; a size of zero would
    // mark a run instead, so data must not be empty.
    ByteList r = {uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset), uint8_t(data.size() >> 8),
                  uint8_t(data.size())};
    Append(r, data);
    return r;
}

// A run has a size field of zero, then a two-byte big-endian length and the fill byte.
ByteList IpsRun(uint32_t offset, uint16_t length, uint8_t value) {
    return {uint8_t(offset >> 16), uint8_t(offset >> 8), uint8_t(offset), 0, 0, uint8_t(length >> 8), uint8_t(length),
            value};
}

// A three-byte tail after EOF gives the new length.
ByteList Ips(const std::vector<ByteList>& records, const ByteList& tail = {}) {
    ByteList patch = Text("PATCH");
    for (const ByteList& r : records) Append(patch, r);
    Append(patch, Text("EOF"));
    Append(patch, tail);
    return patch;
}

TEST(IpsPatch, AppliesPlainRecordsRunsAndTheNewLength) {
    ByteList source = Text("0123456789");
    struct Case {
        const char* Name;
        ByteList Patch;
        ByteList Target;
    };
    // Worked example: XY at 2 gives 01XY456789, three Z at 5 give 01XY4ZZZ89, and the cut to 7
    // gives 01XY4ZZ. For "a later record wins", ab at 1 gives 0ab3456789, then c at 2 gives
    // 0ac3456789.
    const Case cases[] = {
        // The worked example of the format: a plain record, a run, then a cut to 7 bytes.
        {"worked example", Ips({IpsRecord(2, Text("XY")), IpsRun(5, 3, 'Z')}, {0, 0, 7}), Text("01XY4ZZ")},
        {"no records", Ips({}), source},
        {"a later record wins", Ips({IpsRecord(1, Text("ab")), IpsRecord(2, Text("c"))}), Text("0ac3456789")},
        {"a record grows the end", Ips({IpsRecord(9, Text("xyz"))}), Text("012345678xyz")},
        {"a gap before a record reads zero", Ips({IpsRecord(12, Text("!"))}),
         [] { ByteList t = Text("0123456789"); t.push_back(0); t.push_back(0); t.push_back('!'); return t; }()},
        {"a run past the end", Ips({IpsRun(8, 4, '-')}), Text("01234567----")},
        {"a run of none writes nothing", Ips({IpsRun(20, 0, '-')}), source},
        {"EOF bytes as data are data", Ips({IpsRecord(0, Text("EOF"))}), Text("EOF3456789")},
        {"the same length", Ips({}, {0, 0, 10}), source},
        {"cut to nothing", Ips({}, {0, 0, 0}), ByteList{}},
    };
    for (const Case& c : cases) {
        // Every case starts from the same ten-byte source.
        Outcome o = Patched(ApplyIpsPatch, source, c.Patch);
        EXPECT_TRUE(o.Applied) << c.Name << ": " << o.Why;
        EXPECT_EQ(o.Target, c.Target) << c.Name;
    }
}

TEST(IpsPatch, RefusesBadAndTruncatedPatches) {
    ByteList source = Text("0123456789");
    ByteList good = Ips({IpsRecord(2, Text("XY"))});
    struct Case {
        const char* Name;
        ByteList Patch;
    };
    // The 8-byte cut is PATCH plus the three offset bytes; the 11-byte cut keeps one of two data
    // bytes. Offset 0x7FFFFF plus two bytes ends one past the limit, and a run from 0x7FFFF0 of
    // 0x20 bytes passes it too. A tail must be exactly three bytes and may not lengthen the file.
    const Case cases[] = {
        {"empty", {}},
        {"not PATCH", Text("PATCX")},
        {"no end marker", Text("PATCH")},
        {"end marker cut short", Text("PATCHEO")},
        {"record header cut short", ByteList(good.begin(), good.begin() + 8)},
        {"record data runs past the end", ByteList(good.begin(), good.begin() + 11)},
        {"run cut short", [] { ByteList p = Text("PATCH"); Append(p, {0, 0, 1, 0, 0, 0, 2}); return p; }()},
        {"writes past 8 MB", Ips({IpsRecord(0x7FFFFF, Text("ab"))})},
        {"a run past 8 MB", Ips({IpsRun(0x7FFFF0, 0x20, 1)})},
        {"a longer new length", Ips({}, {0, 0, 11})},
        {"one byte after the end", Ips({}, {0})},
        {"four bytes after the end", Ips({}, {0, 0, 0, 7})},
    };
    for (const Case& c : cases) {
        Outcome o = Patched(ApplyIpsPatch, source, c.Patch);
        EXPECT_FALSE(o.Applied) << c.Name;
        EXPECT_FALSE(o.Why.empty()) << c.Name;
    }
    // The largest output there is still applies.
    Outcome edge = Patched(ApplyIpsPatch, source, Ips({IpsRecord(0x7FFFFF, Text("a"))}));
    EXPECT_TRUE(edge.Applied) << edge.Why;
    // Offset 0x7FFFFF plus one byte gives 0x800000 bytes, which must equal LARGEST_PATCHED_ROM.
    EXPECT_EQ(edge.Target.size(), LARGEST_PATCHED_ROM);
}

// ---------------------------------------------------------------- UPS

// A UPS patch from a source and a target: hunks of changed bytes, each ended
// on the first unchanged byte, as the format describes its writers.
ByteList UpsPatch(const ByteList& source, const ByteList& target) {
    ByteList body = Text("UPS1");
    Append(body, Number(source.size()));
    Append(body, Number(target.size()));
    // Past a file's end its bytes count as zero, so a growing target's new bytes are written as
    // XOR with 0, which is the byte itself.
    size_t reach = std::max(source.size(), target.size());
    auto at = [](const ByteList& b, size_t i) -> uint8_t { return i < b.size() ? b[i] : 0; };
    size_t last = 0;
    for (size_t i = 0; i < reach;) {
        if (at(source, i) == at(target, i)) {
            ++i;
            continue;
        }
        // Each hunk starts with the distance from the end of the last hunk, then its XOR bytes,
        // then a zero.
        Append(body, Number(i - last));
        while (i < reach && at(source, i) != at(target, i)) {
            body.push_back(at(source, i) ^ at(target, i));
            ++i;
        }
        body.push_back(0);
        // The zero that ends a hunk stands for the unchanged byte at i, which the reader also
        // steps over, so the next skip counts from i + 1. For abcdef to abXYef: skip 2, XOR bytes
        // for c/X and d/Y, then 0, and last becomes 5.
        last = i + 1;
        ++i;
    }
    return Closed(body, source, target);
}

TEST(UpsPatch, TheWorkedExampleIsTheFormatsBytes) {
    ByteList source = Text("hello world"), target = Text("hellO wOrld!!");
    ByteList expected = {0x55, 0x50, 0x53, 0x31, 0x8B, 0x8D, 0x84, 0x20, 0x00, 0x81, 0x20, 0x00, 0x82, 0x21,
                         0x21, 0x00, 0x85, 0x11, 0x4A, 0x0D, 0x61, 0xD1, 0x36, 0x28, 0x1A, 0x56, 0x33, 0x1E};
    // The writer must yield exactly the expected bytes before they are applied, so the encoder and
    // the reader are checked against the same patch.
    EXPECT_EQ(UpsPatch(source, target), expected);
    Outcome o = Patched(ApplyUpsPatch, source, expected);
    EXPECT_TRUE(o.Applied) << o.Why;
    EXPECT_EQ(o.Target, target);
}

TEST(UpsPatch, AppliesXorRunsThatGrowAndShrink) {
    struct Case {
        const char* Name;
        ByteList Source, Target;
    };
    const Case cases[] = {
        {"unchanged", Text("abcdef"), Text("abcdef")},
        {"one run in the middle", Text("abcdef"), Text("abXYef")},
        {"runs at both ends", Text("abcdef"), Text("Xbcdeg")},
        {"grows", Text("abc"), Text("abcdefgh")},
        {"shrinks", Text("abcdefgh"), Text("abZ")},
        {"every byte", Text("abcd"), Text("ABCD")},
    };
    for (const Case& c : cases) {
        // Each patch is made from its own pair and must reproduce the target exactly.
        Outcome o = Patched(ApplyUpsPatch, c.Source, UpsPatch(c.Source, c.Target));
        EXPECT_TRUE(o.Applied) << c.Name << ": " << o.Why;
        EXPECT_EQ(o.Target, c.Target) << c.Name;
    }
}

TEST(UpsPatch, RefusesWrongChecksumsAndHunksPastTheEnd) {
    ByteList source = Text("hello world"), target = Text("hellO wOrld!!");
    ByteList good = UpsPatch(source, target);
    // Flips the low bit of one byte and leaves the checksums as they were.
    auto flipped = [&](size_t at) {
        ByteList p = good;
        p[at] ^= 0x01;
        return p;
    };
    // A body changed after its checksums were computed: the patch's own CRC no longer matches.
    ByteList body(good.begin(), good.end() - 12);
    // Writes the given source and target checksums with a correct patch checksum, so only the
    // altered one is wrong.
    auto closedWith = [&](uint32_t sourceCrc, uint32_t targetCrc) {
        ByteList p = body;
        AppendLe32(p, sourceCrc);
        AppendLe32(p, targetCrc);
        AppendLe32(p, BitwiseCrc32(p));
        return p;
    };
    // Both files are 4 bytes, and the skip of 5 puts the single XOR byte past the end of both.
    ByteList pastEnd = Text("UPS1");
    Append(pastEnd, Number(4));
    Append(pastEnd, Number(4));
    Append(pastEnd, Number(5));  // skip past both files
    Append(pastEnd, {0x41, 0x00});
    ByteList four = Text("abcd");
    struct Case {
        const char* Name;
        ByteList Source, Patch;
    };
    // Byte 7 lies in the first hunk, after the 4-byte magic and the one-byte sizes and skip.
    // Dropping the last body byte removes the zero ending the last hunk, so its run reaches into
    // the checksums. The 17-byte cut is one less than magic, two one-byte sizes and the 12
    // checksum bytes.
    const Case cases[] = {
        {"source checksum", source, closedWith(BitwiseCrc32(source) ^ 1, BitwiseCrc32(target))},
        {"target checksum", source, closedWith(BitwiseCrc32(source), BitwiseCrc32(target) ^ 1)},
        {"patch checksum", source, flipped(good.size() - 1)},
        {"a changed body byte", source, flipped(7)},
        {"another source", Text("hello World"), good},
        {"not UPS1", source, [&] { ByteList p = good; p[3] = '2'; return p; }()},
        {"shorter than the smallest", source, ByteList(good.begin(), good.begin() + 17)},
        {"a hunk runs past the patch's end", source, Closed(ByteList(body.begin(), body.end() - 1), source, target)},
        {"a change past both files", four, Closed(pastEnd, four, four)},
        {"a target past 8 MB", source,
         [&] { ByteList p = Text("UPS1"); Append(p, Number(11)); Append(p, Number(LARGEST_PATCHED_ROM + 1));
               return Closed(p, source, target); }()},
    };
    for (const Case& c : cases) {
        Outcome o = Patched(ApplyUpsPatch, c.Source, c.Patch);
        EXPECT_FALSE(o.Applied) << c.Name;
        // Every refusal must also give a reason.
        EXPECT_FALSE(o.Why.empty()) << c.Name;
    }
}

// ---------------------------------------------------------------- BPS

ByteList Action(uint8_t kind, uint64_t length) { return Number(((length - 1) << 2) | kind); }
ByteList Offset(int64_t delta) { return Number(uint64_t(delta < 0 ? -delta : delta) << 1 | (delta < 0 ? 1 : 0)); }

// Magic, source size, target size, then a metadata length of zero.
ByteList BpsHead(size_t sourceSize, size_t targetSize) {
    ByteList p = Text("BPS1");
    Append(p, Number(sourceSize));
    Append(p, Number(targetSize));
    Append(p, Number(0));
    return p;
}

TEST(BpsPatch, TheWorkedExampleUsesAllFourActions) {
    ByteList source = Text("abcdefgh"), target = Text("abcXYefXYefabbbb");
    ByteList body = BpsHead(8, 16);
    Append(body, Action(0, 3));                        // SourceRead "abc"
    Append(body, Action(1, 2));                        // TargetRead "XY"
    Append(body, Text("XY"));
    Append(body, Action(2, 2));                        // SourceCopy +4: "ef"
    Append(body, Offset(4));
    // The target offset starts at 0, so +3 points at the X that TargetRead wrote.
    Append(body, Action(3, 4));                        // TargetCopy +3: "XYef"
    Append(body, Offset(3));
    // After the SourceCopy above the source offset is 6, so -6 returns it to 0.
    Append(body, Action(2, 2));                        // SourceCopy -6: "ab"
    Append(body, Offset(-6));
    // The target offset is 7 after the TargetCopy above, so +5 is 12, the b just written; each
    // copied byte is read after it is written, giving bbb.
    Append(body, Action(3, 3));                        // TargetCopy +5, overlapping: "bbb"
    Append(body, Offset(5));
    ByteList patch = Closed(body, source, target);
    ByteList expected = {0x42, 0x50, 0x53, 0x31, 0x88, 0x90, 0x80, 0x88, 0x85, 0x58, 0x59, 0x86, 0x88, 0x8F, 0x86, 0x86,
                         0x8D, 0x8B, 0x8A, 0x50, 0x2A, 0xEF, 0xAE, 0xE3, 0x30, 0x2E, 0x60, 0x2F, 0x6E, 0x0C, 0xCD};
    EXPECT_EQ(patch, expected);
    Outcome o = Patched(ApplyBpsPatch, source, patch);
    EXPECT_TRUE(o.Applied) << o.Why;
    EXPECT_EQ(o.Target, target);

    // Metadata is skipped.
    ByteList withMeta = Text("BPS1");
    Append(withMeta, Number(8));
    Append(withMeta, Number(16));
    Append(withMeta, Number(3));
    Append(withMeta, Text("<x>"));
    // Skipping 7 bytes drops the original head: four magic bytes and three one-byte numbers.
    Append(withMeta, ByteList(body.begin() + 7, body.end()));
    o = Patched(ApplyBpsPatch, source, Closed(withMeta, source, target));
    EXPECT_TRUE(o.Applied) << o.Why;
    EXPECT_EQ(o.Target, target);
}

TEST(BpsPatch, RefusesActionsOutsideTheirBuffersAndWrongChecksums) {
    ByteList source = Text("abcdefgh");
    // Each body builds `target` (or tries to) from `source`; the checksums are right.
    auto patchOf = [&](size_t targetSize, const std::vector<ByteList>& actions, const ByteList& target) {
        ByteList body = BpsHead(source.size(), targetSize);
        for (const ByteList& a : actions) Append(body, a);
        return Closed(body, source, target);
    };
    ByteList four = Text("abcd");
    auto cat = [](ByteList a, const ByteList& b) { Append(a, b); return a; };
    ByteList good = patchOf(4, {Action(0, 4)}, four);
    // The good patch without its 12 checksum bytes.
    ByteList goodBody(good.begin(), good.end() - 12);
    struct Case {
        const char* Name;
        ByteList Patch;
    };
    // A target read of 40 bytes would reach past the patch data. At output 0 nothing can be copied
    // from the target. After one byte, offset 1 points at the byte being written. Two of four
    // bytes leaves the output short. The 0x00 offset has no closing byte before the checksums. The
    // 18-byte cut is one less than the smallest patch, and metadata of 100 bytes passes the end.
    const Case cases[] = {
        {"source read past the source", patchOf(10, {Action(0, 10)}, Text("abcdefgh\0\0"))},
        {"an action past the target", patchOf(4, {Action(0, 5)}, four)},
        {"target read past the patch", patchOf(4, {Action(1, 40)}, four)},
        {"source copy before the source", patchOf(2, {cat(Action(2, 2), Offset(-1))}, Text("ab"))},
        {"source copy past the source", patchOf(2, {cat(Action(2, 2), Offset(7))}, Text("hh"))},
        {"target copy of nothing yet", patchOf(2, {cat(Action(3, 2), Offset(0))}, Text("ab"))},
        {"target copy ahead of the output", patchOf(4, {Action(0, 1), cat(Action(3, 3), Offset(1))}, four)},
        {"actions end early", patchOf(4, {Action(0, 2)}, four)},
        {"an action cut short", patchOf(4, {cat(Action(2, 4), ByteList{0x00})}, four)},
        {"target checksum", patchOf(4, {Action(0, 4)}, Text("abce"))},
        {"source checksum", [&] { ByteList p = goodBody; AppendLe32(p, BitwiseCrc32(source) ^ 1);
                                  AppendLe32(p, BitwiseCrc32(four)); AppendLe32(p, BitwiseCrc32(p)); return p; }()},
        {"patch checksum", [&] { ByteList p = good; p.back() ^= 0x80; return p; }()},
        {"a target past 8 MB", patchOf(LARGEST_PATCHED_ROM + 1, {}, four)},
        {"not BPS1", [&] { ByteList p = good; p[0] = 'C'; return p; }()},
        {"shorter than the smallest", ByteList(good.begin(), good.begin() + 18)},
        {"metadata past the end", [&] { ByteList p = Text("BPS1"); Append(p, Number(8)); Append(p, Number(4));
                                        Append(p, Number(100)); return Closed(p, source, four); }()},
    };
    for (const Case& c : cases) {
        Outcome o = Patched(ApplyBpsPatch, source, c.Patch);
        EXPECT_FALSE(o.Applied) << c.Name;
        EXPECT_FALSE(o.Why.empty()) << c.Name;
    }
    // The good patch still applies, so each refusal above comes from its one change.
    Outcome o = Patched(ApplyBpsPatch, source, good);
    EXPECT_TRUE(o.Applied) << o.Why;
    EXPECT_EQ(o.Target, four);
}

}  // namespace
