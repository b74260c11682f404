// Not part of a suite: cmake/check_line_values.cmake compiles it once with
// no WRONG, when every call suits its line and the file must compile, and
// once for each WRONG, a call whose values do not suit its line, which the
// build must refuse.
#include <cstdio>

#include "text/messages.h"

void Calls([[maybe_unused]] int number, [[maybe_unused]] const char* name, [[maybe_unused]] long long size) {
    char text[64];
#if WRONG == 1  // a number where the line wants a name
    Say(Line::Putting, number);
#elif WRONG == 2  // one value short
    ReportError(Line::CannotWrite, name);
#elif WRONG == 3  // a name where the line wants a number
    ReportError(Line::NoImageNumber, name, name, number);
#elif WRONG == 4  // a long long where the line wants an int
    ReportError(Line::WrongLength, name, size, size);
#elif WRONG == 5  // values that suit only one of the lines chosen between
    Say(Either(number > 0, Line::Wrote, Line::MergedNotWhole), name);
#elif WRONG == 6  // a part of a line formatted with a name for its number
    FormatErrorText(text, sizeof text, Line::OnImage, name);
#elif WRONG == 7  // a plain line made of one that takes a value
    constexpr PlainLine plain = Line::Putting;
    Say(plain);
#elif WRONG == 8  // a line's number alone, whose values nothing can check
    Say(LineNumber::Putting, name);
#elif WRONG == 9  // a line's text as a format of the caller's own
    std::snprintf(text, sizeof text, ErrorText(Line::OnImage), number);
#else
    Say(Line::Putting, name);
    ReportError(Line::CannotWrite, name, name);
    ReportError(Line::NoImageNumber, number, name, number);
    ReportError(Line::WrongLength, name, size, number);
    Say(Either(number > 0, Line::Wrote, Line::WouldWrite), name);
    FormatErrorText(text, sizeof text, Line::OnImage, number);
    constexpr PlainLine plain = Line::MasterRecognised;
    Say(plain);
    SayText(ErrorText(Line::OnLabelSector));
#endif
    SayText(text);
}
