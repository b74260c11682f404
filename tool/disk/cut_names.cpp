#include "disk/cut_names.h"

#include <cstring>
#include <initializer_list>

#include "disk/ascii_case.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWithoutCase(const char* text, std::size_t length, const char* end) {
    const std::size_t endLength = std::strlen(end);
    return endLength <= length && SameInAnyCase(text + length - endLength, endLength, end);
}

// The length of `text` without a " (N)" at its end.
std::size_t WithoutCopyNumber(const char* text, std::size_t length) {
    if (length < 4 || text[length - 1] != ')') {
        return length;
    }
    std::size_t at = length - 1;
    while (at > 0 && IsDigit(text[at - 1])) {
        --at;
    }
    const bool hasDigits = at < length - 1;
    if (!hasDigits || at < 2 || text[at - 1] != '(' || text[at - 2] != ' ') {
        return length;
    }
    return at - 2;
}

// The length of `text` without its copy suffix: " (N)", then " - copy" or
// " copy".
std::size_t WithoutCopySuffix(const char* text, std::size_t length) {
    length = WithoutCopyNumber(text, length);
    for (const char* copy : {" - copy", " copy"}) {
        if (EndsWithoutCase(text, length, copy)) {
            return length - std::strlen(copy);
        }
    }
    return length;
}

// A series' prefix, then one to nine digits.
bool IsSeriesNumber(const char* text, std::size_t length, const MasterArea& series) {
    const std::size_t prefix = std::strlen(series.name);
    if (length <= prefix || length > prefix + 9 || !SameInAnyCase(text, prefix, series.name)) {
        return false;
    }
    for (std::size_t i = prefix; i < length; ++i) {
        if (!IsDigit(text[i])) {
            return false;
        }
    }
    return true;
}

// Which item of `series` the `length` bytes at `text` name as the cut names
// them, without case: its prefix and three digits, 001 to the last item;
// -1 for none. Read, not formatted and compared item by item, since a
// folder's every name is asked.
int ItemNamed(const char* text, std::size_t length, const MasterArea& series, int items) {
    const std::size_t prefix = std::strlen(series.name);
    if (length != prefix + 3 || !SameInAnyCase(text, prefix, series.name)) {
        return -1;
    }
    int number = 0;
    for (std::size_t i = prefix; i < length; ++i) {
        if (!IsDigit(text[i])) {
            return -1;
        }
        number = number * 10 + (text[i] - '0');
    }
    return number >= 1 && number <= items ? number - 1 : -1;
}

// Whether the `length` bytes at `text`, without case, are one of the
// layout's names, which goes to `cutName`; a series' number of another
// form counts only where `anyNumber` says so.
bool MatchesLayout(const char* text, std::size_t length, const MasterLayout& layout, bool anyNumber,
                   ItemName& cutName) {
    for (int a = 0; a < layout.areaCount; ++a) {
        const MasterArea& area = layout.areas[a];
        if (area.use == AreaUse::WholeFile) {
            cutName = NameOfArea(area);
            if (SameInAnyCase(text, length, cutName.text)) {
                return true;
            }
            continue;
        }
        const int item = ItemNamed(text, length, area, layout.itemsPerSeries);
        if (item >= 0) {
            cutName = NameOfItem(area, item);
            return true;
        }
        if (anyNumber && IsSeriesNumber(text, length, area)) {
            return true;
        }
    }
    return false;
}

}  // namespace

NameKind KindOfName(const char* name, const MasterLayout& layout, ItemName& cutName) {
    const std::size_t length = std::strlen(name);
    if (MatchesLayout(name, length, layout, false, cutName)) {
        return std::strcmp(name, cutName.text) == 0 ? NameKind::CutName : NameKind::CaseOnly;
    }
    const char* dot = std::strchr(name, '.');
    const std::size_t stem = dot != nullptr ? static_cast<std::size_t>(dot - name) : length;
    const std::size_t core = WithoutCopySuffix(name, stem);
    ItemName unused{};
    return core > 0 && MatchesLayout(name, core, layout, true, unused) ? NameKind::NearMiss : NameKind::Other;
}
