// Every line the tool writes to a person, in English and in Japanese, in
// one table compiled into the program, so that no build needs a file at
// run time. The lines of the recognised disks, the open failure and the
// usage line are the tool's oldest: a stream that is no terminal gets them
// as they have always been, in Japanese, and the others in English.
#ifndef D88CUT_TOOL_CATALOGUE_H
#define D88CUT_TOOL_CATALOGUE_H

#include <type_traits>

// The compiler checks the arguments of printf-like functions against their
// format where it can.
#if defined(__GNUC__) || defined(__clang__)
#define D88CUT_PRINTF_FORMAT(formatIndex, firstValue) __attribute__((format(printf, formatIndex, firstValue)))
#else
#define D88CUT_PRINTF_FORMAT(formatIndex, firstValue)
#endif

// The row of each line in the table, for the run.
enum class LineNumber {
#define D88CUT_LINE(name, english, japanese, oldest) name,
#include "text/lines.def"
#undef D88CUT_LINE
};

namespace lines {

// Never called: a call of it names a line's text as its format, for the
// compiler to check the values against. A C variadic function, against
// cert-dcl50-cpp, because only such a function carries that check.
D88CUT_PRINTF_FORMAT(1, 2)
inline void CheckFormat(const char* /*format*/, ...) {}  // NOLINT(cert-dcl50-cpp)

// What every line, and every choice of lines, is.
struct AnyLine {};

template <LineNumber Row>
struct RowOf : AnyLine {
    constexpr operator LineNumber() const { return Row; }  // NOLINT(google-explicit-constructor)
    constexpr LineNumber Number() const { return Row; }
};

// A type for each line, whose CheckValues holds its texts as formats.
#define D88CUT_LINE(name, english, japanese, oldest) \
    struct name##Line : RowOf<LineNumber::name> {    \
        template <typename... Values>                \
        static void CheckValues(Values... values) {  \
            CheckFormat(english, values...);         \
            CheckFormat(japanese, values...);        \
        }                                            \
    };
#include "text/lines.def"
#undef D88CUT_LINE

// One of two lines, chosen as the run goes; the values must suit both.
template <typename First, typename Second>
struct EitherLine : AnyLine {
    LineNumber chosen;
    constexpr operator LineNumber() const { return chosen; }  // NOLINT(google-explicit-constructor)
    constexpr LineNumber Number() const { return chosen; }
    template <typename... Values>
    static void CheckValues(Values... values) {
        First::CheckValues(values...);
        Second::CheckValues(values...);
    }
};

// Has the compiler check `values` against the texts of `Which`, in a
// branch that never runs, so that the check costs nothing.
template <typename Which, typename... Values>
constexpr void CheckValuesOf(Values... values) {
    if (false) {  // NOLINT(readability-simplify-boolean-expr): only compiled, never run
        Which::CheckValues(values...);
    }
}

}  // namespace lines

// Each line by its name: Line::Putting. A call that writes one checks its
// values against the line's texts when it is compiled, at no cost when it
// runs.
namespace Line {
#define D88CUT_LINE(name, english, japanese, oldest) inline constexpr lines::name##Line name{};
#include "text/lines.def"
#undef D88CUT_LINE
}  // namespace Line

// `first` where `which` holds, `second` elsewhere, for a call that checks
// its values against both.
template <typename First, typename Second>
constexpr lines::EitherLine<First, Second> Either(bool which, First first, Second second) {
    return {{}, which ? first.Number() : second.Number()};
}

// Whether `Which` is a line of the table, or a choice of lines, whose
// values the compiler checks.
template <typename Which>
constexpr bool IS_LINE = std::is_base_of_v<lines::AnyLine, Which>;

// A line that takes no values, kept as the run goes (in a table, say):
// made only of a line whose texts want none.
class PlainLine : public lines::AnyLine {
public:
    template <typename Which, std::enable_if_t<IS_LINE<Which>, int> = 0>
    constexpr PlainLine(Which which) : number_(which.Number()) {  // NOLINT(google-explicit-constructor)
        lines::CheckValuesOf<Which>();
    }
    constexpr operator LineNumber() const { return number_; }  // NOLINT(google-explicit-constructor)
    constexpr LineNumber Number() const { return number_; }
    template <typename... Values>
    static void CheckValues(Values... /*values*/) {
        static_assert(sizeof...(Values) == 0, "a plain line takes no values");
    }

private:
    LineNumber number_;
};

struct LineText {
    const char* english;
    const char* japanese;  // Shift_JIS
    bool oldest;           // Japanese on a stream that is no terminal
};

const LineText& TextOf(LineNumber line);
// How many rows the table has, for the tests that go through it.
int LineCount();

// The Japanese wording of the system's errno value `error`, in Shift_JIS,
// or null where the table has none.
const char* JapaneseReason(int error);

#endif
