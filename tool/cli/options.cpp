#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "d88format.h"
#include "disk/ascii_case.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// The reader finds at most this many images in a file.
constexpr int MAX_IMAGE_NUMBER = d88::MAX_DISKS;
// Long options without a short form, past every letter.
constexpr int ENCODING_OPTION = 0x100;
constexpr int JSON_OPTION = 0x101;
constexpr int LANG_OPTION = 0x102;
// A command's option without a short form: this and its row's index.
constexpr int COMMAND_OPTION = 0x200;

// "-": each operand comes back in order as option 1, so options may follow
// the image while the parser never reorders the caller's arguments, whatever
// POSIXLY_CORRECT says. '--' still ends the options. The commands' letters
// follow.
constexpr char SHARED_SHORT_OPTIONS[] = "-:nsd:i:";
constexpr int OPERAND = 1;
const option SHARED_LONG_OPTIONS[] = {
    {"directory", required_argument, nullptr, 'd'},
    {"image", required_argument, nullptr, 'i'},
    {"encoding", required_argument, nullptr, ENCODING_OPTION},
    {"dry-run", no_argument, nullptr, 'n'},
    {"json", no_argument, nullptr, JSON_OPTION},
    {"lang", required_argument, nullptr, LANG_OPTION},
    {"salvage", no_argument, nullptr, 's'},
};
constexpr int SHARED_LONG_COUNT = static_cast<int>(std::size(SHARED_LONG_OPTIONS));

// The most commands that a table may hold.
constexpr int MAX_COMMANDS = 16;

// The options of one parse: the commands' and the shared ones, as the
// parser takes them.
struct OptionSet {
    const CommandTable* commands;
    char shortOptions[sizeof SHARED_SHORT_OPTIONS + std::size_t{2} * MAX_COMMANDS];
    option longOptions[MAX_COMMANDS + SHARED_LONG_COUNT + 1];
};
OptionSet optionSet;

// What the parser returns for the option of row `k`.
int LetterOf(const CommandTable& commands, int k) {
    const char letter = commands.rows[k].letter;
    return letter != '\0' ? static_cast<unsigned char>(letter) : COMMAND_OPTION + k;
}

// The options of `commands`, and the shared ones, into the set. A table
// of more rows than it holds, or with no command for a command line that
// names none, is a fault of the caller's and stops the process.
void MakeOptionSet(const CommandTable& commands) {
    if (commands.count > MAX_COMMANDS || commands.Default() == nullptr) {
        std::abort();
    }
    OptionSet& set = optionSet;
    set.commands = &commands;
    char* letters = std::copy_n(SHARED_SHORT_OPTIONS, sizeof SHARED_SHORT_OPTIONS - 1, set.shortOptions);
    option* entry = set.longOptions;
    for (int k = 0; k < commands.count; ++k) {
        const CommandRow& row = commands.rows[k];
        // The command of a command line that names none has no option.
        if (row.name == nullptr) {
            continue;
        }
        const int argument = row.value != nullptr ? required_argument : no_argument;
        if (row.letter != '\0') {
            *letters++ = row.letter;
            if (argument == required_argument) {
                *letters++ = ':';
            }
        }
        *entry++ = option{row.name, argument, nullptr, LetterOf(commands, k)};
    }
    *letters = '\0';
    entry = std::copy_n(SHARED_LONG_OPTIONS, SHARED_LONG_COUNT, entry);
    *entry = option{nullptr, 0, nullptr, 0};
}

// The command whose option the parser returned as `letter`; null for
// another option.
const CommandRow* CommandOf(int letter) {
    const CommandTable& commands = *optionSet.commands;
    for (int k = 0; k < commands.count; ++k) {
        if (commands.rows[k].name != nullptr && LetterOf(commands, k) == letter) {
            return &commands.rows[k];
        }
    }
    return nullptr;
}

// The problem's line, "d88cut: " and the problem with the argument at
// fault (a value the person gave goes through ShownValue), then where to
// find help.
template <typename Problem, typename... Values>
ParseResult OptionError(Problem problem, Values... values) {
    ReportError(problem, values...);
    ReportError(Line::TryHelp);
    return ParseResult::Failed;
}

// The long name of the option whose letter is `letter`.
const char* LongName(int letter) {
    for (const option* entry = optionSet.longOptions; entry->name != nullptr; ++entry) {
        if (entry->val == letter) {
            return entry->name;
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
    for (const option* entry = optionSet.longOptions; entry->name != nullptr; ++entry) {
        matches += std::strncmp(entry->name, name, length) == 0 ? 1 : 0;
    }
    return matches;
}

// An option that the parser did not take, in `argument`, the argument it
// was reading: a long one is named as given, a short one by its letter.
ParseResult UnknownOption(const char* argument) {
    if (std::strncmp(argument, "--", 2) != 0) {
        const char shortForm[] = {'-', static_cast<char>(optopt), '\0'};
        return OptionError(Line::UnknownOption, ShownValue(shortForm));
    }
    const int matches = LongOptionsMatching(argument);
    if (matches > 1) {
        return OptionError(Line::AmbiguousOption, ShownValue(argument));
    }
    if (matches == 1 && std::strchr(argument, '=') != nullptr) {
        return OptionError(Line::OptionTakesNoValue, ShownValue(argument));
    }
    return OptionError(Line::UnknownOption, ShownValue(argument));
}

ParseResult MissingValue(int letter) {
    // Only a letter has a short form.
    if (letter >= ENCODING_OPTION) {
        return OptionError(Line::LongOptionNeedsValue, LongName(letter));
    }
    const char shortForm[] = {'-', static_cast<char>(letter), '\0'};
    return OptionError(Line::OptionNeedsValue, ShownValue(shortForm), LongName(letter));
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
        if (SameInAnyCase(text, std::strlen(text), name.name)) {
            encoding = name.encoding;
            return true;
        }
    }
    return false;
}

// The languages, in any case.
bool ParseLanguage(const char* text, Language& language) {
    const struct {
        const char* name;
        Language language;
    } names[] = {{"auto", Language::Auto}, {"en", Language::English}, {"ja", Language::Japanese}};
    for (const auto& name : names) {
        if (SameInAnyCase(text, std::strlen(text), name.name)) {
            language = name.language;
            return true;
        }
    }
    return false;
}

// The value of the option `letter`, in optarg, into `options`.
ParseResult TakeValue(int letter, Options& options) {
    if (optarg[0] == '\0') {
        return MissingValue(letter);
    }
    switch (letter) {
    case 'd':
        options.request.directory = optarg;
        break;
    case 'i':
        if (!ParseImageNumber(optarg, options.request.imageNumber)) {
            static_assert(MAX_IMAGE_NUMBER == 64, "the line names the largest image number");
            return OptionError(Line::BadImageNumber, ShownValue(optarg));
        }
        break;
    case ENCODING_OPTION:
        if (!ParseEncoding(optarg, options.encoding)) {
            return OptionError(Line::BadEncoding, ShownValue(optarg));
        }
        break;
    case LANG_OPTION:
        if (!ParseLanguage(optarg, options.language)) {
            return OptionError(Line::BadLanguage, ShownValue(optarg));
        }
        break;
    default: break;
    }
    return ParseResult::Run;
}

// A command's option: the command asked for, or its value into the
// request.
ParseResult TakeCommand(const CommandRow& row, int letter, Options& options) {
    if (row.value == nullptr) {
        options.command = &row;
        return ParseResult::Run;
    }
    if (optarg[0] == '\0') {
        return MissingValue(letter);
    }
    options.request.*row.value = optarg;
    return ParseResult::Run;
}

// What the parser returned for `argument`, the argument it was reading,
// into `options`; Run when nothing is wrong with it.
ParseResult TakeOption(int letter, const char* argument, Options& options) {
    if (const CommandRow* row = CommandOf(letter)) {
        return TakeCommand(*row, letter, options);
    }
    switch (letter) {
    case 'n': options.request.dryRun = true; return ParseResult::Run;
    case 's': options.request.salvage = true; return ParseResult::Run;
    case JSON_OPTION: options.request.json = true; return ParseResult::Run;
    case 'd':
    case 'i':
    case ENCODING_OPTION:
    case LANG_OPTION: return TakeValue(letter, options);
    case ':':
        // MinGW-w64's parser also comes here for a value given to an
        // option that takes none.
        if (std::strncmp(argument, "--", 2) == 0 && std::strchr(argument, '=') != nullptr) {
            return UnknownOption(argument);
        }
        return MissingValue(optopt);
    default: return UnknownOption(argument);
    }
}

// The operands, wherever they stand among the options: the first
// MAX_DUMPS kept, in order.
struct Operands {
    int count = 0;
    const char* kept[MAX_DUMPS] = {};

    void Add(const char* operand) {
        if (count < MAX_DUMPS) {
            kept[count] = operand;
        }
        ++count;
    }
};

// Every option into `options` and every operand into `operands`, in the
// order given; stops at the first option at fault.
ParseResult ReadArguments(int argc, const char* const* argv, Options& options, Operands& operands) {
    // 0 starts glibc's and MinGW-w64's parsers afresh, whatever a call
    // before this one left.
    optind = 0;
    opterr = 0;
    // With "-" the parser only reads the array, so it is safe to hand it
    // the caller's constant one.
    char* const* arguments = const_cast<char* const*>(argv);
    int letter = 0;
    // The argument that the parser reads next, even in the middle of a group
    // of short options, where optind has not yet moved past it.
    int reading = 1;
    while (argc > 0 && (letter = getopt_long(argc, arguments, optionSet.shortOptions, optionSet.longOptions, nullptr)) != -1) {
        if (letter == OPERAND) {
            operands.Add(optarg);
        } else if (TakeOption(letter, argv[reading], options) != ParseResult::Run) {
            return ParseResult::Failed;
        }
        // The first of --help and --version wins, whatever follows it.
        if (options.command->ReadsNoImage()) {
            return ParseResult::Run;
        }
        reading = optind;
    }
    // What follows "--".
    for (int index = argc > 0 ? optind : argc; index < argc; ++index) {
        operands.Add(argv[index]);
    }
    return ParseResult::Run;
}

Mode ModeOf(const Options& options) { return options.command->mode; }

// The options that do not go together, and the commands that --merge and
// --put give.
ParseResult CheckCombination(Options& options) {
    if (ModeOf(options) == Mode::List && options.request.directory != nullptr) {
        return OptionError(Line::DirectoryWithList);
    }
    if (options.request.mergeTarget != nullptr) {
        if (ModeOf(options) != Mode::Cut || options.request.putTarget != nullptr || options.request.salvage ||
            options.request.directory != nullptr) {
            return OptionError(Line::MergeWithMode);
        }
        options.command = options.commands->Of(Mode::Merge);
    } else if (options.request.putTarget != nullptr) {
        if (ModeOf(options) != Mode::Cut) {
            return OptionError(Line::PutWithMode);
        }
        options.command = options.commands->Of(Mode::Put);
    } else if (options.request.dryRun) {
        return OptionError(Line::DryRunWithoutPut);
    }
    if (options.request.json && ModeOf(options) != Mode::List && ModeOf(options) != Mode::Put) {
        return OptionError(Line::JsonWithoutList);
    }
    if (options.request.salvage && ModeOf(options) != Mode::Cut && ModeOf(options) != Mode::List) {
        return OptionError(Line::SalvageWithoutCut);
    }
    return ParseResult::Run;
}

// Whether the mode reads several dumps of one disk together.
bool TakesSeveralDumps(const Options& options) {
    return ModeOf(options) == Mode::Merge || (options.request.salvage && ModeOf(options) != Mode::Put);
}

// The image operand, or with a salvage or a merge, the dumps. Without any
// option (where "--" counts as one), anything but one argument gives the
// usage line, as it always has.
ParseResult TakeImage(int argc, const Operands& operands, Options& options) {
    if (operands.count > 1 && TakesSeveralDumps(options)) {
        if (operands.count > MAX_DUMPS) {
            static_assert(MAX_DUMPS == 8, "the line names the most dumps");
            return OptionError(Line::TooManyDumps);
        }
        std::copy_n(operands.kept, operands.count, options.request.dumps);
        options.request.dumpCount = operands.count;
        options.request.image = operands.kept[0];
        return ParseResult::Run;
    }
    if (ModeOf(options) == Mode::Merge && operands.count == 1) {
        return OptionError(Line::MergeOneDump);
    }
    if (operands.count != 1) {
        // Each argument that is no operand is an option, its value or "--".
        const bool anyOption = argc - 1 > operands.count;
        if (!anyOption) {
            return ParseResult::UsageLine;
        }
        return OptionError(Either(operands.count == 0, Line::NoImageNamed, Line::OnlyOneImage));
    }
    options.request.image = operands.kept[0];
    options.request.dumps[0] = operands.kept[0];
    return ParseResult::Run;
}

}  // namespace

const char* ProgramName(int argc, const char* const* argv) {
    return argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut";
}

ParseResult ParseOptions(int argc, const char* const* argv, const CommandTable& commands, Options& options) {
    MakeOptionSet(commands);
    options = Options{};
    options.commands = &commands;
    options.command = commands.Default();
    Operands operands;
    if (ReadArguments(argc, argv, options, operands) != ParseResult::Run) {
        return ParseResult::Failed;
    }
    if (options.command->ReadsNoImage()) {
        return ParseResult::Run;
    }
    if (CheckCombination(options) != ParseResult::Run) {
        return ParseResult::Failed;
    }
    return TakeImage(argc, operands, options);
}
