// The one bounded read that every file from outside goes through.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_read.h"
#include "support/test_support.h"

namespace {

// The i / 251 term shifts the pattern so it does not repeat every 256 bytes; a piece read into the
// wrong place would then fail the equality check.
std::vector<uint8_t> Counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

TEST(FileRead, ReadsWholeFilesAndOneByteMoreThanTheBound) {
    struct Case {
        const char* Name;
        size_t Size;
        size_t Limit;
        size_t Expected;  // bytes read
    };
    // Reading stops one byte past the limit, so with a limit of 16 a result of 17 bytes means too
    // large while 16 means it fits; 300000 bytes with a limit of 200000 gives 200001.
    const Case cases[] = {
        {"empty", 0, 16, 0},
        {"below the bound", 10, 16, 10},
        {"exactly the bound", 16, 16, 16},
        {"one byte over", 17, 16, 17},
        {"far over: one byte more than the bound, not the whole file", 300000, 16, 17},
        {"over, with the bound beyond one read's piece", 300000, 200000, 200001},
        {"a large file under the bound, read in pieces", 300000, 1u << 20, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> content = Counting(c.Size);
        std::string path = WriteTempFile("bounded.bin", content);
        std::vector<uint8_t> out;
        std::string error;
        // FILE_READ is returned even when the bound is exceeded; the caller tells that case by the
        // size read.
        ASSERT_EQ(ReadFileBounded(path.c_str(), c.Limit, out, &error), FILE_READ) << error;
        ASSERT_EQ(out.size(), c.Expected);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), content.begin()));
    }
}

TEST(FileRead, TellsAMissingFileFromOneThatCannotBeRead) {
    std::vector<uint8_t> out{1, 2, 3};
    std::string error;
    // The error text is the system's message, and out is emptied of its earlier contents.
    EXPECT_EQ(ReadFileBounded((TempDir() + "/no-such-file").c_str(), 16, out, &error), FILE_MISSING);
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_TRUE(out.empty());

    // A folder opens, but reading it fails.
    out = {1, 2, 3};
    // Opening a folder succeeds, so only the read step reports the failure.
    EXPECT_EQ(ReadFileBounded(TempDir().c_str(), 16, out, &error), FILE_READ_FAILED);
    EXPECT_EQ(error, "Is a directory");
    EXPECT_TRUE(out.empty());
}

}  // namespace
