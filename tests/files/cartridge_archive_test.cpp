// Cartridges in archives: .zip, .7z and .gz files made here with libarchive's
// writer load as the bare file does (the same picture after the same frames),
// the cartridge is the first entry with a cartridge's name, and damaged,
// empty, oversized or cartridge-less archives are refused with a reason while
// the running cartridge goes on. The names of a cartridge's own files.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <string>
#include <vector>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "door/battery_save.h"
#include "memory/cartridge.h"
#include "files/cartridge_archive.h"
#include "files/cartridge_file.h"
#include "files/cartridge_stem.h"
#include "support/test_support.h"

namespace {

// One archive member to write: the path stored for it in the archive, which may include folders,
// and its contents.
struct Entry {
    std::string Name;
    std::vector<uint8_t> Bytes;
};

// STORED_ZIP writes entries uncompressed, so their bytes appear verbatim in the file and can be
// found and altered; GZIP writes a single raw stream, so it can hold only one entry.
enum class Kind { ZIP, STORED_ZIP, SEVEN_ZIP, GZIP };

// Writes the entries (one, for gzip) with libarchive's writer.
void WriteArchive(const std::string& path, Kind kind, const std::vector<Entry>& entries) {
    archive* writer = archive_write_new();
    if (kind == Kind::ZIP || kind == Kind::STORED_ZIP) archive_write_set_format_zip(writer);
    if (kind == Kind::STORED_ZIP) archive_write_zip_set_compression_store(writer);
    if (kind == Kind::SEVEN_ZIP) archive_write_set_format_7zip(writer);
    // The raw format writes just the entry's data through the gzip filter, so each gzip file made
    // here is given exactly one entry.
    if (kind == Kind::GZIP) {
        archive_write_add_filter_gzip(writer);
        archive_write_set_format_raw(writer);
    }
    // An ASSERT in a void helper returns only from the helper; the calling test goes on but is
    // marked failed.
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK) << archive_error_string(writer);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.Name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The declared size must equal what archive_write_data then writes, and the assertion two
        // lines below checks that it does.
        archive_entry_set_size(entry, la_int64_t(e.Bytes.size()));
        ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
        ASSERT_EQ(archive_write_data(writer, e.Bytes.data(), e.Bytes.size()), la_ssize_t(e.Bytes.size()));
        archive_entry_free(entry);
    }
    // Closing flushes what the formats keep at the end, such as the zip central directory and the
    // gzip trailer; without it the files would be incomplete.
    archive_write_close(writer);
    archive_write_free(writer);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector, which is why the test asserts that the ROM read is
    // not empty.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Wraps the path in single quotes so it stays one argument on the command line given to
// RunHeadless.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TEST(CartridgeArchive, ZipSevenZipAndGzipLoadAsTheBareFile) {
    std::string dir = TempDir();
    std::vector<uint8_t> rom = ReadBytes(TestRomPath("app_picture"));
    ASSERT_FALSE(rom.empty());
    std::vector<uint8_t> text = {'h', 'i', '\n'};
    // Other entries come first; the cartridge's name is in capitals and in a folder.
    WriteArchive(dir + "/picture.zip", Kind::ZIP, {{"readme.txt", text}, {"carts/PICTURE.GB", rom}, {"b.gbc", text}});
    // The mixed-case .Cgb extension must also count as a cartridge name.
    WriteArchive(dir + "/picture.7z", Kind::SEVEN_ZIP, {{"readme.txt", text}, {"picture.Cgb", rom}});
    WriteArchive(dir + "/picture.gb.gz", Kind::GZIP, {{"picture.gb", rom}});

    // Every run uses the same options, so identical standard output means the same frames were
    // produced.
    std::string options = " --frames 20 --no-save --frame-hash";
    RunResult bare = RunHeadless(Quoted(TestRomPath("app_picture")) + options);
    ASSERT_EQ(bare.ExitCode, 0) << bare.Err;
    for (const char* name : {"picture.zip", "picture.7z", "picture.gb.gz"}) {
        RunResult packed = RunHeadless(Quoted(dir + "/" + name) + options);
        EXPECT_EQ(packed.ExitCode, 0) << name << ": " << packed.Err;
        EXPECT_EQ(packed.Out, bare.Out) << name;
        std::vector<uint8_t> image;
        std::string why;
        // The image unpacked by ReadCartridgeFile must equal the original bytes, which checks the
        // extraction directly and not only through the picture.
        ASSERT_TRUE(ReadCartridgeFile((dir + "/" + name).c_str(), LARGEST_CARTRIDGE, image, &why)) << why;
        EXPECT_EQ(image, rom) << name;
    }
}

TEST(CartridgeArchive, RefusalsSayWhyAndTheRunningCartridgeGoesOn) {
    std::string dir = TempDir();
    std::vector<uint8_t> rom = MakeRomImage(2, 0x00, 0x00, 0x00, "PACKED");
    WriteArchive(dir + "/good.zip", Kind::ZIP, {{"game.gb", rom}});
    WriteArchive(dir + "/good.gz", Kind::GZIP, {{"game.gb", rom}});
    // The good files' bytes are kept so the truncated and altered copies below can be made from
    // them.
    std::vector<uint8_t> zip = ReadBytes(dir + "/good.zip"), gz = ReadBytes(dir + "/good.gz");

    // The cases, each a file made from the good ones or from nothing.
    WriteArchive(dir + "/nocart.zip", Kind::ZIP, {{"game.txt", rom}, {"gb", rom}, {"game.gba", rom}});
    WriteArchive(dir + "/nocart.7z", Kind::SEVEN_ZIP, {{"notes.txt", rom}});
    std::vector<uint8_t> huge(LARGEST_ARCHIVE_ENTRY + 1, 0x00);  // packs to a few KB
    // The entry is one byte over LARGEST_ARCHIVE_ENTRY, so it is the unpacked size, not the small
    // packed file, that must be refused.
    WriteArchive(dir + "/huge.zip", Kind::ZIP, {{"huge.gb", huge}});
    WriteArchive(dir + "/huge.gz", Kind::GZIP, {{"huge.gb", huge}});
    // A quarter of the zip loses its end, where the central directory lies; half of the gzip loses
    // its trailer.
    WriteBytes(dir + "/truncated.zip", std::vector<uint8_t>(zip.begin(), zip.begin() + zip.size() / 4));
    WriteBytes(dir + "/truncated.gz", std::vector<uint8_t>(gz.begin(), gz.begin() + gz.size() / 2));
    // A wrong CRC-32: a byte of a stored (uncompressed) entry changed, and the gzip trailer's CRC.
    WriteArchive(dir + "/stored.zip", Kind::STORED_ZIP, {{"game.gb", rom}});
    std::vector<uint8_t> badZip = ReadBytes(dir + "/stored.zip");
    std::string packed(badZip.begin(), badZip.end());
    // The entry is stored, so the ROM title lies in the file as plain text; changing one of its
    // bytes leaves every header intact and only the CRC-32 disagrees.
    size_t title = packed.find("PACKED");
    ASSERT_NE(title, std::string::npos);
    badZip[title] = 'Q';
    WriteBytes(dir + "/badcrc.zip", badZip);
    std::vector<uint8_t> badGz = gz;
    // A gzip file ends with the CRC-32 and then the size, four bytes each, so size minus 8 is the
    // first CRC byte.
    badGz[gz.size() - 8] ^= 0xFF;
    WriteBytes(dir + "/badcrc.gz", badGz);
    WriteBytes(dir + "/empty.zip", {});
    WriteBytes(dir + "/empty.gz", {});
    // The file has a .gz name but holds the bare ROM bytes.
    WriteBytes(dir + "/plain.gz", rom);  // not compressed at all
    WriteBytes(dir + "/text.zip", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});

    struct Case {
        const char* File;
        const char* Says;  // part of the reason
    };
    const Case cases[] = {
        {"nocart.zip", "no .gb, .gbc or .cgb file"},
        {"nocart.7z", "no .gb, .gbc or .cgb file"},
        {"huge.zip", "larger than 8 MB"},
        {"huge.gz", "larger than 8 MB"},
        {"truncated.zip", "damaged"},
        {"truncated.gz", "damaged"},
        {"badcrc.zip", "damaged"},
        {"badcrc.gz", "damaged"},
        {"empty.zip", "empty"},
        {"empty.gz", "empty"},
        {"plain.gz", "not a gzip"},
        {"text.zip", "damaged"},
    };

    FreshMachine();
    StartMachine();
    std::string why;
    // A zip load must set the cartridge title from the ROM made above.
    ASSERT_TRUE(LoadCartridgeFile((dir + "/good.zip").c_str(), &why)) << why;
    EXPECT_STREQ(Machine.CartTitle, "PACKED");
    ASSERT_TRUE(LoadCartridgeFile((dir + "/good.gz").c_str(), &why)) << why;
    // The image of the last good load; each refusal below must leave Machine.RomImage pointing
    // here, meaning the running cartridge was not replaced.
    const uint8_t* running = Machine.RomImage;
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.File;
        why.clear();
        // The reason is cleared before each call, so the reason tested below comes from
        // LoadCartridgeFile alone.
        EXPECT_FALSE(CheckCartridgeFile(path.c_str(), &why)) << c.File;
        why.clear();
        EXPECT_FALSE(LoadCartridgeFile(path.c_str(), &why)) << c.File;
        // Each reason must name the refused file and contain the case's phrase.
        EXPECT_NE(why.find(c.File), std::string::npos) << why;
        EXPECT_NE(why.find(c.Says), std::string::npos) << c.File << ": " << why;
        EXPECT_EQ(Machine.RomImage, running) << c.File;
    }
    EXPECT_STREQ(Machine.CartTitle, "PACKED");
}

TEST(CartridgeStem, ArchivesAndCartridgesGiveTheSameNames) {
    struct Case {
        const char* Rom;
        const char* Stem;
    };
    const Case cases[] = {
        {"/g/game.gb", "/g/game"},          {"/g/game.gbc", "/g/game"},       {"/g/game.zip", "/g/game"},
        {"/g/game.7z", "/g/game"},          {"/g/game.gb.gz", "/g/game"},     {"/g/game.GBC.GZ", "/g/game"},
        {"/g/game.cgb.zip", "/g/game"},     {"/g/game.gz", "/g/game"},        {"/g/game.tar.gz", "/g/game.tar"},
        {"/g/game.v1.gb", "/g/game.v1"},    {"/g/game", "/g/game"},           {"/g.d/game", "/g.d/game"},
        {"/g/.hidden", "/g/.hidden"},       {"/g/.gb.zip", "/g/.gb"},         {"game.zip", "game"},
    };
    // Both a cartridge extension and an archive extension are removed, in any case, but .tar.gz
    // loses only .gz; dots in folder names and a lone leading-dot name are kept.
    for (const Case& c : cases) EXPECT_EQ(CartridgeStem(c.Rom), c.Stem) << c.Rom;
    // Save and state paths are built from the stem, so an archive and its bare cartridge share the
    // same files.
    EXPECT_EQ(BatterySavePath("/g/game.zip"), "/g/game.sav");
    EXPECT_EQ(BatterySavePath("/g/game.gb.gz"), "/g/game.sav");
    EXPECT_EQ(StateSlotPath("/g/game.7z", 2), "/g/game.ss2");
}

}  // namespace
