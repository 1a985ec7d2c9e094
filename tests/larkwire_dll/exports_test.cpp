// The DLL as an application sees it: its export table read from the file, and calls through
// its exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "larkwire.h"

namespace {

// Checks the built DLL from two sides. PeFile loads the DLL's bytes and walks its PE headers by
// hand to list the named exports, and the first test compares them with this table, position by
// position, so the table's order matters as much as its names. The second test calls a few exports
// through larkwire.h and checks the codes they return. Offsets found in the headers are relative
// virtual addresses, which pass through Offset before they can index the bytes.
const char* const kExports[] = {
    "CPCL_Abort",        "CPCL_AddAlign",      "CPCL_AddBarCodeA",    "CPCL_AddBarCodeText",
    "CPCL_AddBarCodeW",  "CPCL_AddBox",        "CPCL_AddImageA",      "CPCL_AddImageData",
    "CPCL_AddImageW",    "CPCL_AddLabel",      "CPCL_AddLine",        "CPCL_AddPDF417A",
    "CPCL_AddPDF417W",   "CPCL_AddQRCodeA",    "CPCL_AddQRCodeW",     "CPCL_AddText",
    "CPCL_AddTextW",     "CPCL_NextLabelPos",  "CPCL_PostFeed",       "CPCL_PreFeed",
    "CPCL_Print",        "CPCL_SetDensity",    "CPCL_SetFontSize",    "CPCL_SetLeftMargin",
    "CPCL_SetSpeed",     "CPCL_SetTextBold",   "CPCL_SetTextSpacing", "CPCL_SetTextUnderline",
    "QelFormatErrorA",   "QelFormatErrorW",    "QelPortClose",        "QelPortOpenA",
    "QelPortOpenW",      "QelPrinterCreatorA", "QelPrinterCreatorS",  "QelPrinterCreatorW",
    "QelPrinterDestroy", "QelReadData",        "QelReadDataEOF",      "QelWriteData",
};

// A name from the export name table paired with its final ordinal, the export directory's base
// already added.
struct Export {
    std::string name;
    uint32_t ordinal;
};

// The named exports of a 32-bit PE file, in the order of its name table; empty when the file is
// not one.
class PeFile {
  public:
    // A file that cannot be opened leaves bytes_ empty; the first header read then throws
    // std::out_of_range from Byte, which fails the test.
    explicit PeFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }

    uint16_t Machine() const { return U16(Header() + 4); }

    std::vector<Export> NamedExports(uint32_t& ordinalBase) const {
        // The optional header starts after the 4-byte PE signature and the 20-byte COFF header.
        const size_t optional = Header() + 24;
        if (U16(optional) != 0x10B) return {};  // PE32
        // In PE32 the data directories start 96 bytes into the optional header, and the export
        // table is the first of them.
        const uint32_t directory = Offset(U32(optional + 96));
        const uint32_t count = U32(directory + 24);
        const uint32_t names = Offset(U32(directory + 32));
        const uint32_t ordinals = Offset(U32(directory + 36));
        ordinalBase = U32(directory + 16);
        std::vector<Export> exports;
        for (uint32_t i = 0; i < count; ++i) {
            const char* name =
                reinterpret_cast<const char*>(&bytes_.at(Offset(U32(names + 4 * i))));
            // The ordinal table holds 16-bit indexes without the base: index 0 with base 1 is
            // ordinal 1.
            exports.push_back({name, ordinalBase + U16(ordinals + 2 * i)});
        }
        return exports;
    }

  private:
    size_t Header() const { return U32(0x3C); }

    // The file offset of a relative virtual address, through the section table.
    uint32_t Offset(uint32_t rva) const {
        const size_t header = Header();
        const uint16_t sections = U16(header + 6);
        // The section table follows the optional header, whose size is a field of the COFF header
        // and so is read, not assumed.
        const size_t table = header + 24 + U16(header + 20);
        for (uint16_t s = 0; s < sections; ++s) {
            const size_t entry = table + 40u * s;
            const uint32_t address = U32(entry + 12);
            const uint32_t size = std::max(U32(entry + 8), U32(entry + 16));
            // For a section at address 0x1000 with its raw data at 0x400, rva 0x1010 gives 0x410.
            if (rva >= address && rva < address + size) return rva - address + U32(entry + 20);
        }
        return 0;
    }

    uint16_t U16(size_t at) const { return static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8); }
    // The upper half is widened to unsigned before the shift, so a set top bit does not overflow
    // an int.
    uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed.
    uint8_t Byte(size_t at) const { return static_cast<uint8_t>(bytes_.at(at)); }

    std::vector<char> bytes_;
};

TEST(LarkwireDll, ExportsTheFortyNamesWithOrdinalsInTheirByteOrder) {
    const PeFile dll(LARKWIRE_DLL);
    ASSERT_EQ(dll.Machine(), 0x14C);  // i386
    uint32_t base = 0;
    const std::vector<Export> exports = dll.NamedExports(base);
    EXPECT_EQ(base, 1u);
    ASSERT_EQ(exports.size(), std::size(kExports));
    for (size_t i = 0; i < exports.size(); ++i) {
        EXPECT_EQ(exports[i].name, kExports[i]);  // undecorated: no '_' or "@n"
        EXPECT_EQ(exports[i].ordinal, i + 1) << exports[i].name;
        if (i > 0) {
            // Checks the expected table itself: strcmp order puts "CPCL_AddBarCodeText" before
            // "CPCL_AddBarCodeW" because 'T' is less than 'W'.
            EXPECT_LT(std::strcmp(kExports[i - 1], kExports[i]), 0);
        }
    }
}

TEST(LarkwireDll, AnswersThroughItsExports) {
    char text[256] = {};
    ASSERT_EQ(QelFormatErrorA(QEL_ERR_PARAM, 9, text, 0, sizeof text), 0);
    EXPECT_EQ(std::string(text), "Parameter is error. Please check the parameter is corrected.");
    void* handle = nullptr;
    EXPECT_EQ(QelPrinterCreatorA(&handle, "NoSuchModel"), QEL_ERR_UNKNOWN_MODEL);
    EXPECT_EQ(QelPrinterDestroy(nullptr), QEL_ERR_HANDLE);
    EXPECT_EQ(CPCL_Print(nullptr), QEL_ERR_HANDLE);
}

}  // namespace
