// Writes tool/text/cp932_table.cpp, the tool's table from code page 932 to
// Unicode, on the standard output, from the C library's iconv (CP932 to
// UTF-16BE) asked about every byte and every pair of bytes. Run once when
// the table is made, from the source folder after the test preset:
//   build/tests/make_cp932_table > tool/text/cp932_table.cpp
// The suite runs it again and compares its output with the committed file.
// Exits with status 77 where iconv knows no CP932, and 1 where its CP932
// does not keep ASCII as it is, which the tool relies on.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int NO_CP932 = 77;
constexpr int CODES_PER_LINE = 12;

// The one UTF-16 unit that `bytes` (all of them) convert to; 0 when they
// are no single character.
std::uint16_t CodeUnitOf(iconv_t converter, const unsigned char* bytes, std::size_t length) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), length > 1 ? static_cast<char>(bytes[1]) : '\0'};
    char out[8];
    char* from = in;
    char* to = out;
    std::size_t left = length;
    std::size_t room = sizeof out;
    if (iconv(converter, &from, &left, &to, &room) == static_cast<std::size_t>(-1) || left != 0 ||
        sizeof out - room != 2) {
        return 0;
    }
    return static_cast<std::uint16_t>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
}

struct Row {
    int firstTrail = 0;
    std::vector<std::uint16_t> codes;  // from firstTrail on, 0 for no character
};

// The pairs that lead byte `lead` begins, from its first character to its
// last.
Row RowOf(iconv_t converter, int lead) {
    Row row;
    std::vector<std::uint16_t> all(256);
    int first = 256;
    int last = -1;
    for (int trail = 1; trail < 256; ++trail) {
        const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
        all[trail] = CodeUnitOf(converter, pair, 2);
        if (all[trail] != 0) {
            first = first < trail ? first : trail;
            last = trail;
        }
    }
    if (last >= first) {
        row.firstTrail = first;
        row.codes.assign(all.begin() + first, all.begin() + last + 1);
    }
    return row;
}

void PrintCodes(const std::vector<std::uint16_t>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::printf("%s0x%04X,", i % CODES_PER_LINE == 0 ? "    " : " ", codes[i]);
        if (i % CODES_PER_LINE == CODES_PER_LINE - 1 || i + 1 == codes.size()) {
            std::printf("\n");
        }
    }
}

void PrintTable(iconv_t converter) {
    std::vector<std::uint16_t> singles;
    std::vector<Row> rows;
    std::size_t pairCodes = 0;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const auto single = static_cast<unsigned char>(byte);
        singles.push_back(CodeUnitOf(converter, &single, 1));
        rows.push_back(RowOf(converter, byte));
        pairCodes += rows.back().codes.size();
    }
    std::printf(
        "// Made by tool/text/make_cp932_table.cpp from the C library's iconv, not\n"
        "// by hand: code page 932's characters beyond ASCII, as cp932_table.h says.\n"
        "#include \"text/cp932_table.h\"\n\n"
        "// clang-format off\n"
        "const std::uint16_t CP932_SINGLE_BYTES[128] = {\n");
    PrintCodes(singles);
    std::printf("};\n\nconst Cp932Row CP932_ROWS[128] = {\n");
    std::size_t start = 0;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const Row& row = rows[byte - 0x80];
        std::printf("    {%zu, 0x%02X, %zu},  // 0x%02X\n", row.codes.empty() ? 0 : start, row.firstTrail,
                    row.codes.size(), byte);
        start += row.codes.size();
    }
    std::printf("};\n\nconst std::uint16_t CP932_PAIRS[%zu] = {\n", pairCodes);
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const Row& row = rows[byte - 0x80];
        if (!row.codes.empty()) {
            std::printf("    // 0x%02X 0x%02X-0x%02zX\n", byte, row.firstTrail, row.firstTrail + row.codes.size() - 1);
            PrintCodes(row.codes);
        }
    }
    std::printf("};\n// clang-format on\n");
}

bool KeepsAscii(iconv_t converter) {
    for (int byte = 1; byte < 0x80; ++byte) {
        const auto single = static_cast<unsigned char>(byte);
        if (CodeUnitOf(converter, &single, 1) != byte) {
            std::fprintf(stderr, "make_cp932_table: iconv's CP932 turns byte 0x%02X into another character\n", byte);
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    iconv_t converter = iconv_open("UTF-16BE", "CP932");
    // iconv_open says it failed with the value -1 as an iconv_t.
    if (converter == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        std::fprintf(stderr, "make_cp932_table: no CP932 in iconv here\n");
        return NO_CP932;
    }
    const bool ascii = KeepsAscii(converter);
    if (ascii) {
        PrintTable(converter);
    }
    iconv_close(converter);
    return ascii ? 0 : 1;
}
