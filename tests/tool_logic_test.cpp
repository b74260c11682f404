// The tool's logic called in this process, for what no process can be
// started with or show.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "cli/run.h"
#include "d88builder.h"
#include "disk/cut_names.h"
#include "disk/labels.h"
#include "disk/master_layout.h"
#include "expected_lines.h"
#include "files/output_files.h"
#include "in_process.h"
#include "platform/paths.h"
#include "testsupport.h"
#include "text/catalogue.h"
#include "text/shift_jis.h"
#include "text/shown_path.h"

namespace fs = std::filesystem;

namespace {

// Paths in the lines: as they are, unless a byte would break the line or
// the terminal; then quoted for a shell, as GNU coreutils quote them. On a
// stream of Shift_JIS, in Shift_JIS where it has every character, and each
// character it lacks escaped byte by byte, so that the line stays in one
// encoding.
TEST(Messages, PathsThatWouldBreakALineAreQuoted) {
    constexpr ShownEncoding UTF8 = ShownEncoding::Utf8;
    constexpr ShownEncoding SJIS = ShownEncoding::ShiftJis;
    const struct {
        const char* what;
        ShownEncoding encoding;
        std::string path;
        std::string shown;
    } cases[] = {
        {"a plain name", UTF8, "disk.d88", "disk.d88"},
        {"spaces and a quote stay as they are", UTF8, "my disk's.d88", "my disk's.d88"},
        {"UTF-8 stays as it is", UTF8, u8"\u30c7\u30a3\u30b9\u30af/caf\u00e9.d88", u8"\u30c7\u30a3\u30b9\u30af/caf\u00e9.d88"},
        {"a line end", UTF8, "a\nb.d88", "'a'$'\\n''b.d88'"},
        {"a tab and an escape byte", UTF8, "a\t\x1b[31m", "'a'$'\\t\\033''[31m'"},
        {"DEL", UTF8, "a\x7f", "'a'$'\\177'"},
        {"a byte of no UTF-8 character", UTF8, "a\xff.d88", "'a'$'\\377''.d88'"},
        {"a cut UTF-8 character", UTF8, "a\xe3\x83", "'a'$'\\343\\203'"},
        {"an overlong slash", UTF8, "a\xc0\xaf.d88", "'a'$'\\300\\257''.d88'"},
        {"an overlong form of three bytes", UTF8, "\xe0\x80\xaf", "$'\\340\\200\\257'"},
        {"a surrogate", UTF8, "a\xed\xa0\x80.d88", "'a'$'\\355\\240\\200''.d88'"},
        {"past U+10FFFF", UTF8, "\xf4\x90\x80\x80", "$'\\364\\220\\200\\200'"},
        {"a quote in a quoted name", UTF8, "it's\n", "'it'\\''s'$'\\n'"},
        {"a line end first", UTF8, "\nx", "$'\\n''x'"},
        {"a control of U+0080 to U+009F", UTF8,
         "a\xc2\x9b"
         "1m",
         "'a'$'\\302\\233''1m'"},
        {"U+00A0, past them, as it is", UTF8, "a\xc2\xa0", "a\xc2\xa0"},
        {"ASCII as it is in Shift_JIS, the backslash and tilde too", SJIS, "a\\b~'c", "a\\b~'c"},
        {"Japanese in Shift_JIS", SJIS, u8"\u30c7\u30a3\u30b9\u30af/a.d88", "\x83\x66\x83\x42\x83\x58\x83\x4e/a.d88"},
        {"half-width katakana in one byte", SJIS, u8"\uff71\uff9f", "\xb1\xdf"},
        {"an accented letter escaped", SJIS, u8"caf\u00e9.d88", "'caf'$'\\303\\251''.d88'"},
        {"a circled digit of code page 932's own rows, escaped", SJIS, u8"\u2460", "$'\\342\\221\\240'"},
        {"an emoji escaped", SJIS, u8"\U0001F600", "$'\\360\\237\\230\\200'"},
        {"the wave dash as JIS maps it", SJIS, u8"\u301c", "\x81\x60"},
        {"the fullwidth tilde as code page 932 maps it", SJIS, u8"\uff5e", "\x81\x60"},
        {"a second byte that is a backslash, in quotes", SJIS, u8"\u30bd\n", "'\x83\x5c'$'\\n'"},
        {"a quote beside Shift_JIS, escaped with it", SJIS, u8"\u8868's\u00e9", "'\x95\x5c'\\''s'$'\\303\\251'"},
        {"an overlong slash in Shift_JIS", SJIS, "a\xc0\xaf", "'a'$'\\300\\257'"},
        {"a surrogate in Shift_JIS", SJIS, "\xed\xbf\xbf", "$'\\355\\277\\277'"},
        {"a byte of no UTF-8 character in Shift_JIS", SJIS, "\x83\x66", "$'\\203''f'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownPathIn(c.path.c_str(), c.encoding), c.shown) << c.what;
    }
    const std::string longPath = std::string(MAX_PATH_LENGTH + 10, 'a') + "\n";
    const std::string shown = ShownPath(longPath.c_str());
    EXPECT_EQ(shown, "'" + std::string(MAX_PATH_LENGTH, 'a') + "'...") << "a path past the longest is cut";
    const std::string plain = "disk.d88";
    EXPECT_EQ(ShownPathIn(plain.c_str(), SJIS), plain.c_str()) << "a path of plain ASCII is not copied";
}

// Values from the command line: always in quotes, as given where nothing
// in them would break the line, otherwise in the quoted form of a path.
// One line may show two, with a path or not.
TEST(Messages, ValuesAreQuotedAsGivenOrAsPaths) {
    const struct {
        const char* what;
        ShownEncoding encoding;
        std::string value;
        std::string shown;
    } cases[] = {
        {"a plain value", ShownEncoding::Utf8, "fr", "'fr'"},
        {"a quote and spaces as given", ShownEncoding::Utf8, "it's a value", "'it's a value'"},
        {"UTF-8 as given", ShownEncoding::Utf8, u8"\u65e5\u672c", u8"'\u65e5\u672c'"},
        {"empty", ShownEncoding::Utf8, "", "''"},
        {"a line end", ShownEncoding::Utf8, "x\ny", "'x'$'\\n''y'"},
        {"an escape first", ShownEncoding::Utf8, "\x1b[2J", "$'\\033''[2J'"},
        {"a byte of no UTF-8 character", ShownEncoding::Utf8, "-\xff", "'-'$'\\377'"},
        {"Japanese in Shift_JIS, in quotes", ShownEncoding::ShiftJis, u8"\u65e5\u672c", "'\x93\xfa\x96\x7b'"},
        {"an accented letter escaped in Shift_JIS", ShownEncoding::ShiftJis, u8"fran\u00e7ais", "'fran'$'\\303\\247''ais'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownValueIn(c.value.c_str(), c.encoding), c.shown) << c.what;
    }
    const char* value = ShownValue("a\n");
    const char* path = ShownPath("b\n");
    EXPECT_STREQ(value, "'a'$'\\n'") << "a value and a path in one line";
    EXPECT_STREQ(path, "'b'$'\\n'");
    const std::string longValue(MAX_PATH_LENGTH + 10, 'v');
    EXPECT_EQ(ShownValue(longValue.c_str()), "'" + std::string(MAX_PATH_LENGTH, 'v') + "'...") << "a value past the longest is cut";
}

// A program name that would break the usage line is quoted as a path is.
TEST(CommandLine, UsageLineShowsTheProgramNameQuoted) {
    const char* const argv[] = {"d88\x1b]0;x\a", nullptr};
    ::testing::internal::CaptureStderr();
    const int status = RunD88Cut(1, argv);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Usage: 'd88'$'\\033'']0;x'$'\\a' [d88file]\nTry 'd88cut --help' for more information.\n");
    EXPECT_EQ(status, 1);
}

// An argument list without even a program name, which POSIX allows.
TEST(CommandLine, EmptyArgumentListNamesTheTool) {
    const char* const argv[] = {nullptr};
    ::testing::internal::CaptureStderr();
    const int status = RunD88Cut(0, argv);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Usage: d88cut [d88file]\nTry 'd88cut --help' for more information.\n");
    EXPECT_EQ(status, 1);
}

// The parser is started afresh on every call, however the one before ended
// (here inside a group of short options), and reads the caller's array
// without reordering it, options after operands included.
TEST(CommandLine, EachCallParsesItsOwnArguments) {
    const char* const stopped[] = {"d88cut", "-lx", "image.d88", nullptr};
    const char* const operandsAround[] = {"d88cut", "a.d88", "-l", "b.d88", nullptr};
    const char* const operandsOnly[] = {"d88cut", "a.d88", "b.d88", nullptr};
    const char* const version[] = {"d88cut", "-V", nullptr};
    const std::vector<const char*> asGiven(std::begin(operandsAround), std::end(operandsAround));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunD88Cut(3, stopped), 1);
    EXPECT_EQ(RunD88Cut(4, operandsAround), 1);
    EXPECT_EQ(RunD88Cut(3, operandsOnly), 1);
    EXPECT_EQ(RunD88Cut(2, version), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "d88cut " D88CUT_VERSION "\n");
    EXPECT_EQ(err,
              "d88cut: unknown option '-x'\nTry 'd88cut --help' for more information.\n"
              "d88cut: name only one image file\nTry 'd88cut --help' for more information.\n"
              "Usage: d88cut [d88file]\nTry 'd88cut --help' for more information.\n");
    EXPECT_EQ(std::vector<const char*>(std::begin(operandsAround), std::end(operandsAround)), asGiven);
}

// The system's iconv, from code page 932 unless told, for a second opinion
// on the tool's own table; not known() where it has no such encoding.
class ByIconv {
public:
    explicit ByIconv(const char* to, const char* from = "CP932") : converter(iconv_open(to, from)) {}
    ~ByIconv() {
        if (known()) {
            iconv_close(converter);
        }
    }
    ByIconv(const ByIconv&) = delete;
    ByIconv& operator=(const ByIconv&) = delete;
    bool known() const { return converter != reinterpret_cast<iconv_t>(-1); }
    // All of `text` converted, or "(no character)" where iconv refuses it.
    std::string Convert(const std::string& text) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        std::string in = text;
        std::string out(4 * text.size() + 4, '\0');
        char* from = in.data();
        char* to = out.data();
        std::size_t left = in.size();
        std::size_t room = out.size();
        const std::size_t result = iconv(converter, &from, &left, &to, &room);
        out.resize(out.size() - room);
        return result == static_cast<std::size_t>(-1) ? "(no character)" : out;
    }

private:
    iconv_t converter;
};

// Each Japanese line is stated once, in Shift_JIS; its UTF-8 form on a
// terminal must be the same text. The oldest lines are those the tool has
// always written.
TEST(JapaneseLines, ConvertToTheSameTextAsIconvGives) {
    ByIconv iconvUtf8("UTF-8");
    if (!iconvUtf8.known()) {
        GTEST_SKIP() << "no CP932 in iconv here";
    }
    EXPECT_EQ(TextOf(Line::OpenFailed).japanese, OPEN_FAILED);
    EXPECT_EQ(TextOf(Line::MasterRecognised).japanese, A_LINE);
    EXPECT_EQ(TextOf(Line::DataRecognised).japanese, B_LINE);
    EXPECT_EQ(TextOf(Line::UserRecognised).japanese, U_LINE);
    std::vector<std::string> lines;
    for (int i = 0; i < LineCount(); ++i) {
        lines.emplace_back(TextOf(static_cast<LineNumber>(i)).japanese);
    }
    for (const std::string& line : lines) {
        char converted[512];
        ASSERT_TRUE(ShiftJisToUtf8(line.c_str(), converted, sizeof converted)) << line;
        EXPECT_EQ(converted, iconvUtf8.Convert(line));
    }
}

// A stream of Shift_JIS holds the Japanese lines as they are: each is
// plain Shift_JIS, which iconv's SHIFT_JIS reads whole, as it reads the
// paths beside them.
TEST(JapaneseLines, ArePlainShiftJis) {
    ByIconv fromShiftJis("UTF-8", "SHIFT_JIS");
    if (!fromShiftJis.known()) {
        GTEST_SKIP() << "no SHIFT_JIS in iconv here";
    }
    for (int i = 0; i < LineCount(); ++i) {
        const std::string line = TextOf(static_cast<LineNumber>(i)).japanese;
        EXPECT_NE(fromShiftJis.Convert(line), "(no character)") << line;
    }
}

// The way back from UTF-8, for paths: every character the tool writes in
// Shift_JIS reads back through iconv's SHIFT_JIS, and every character that
// iconv writes in Shift_JIS beyond ASCII the tool writes in the same bytes
// (iconv's yen sign and overline, which it writes as 0x5C and 0x7E, are
// ASCII's backslash and tilde in code page 932, and are escaped).
TEST(ShiftJis, CharactersAsIconvWritesThem) {
    ByIconv toShiftJis("SHIFT_JIS", "UTF-8");
    ByIconv fromShiftJis("UTF-8", "SHIFT_JIS");
    if (!toShiftJis.known() || !fromShiftJis.known()) {
        GTEST_SKIP() << "no SHIFT_JIS in iconv here";
    }
    int wrong = 0;
    int written = 0;
    for (char32_t codePoint = 0x80; codePoint <= 0xFFFF; ++codePoint) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            continue;
        }
        char utf8[3];
        const int utf8Length = PutUtf8(codePoint, utf8);
        char bytes[2];
        const int length = PutShiftJis(codePoint, bytes);
        const std::string mine(bytes, static_cast<std::size_t>(length));
        const std::string theirs = toShiftJis.Convert(std::string(utf8, static_cast<std::size_t>(utf8Length)));
        const bool iconvWritesIt = theirs != "(no character)" && static_cast<unsigned char>(theirs[0]) >= 0x80;
        const bool readsBack = length == 0 || fromShiftJis.Convert(mine) != "(no character)";
        written += length > 0 ? 1 : 0;
        if (((iconvWritesIt && mine != theirs) || !readsBack) && ++wrong <= 5) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(codePoint) << ": " << ::testing::PrintToString(mine)
                          << ", iconv " << ::testing::PrintToString(theirs);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(written, 6000) << "JIS X 0208 and the half-width katakana";
}

// printf's conversions of a format, in order: "%s %lld" gives "s lld".
std::string Conversions(const std::string& format) {
    std::string found;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        std::size_t end = i + 1;
        while (end < format.size() && std::string("diouxXsc%").find(format[end]) == std::string::npos) {
            ++end;
        }
        found += format.substr(i + 1, end - i) + " ";
        i = end;
    }
    return found;
}

// Every line takes the same values in both languages, in the same order,
// and the table has a row for each.
TEST(JapaneseLines, TakeTheValuesOfTheirEnglish) {
    ASSERT_EQ(LineCount(), static_cast<int>(LineNumber::MergedNotWhole) + 1);
    for (int i = 0; i < LineCount(); ++i) {
        const LineText& text = TextOf(static_cast<LineNumber>(i));
        SCOPED_TRACE(text.english);
        EXPECT_EQ(Conversions(text.english), Conversions(text.japanese));
        EXPECT_EQ(std::string(text.english).back() == '\n', std::string(text.japanese).back() == '\n');
    }
}

// The text converted whole, or nothing: bytes that make no character, or
// too little room for the text and its terminator.
TEST(JapaneseLines, ConvertWholeOrNotAtAll) {
    const struct {
        const char* what;
        const char* text;
        std::size_t room;
        const char* converted;  // null where the conversion fails
    } cases[] = {
        {"ASCII, the backslash and tilde kept", "\\~", 3, "\\~"},
        {"a half-width katakana", "\xb1", 4, u8"\uff71"},
        {"a character whose second byte is a backslash", "\x83\x5c", 4, u8"\u30bd"},
        {"room for the text and no terminator", "ABC", 3, nullptr},
        {"no room at all", "", 0, nullptr},
        {"a character of three bytes without room", "A\x82\xa0", 4, nullptr},
        {"a lead byte at the end", "AB\x83", 16, nullptr},
        {"a lead byte of no pairs", "\x85\x40", 16, nullptr},
        {"a byte that is no character", "\xa0", 16, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char out[16] = "untouched";
        ASSERT_LE(c.room, sizeof out);
        EXPECT_EQ(ShiftJisToUtf8(c.text, out, c.room), c.converted != nullptr);
        if (c.converted != nullptr) {
            EXPECT_STREQ(out, c.converted);
        }
    }
}

// Every byte, alone and before every other byte, starts the character that
// iconv's CP932 makes of it, or none where it makes none: the generated
// table and the lookup in it, checked together.
TEST(Cp932Table, EveryByteAndPairAsIconvHasIt) {
    ByIconv iconvUtf16("UTF-16BE");
    if (!iconvUtf16.known()) {
        GTEST_SKIP() << "no CP932 in iconv here";
    }
    // The one UTF-16 unit of iconv's answer; 0 for none, or for more.
    const auto unitOf = [](const std::string& utf16) {
        const auto byte = [&utf16](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf16[i])); };
        return utf16.size() == 2 ? (byte(0) << 8) | byte(1) : 0;
    };
    int wrong = 0;
    int pairs = 0;
    for (int lead = 1; lead < 0x100; ++lead) {
        const char32_t single = unitOf(iconvUtf16.Convert(std::string(1, static_cast<char>(lead))));
        for (int trail = 0; trail < 0x100; ++trail) {
            const char text[] = {static_cast<char>(lead), static_cast<char>(trail), '\0'};
            const char32_t pair = unitOf(iconvUtf16.Convert(std::string(text, 2)));
            const Cp932Character expected = single != 0 ? Cp932Character{single, 1}
                                            : pair != 0 ? Cp932Character{pair, 2}
                                                        : Cp932Character{0, 0};
            const Cp932Character got = DecodeCp932(text);
            pairs += expected.length == 2 ? 1 : 0;
            if ((got.length != expected.length || (got.length != 0 && got.codePoint != expected.codePoint)) && ++wrong <= 5) {
                ADD_FAILURE() << std::hex << "bytes 0x" << lead << " 0x" << trail << ": U+"
                              << static_cast<unsigned>(got.codePoint) << " of " << got.length << " bytes, iconv U+"
                              << static_cast<unsigned>(expected.codePoint) << " of " << expected.length;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(pairs, 7000) << "a table of the whole code page";
}

// The layouts the tool can hold: an area larger than a buffer, or a series
// too short for its own table, would be read past the buffer's end.
TEST(Layout, FitsOnlyWhereEveryAreaFitsItsBuffer) {
    const MasterArea tooLong{"LONG", DRIVER_AREA.start, AREA_BUFFER_SIZE + 1, AreaUse::WholeFile};
    const MasterArea whole{"WHOLE", DRIVER_AREA.start, AREA_BUFFER_SIZE, AreaUse::WholeFile};
    const MasterArea shortSeries{"SHORT", MA_AREA.start, TITLE_LAYOUT.ItemTableSize() - 1, AreaUse::ItemSeries};
    const MasterArea justTable{"TABLE", MA_AREA.start, TITLE_LAYOUT.ItemTableSize(), AreaUse::ItemSeries};
    const MasterArea nine[MAX_AREAS + 1] = {DRIVER_AREA, DRIVER_AREA, DRIVER_AREA, DRIVER_AREA, DRIVER_AREA,
                                            DRIVER_AREA, DRIVER_AREA, DRIVER_AREA, DRIVER_AREA};
    const struct {
        const char* what;
        MasterLayout layout;
        bool fits;
    } cases[] = {
        {"the title's", TITLE_LAYOUT, true},
        {"an area of a whole buffer", {&whole, 1, TITLE_LAYOUT.sectors, 30}, true},
        {"an area one byte past a buffer", {&tooLong, 1, TITLE_LAYOUT.sectors, 30}, false},
        {"a series of just its table", {&justTable, 1, TITLE_LAYOUT.sectors, 30}, true},
        {"a series shorter than its table", {&shortSeries, 1, TITLE_LAYOUT.sectors, 30}, false},
        {"more items than the model keeps", {TITLE_AREAS, 4, TITLE_LAYOUT.sectors, MAX_SERIES_ITEMS + 1}, false},
        {"more areas than the model keeps", {nine, MAX_AREAS + 1, TITLE_LAYOUT.sectors, 30}, false},
        {"no area", {TITLE_AREAS, 0, TITLE_LAYOUT.sectors, 30}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayoutFits(c.layout), c.fits) << c.what;
    }
}

// An unbuffered (or line-buffered) standard output fails at the write
// itself and leaves nothing for the final flush to fail on: the lost lines
// must still be reported.
TEST(StandardOutput, WriteThatFailsBeforeTheFinalFlushIsAnError) {
    std::FILE* const realOut = stdout;
    const std::string device = testsupport::FullDevice();
    std::FILE* const full = device.empty() ? nullptr : std::fopen(device.c_str(), "wb");
    if (full == nullptr) {
        GTEST_SKIP() << "no device node may be made here";
    }
    std::setvbuf(full, nullptr, _IONBF, 0);
    stdout = full;
    const InProcessRun run = RunInScratchFolder(testimage::MasterDisk(8).ToImage().Serialize());
    stdout = realOut;
    std::fclose(full);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("d88cut: cannot write standard output: ", 0), 0u) << run.err;
    EXPECT_EQ(testsupport::ListDir(testsupport::ScratchDir()).size(), 63u) << "the image and the 62 files";
}

// Descriptors open in this process.
std::size_t OpenDescriptors() {
    const fs::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(fs::begin(entries), fs::end(entries)));
}

// The run closes the image file it opened before it returns, whatever its
// mode and however it ends, as a process's end would close it: a harness
// that runs the tool many times holds no file of an earlier run.
TEST(Run, ClosesTheImageFileBeforeItReturns) {
    const struct {
        const char* what;
        std::vector<const char*> options;
    } cases[] = {
        {"a cut", {}},
        {"a list", {"--list"}},
        {"a list as JSON", {"--list", "--json"}},
        {"a put", {"--put=NEW.d88"}},
        {"a dry run of a put", {"--dry-run", "--put=OTHER.d88"}},
        {"an image number past the file's images", {"-i", "9"}},
    };
    const testimage::Bytes image = testimage::MasterDisk(8).ToImage().Serialize();
    const std::size_t before = OpenDescriptors();
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        const InProcessRun run = RunInScratchFolder(image, c.options);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(OpenDescriptors(), before) << c.what << ": " << run.err;
    }
}

// The names near the cut's: one of them but for case, an extension or a
// copy suffix, or a series' prefix with a number of another form.
TEST(CutNames, NearNamesAreToldFromTheCutsAndFromOthers) {
    const struct {
        const char* name;
        NameKind kind;
    } cases[] = {
        {"DRIVER", NameKind::CutName},
        {"MA001", NameKind::CutName},
        {"MB030", NameKind::CutName},
        {"driver", NameKind::CaseOnly},
        {"Ma007", NameKind::CaseOnly},
        {"MA007.bin", NameKind::NearMiss},
        {"MA007.", NameKind::NearMiss},
        {"MA007.bin.bak", NameKind::NearMiss},
        {"EFFECT.txt", NameKind::NearMiss},
        {"MA007 (1)", NameKind::NearMiss},
        {"MA007 (12).bin", NameKind::NearMiss},
        {"DRIVER - Copy", NameKind::NearMiss},
        {"DRIVER - copy (3)", NameKind::NearMiss},
        {"MB003 copy", NameKind::NearMiss},
        {"MA31", NameKind::NearMiss},
        {"MA7", NameKind::NearMiss},
        {"mb0007", NameKind::NearMiss},
        {"MA000", NameKind::NearMiss},
        {"MA031", NameKind::NearMiss},
        {"MA123456789", NameKind::NearMiss},
        {"MA1234567890", NameKind::Other},
        {"MA", NameKind::Other},
        {"MA.bin", NameKind::Other},
        {"MAP", NameKind::Other},
        {"MA-007", NameKind::Other},
        {"MA007x", NameKind::Other},
        {"MA007 ()", NameKind::Other},
        {"MA007(1)", NameKind::Other},
        {"EFFECTS", NameKind::Other},
        {".MA007", NameKind::Other},
        {"notes.txt", NameKind::Other},
        {"", NameKind::Other},
        {"MC001", NameKind::Other},
    };
    for (const auto& c : cases) {
        ItemName cutName{};
        EXPECT_EQ(KindOfName(c.name, TITLE_LAYOUT, cutName), c.kind) << c.name;
    }
    ItemName cutName{};
    ASSERT_EQ(KindOfName("mB012", TITLE_LAYOUT, cutName), NameKind::CaseOnly);
    EXPECT_STREQ(cutName.text, "MB012") << "the name it stands for";
}

}  // namespace

// The folder part of a path runs to its last separator, which it keeps: a
// name alone has none, and the name after it is never part of it.
TEST(FolderPart, RunsToTheLastSeparator) {
    const struct {
        const char* path;
        std::size_t length;
    } cases[] = {
        {"NEW.d88", 0},
        {"", 0},
        {"/", 1},
        {"out/", 4},
        {"out/NEW.d88", 4},
        {"a//b", 3},
        {"/tmp/a b/\xC3\xB1.d88", 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderPartLength(c.path), c.length) << c.path;
    }
}

// A name too long for the folder's room has no path at all, so that it is
// refused, never written into the current folder instead of DIR.
TEST(DiskFolder, ANameLongerThanItsRoomHasNoPath) {
    const std::string folder = testsupport::ScratchDir() + "/out";
    DiskFolder output(folder.c_str());
    ASSERT_TRUE(output.Prepare());
    EXPECT_EQ(std::string(output.At("MA007").path), folder + "/MA007");
    EXPECT_EQ(output.At("A_NAME_OF_SEVENTEEN").path, nullptr);
    EXPECT_EQ(std::string(output.At("MB030").path), folder + "/MB030");
}
