#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messages.h"

namespace {

constexpr int MAX_IMAGE_NUMBER = 64;
// Long options without a short form, past every letter.
constexpr int ENCODING_OPTION = 0x100;

// "+": options end at the first operand, whatever POSIXLY_CORRECT says, so
// the parser never reorders the caller's arguments.
constexpr char SHORT_OPTIONS[] = "+:hVlnd:i:p:";
const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"list", no_argument, nullptr, 'l'},
    {"directory", required_argument, nullptr, 'd'},
    {"image", required_argument, nullptr, 'i'},
    {"encoding", required_argument, nullptr, ENCODING_OPTION},
    {"put", required_argument, nullptr, 'p'},
    {"dry-run", no_argument, nullptr, 'n'},
    {nullptr, 0, nullptr, 0},
};

// "d88cut: " and the problem, with the argument at fault quoted as given,
// then where to find help.
ParseResult OptionError(const char* problem, const char* quoted = nullptr, const char* after = "") {
    if (quoted == nullptr) {
        ReportError("d88cut: %s\nTry 'd88cut --help' for more information.\n", problem);
    } else {
        ReportError("d88cut: %s'%s'%s\nTry 'd88cut --help' for more information.\n", problem, quoted, after);
    }
    return ParseResult::Failed;
}

// The long name of the option whose letter is `letter`.
const char* LongName(int letter) {
    for (const option& entry : LONG_OPTIONS) {
        if (entry.val == letter) {
            return entry.name;
        }
    }
    return "";
}

// How many long options begin with the name in `argument` ("--name" or
// "--name=value").
int LongOptionsMatching(const char* argument) {
    const char* name = argument + 2;
    const std::size_t length = std::strcspn(name, "=");
    int matches = 0;
    for (const option& entry : LONG_OPTIONS) {
        matches += entry.name != nullptr && std::strncmp(entry.name, name, length) == 0 ? 1 : 0;
    }
    return matches;
}

// An option that the parser did not take, in `argument`, the argument it
// was reading: a long one is named as given, a short one by its letter.
ParseResult UnknownOption(const char* argument) {
    if (std::strncmp(argument, "--", 2) != 0) {
        const char shortForm[] = {'-', static_cast<char>(optopt), '\0'};
        return OptionError("unknown option ", shortForm);
    }
    const int matches = LongOptionsMatching(argument);
    if (matches > 1) {
        return OptionError("option ", argument, " is ambiguous");
    }
    if (matches == 1 && std::strchr(argument, '=') != nullptr) {
        return OptionError("option ", argument, " takes no value");
    }
    return OptionError("unknown option ", argument);
}

ParseResult MissingValue(int letter) {
    if (letter == ENCODING_OPTION) {
        return OptionError("option '--encoding' needs a value");
    }
    const char shortForm[] = {'-', static_cast<char>(letter), '\0'};
    char after[64];
    std::snprintf(after, sizeof after, " (--%s) needs a value", LongName(letter));
    return OptionError("option ", shortForm, after);
}

// A decimal number from 1 to MAX_IMAGE_NUMBER, nothing else.
bool ParseImageNumber(const char* text, int& number) {
    if (text[0] < '0' || text[0] > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > MAX_IMAGE_NUMBER) {
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

// Whether `text` is `name` but for the case of its ASCII letters, whatever
// the locale says.
bool SameNameInAnyCase(const char* text, const char* name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *name != '\0'; ++text, ++name) {
        if (lower(*text) != *name) {
            return false;
        }
    }
    return *text == '\0';
}

// The names people give the two encodings, in any case.
bool ParseEncoding(const char* text, Encoding& encoding) {
    const struct {
        const char* name;
        Encoding encoding;
    } names[] = {
        {"auto", Encoding::Auto},
        {"utf-8", Encoding::Utf8},
        {"utf8", Encoding::Utf8},
        {"sjis", Encoding::ShiftJis},
        {"shift_jis", Encoding::ShiftJis},
        {"shift-jis", Encoding::ShiftJis},
        {"cp932", Encoding::ShiftJis},
    };
    for (const auto& name : names) {
        if (SameNameInAnyCase(text, name.name)) {
            encoding = name.encoding;
            return true;
        }
    }
    return false;
}

// Whether `mode` may be set, with -h, -V and -l exclusive of each other.
bool SetMode(Options& options, Mode mode) {
    if (options.mode != Mode::Cut && options.mode != mode) {
        return false;
    }
    options.mode = mode;
    return true;
}

}  // namespace

const char* ProgramName(int argc, const char* const* argv) {
    return argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut";
}

ParseResult ParseOptions(int argc, const char* const* argv, Options& options) {
    options = Options{};
    // 0 starts glibc's and MinGW-w64's parsers afresh, whatever a call
    // before this one left.
    optind = 0;
    opterr = 0;
    // With "+" the parser only reads the array, so it is safe to hand it
    // the caller's constant one.
    char* const* arguments = const_cast<char* const*>(argv);
    int letter = 0;
    // The argument that the parser reads next, even in the middle of a group
    // of short options, where optind has not yet moved past it.
    int reading = 1;
    while (argc > 0 && (letter = getopt_long(argc, arguments, SHORT_OPTIONS, LONG_OPTIONS, nullptr)) != -1) {
        switch (letter) {
        case 'h':
        case 'V':
        case 'l':
            if (!SetMode(options, letter == 'h' ? Mode::Help : letter == 'V' ? Mode::Version
                                                                             : Mode::List)) {
                return OptionError("use only one of --help, --version and --list");
            }
            break;
        case 'd':
            if (optarg[0] == '\0') {
                return MissingValue(letter);
            }
            options.directory = optarg;
            break;
        case 'i':
            if (optarg[0] == '\0') {
                return MissingValue(letter);
            }
            if (!ParseImageNumber(optarg, options.imageNumber)) {
                return OptionError("the image number is a whole number from 1 to 64, not ", optarg);
            }
            break;
        case 'p':
            if (optarg[0] == '\0') {
                return MissingValue(letter);
            }
            options.putTarget = optarg;
            break;
        case 'n':
            options.dryRun = true;
            break;
        case ENCODING_OPTION:
            if (optarg[0] == '\0') {
                return MissingValue(letter);
            }
            if (!ParseEncoding(optarg, options.encoding)) {
                return OptionError("the encoding is auto, utf-8 (utf8) or sjis (shift_jis, shift-jis, cp932), not ", optarg);
            }
            break;
        case ':':
            // MinGW-w64's parser also comes here for a value given to an
            // option that takes none.
            if (std::strncmp(argv[reading], "--", 2) == 0 && std::strchr(argv[reading], '=') != nullptr) {
                return UnknownOption(argv[reading]);
            }
            return MissingValue(optopt);
        default:
            return UnknownOption(argv[reading]);
        }
        reading = optind;
    }
    const int first = argc > 0 ? optind : 0;
    const bool anyOption = first > 1;
    if (options.mode == Mode::List && options.directory != nullptr) {
        return OptionError("--directory does not go with --list, which writes no file");
    }
    if (options.putTarget != nullptr) {
        if (options.mode != Mode::Cut) {
            return OptionError("--put does not go with --help, --version or --list");
        }
        options.mode = Mode::Put;
    } else if (options.dryRun) {
        return OptionError("--dry-run goes only with --put");
    }
    if (options.mode == Mode::Help || options.mode == Mode::Version) {
        return ParseResult::Run;
    }
    const int operands = argc - first;
    if (operands != 1) {
        if (!anyOption) {
            return ParseResult::UsageLine;
        }
        return OptionError(operands == 0 ? "no image file named" : "name only one image file");
    }
    options.image = argv[first];
    return ParseResult::Run;
}
