// The messages tables of the README and of the manual page against the
// catalogue: each line they list is one of the catalogue's, in English and
// in Japanese, each whole line of the catalogue is listed, and each piece
// of a line is named in the section.
//
// In the documents a value is a word (NAME, N, C c H h R r, WORDS, ...):
// a %s of the catalogue stands for any text, a number for a word of
// letters or digits. A listed line that begins with "..." is the end of a
// line the entry shows before it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "text/catalogue.h"
#include "text/shift_jis.h"

namespace {

std::string ReadSourceFile(const char* name) {
    std::ifstream file(std::string(D88CUT_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The lines of the section of `file` headed `heading`, to the next line
// that begins as headings do there.
std::vector<std::string> SectionOf(const char* file, const char* headingStart, const std::string& heading) {
    std::vector<std::string> section;
    bool inSection = false;
    for (const std::string& line : LinesOf(ReadSourceFile(file))) {
        if (line.rfind(headingStart, 0) == 0) {
            inSection = line == heading;
        }
        if (inSection) {
            section.push_back(line);
        }
    }
    return section;
}

// One line of the catalogue in one language, as the documents show it:
// UTF-8, without its line end.
struct Row {
    std::string name;  // its English, for the failures
    std::string text;
    bool whole;   // a line of its own, not a piece of one
    bool inside;  // a piece only ever inside a line: its English begins with a value
};

std::string Utf8Of(const char* shiftJis) {
    char converted[1024];
    return ShiftJisToUtf8(shiftJis, converted, sizeof converted) ? converted : "(not Shift_JIS)";
}

// The lines in English, or in Japanese. A whole line ends in a line end
// and does not go on another (", ...", " nothing changed", ")").
std::vector<Row> Rows(bool japanese) {
    std::vector<Row> rows;
    for (int i = 0; i < LineCount(); ++i) {
        const LineText& line = TextOf(static_cast<LineNumber>(i));
        std::string text = japanese ? Utf8Of(line.japanese) : line.english;
        const bool ended = !text.empty() && text.back() == '\n';
        if (ended) {
            text.pop_back();
        }
        const bool goesOn = !text.empty() && (text[0] == ' ' || text[0] == ',' || text[0] == ')');
        rows.push_back(Row{line.english, text, ended && !goesOn, line.english[0] == '%'});
    }
    return rows;
}

bool IsWordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A format's pieces: a character as it is, any text (%s), or a word (a
// number's conversion).
enum class Piece { Character,
                   AnyText,
                   Word };

struct FormatPiece {
    Piece piece;
    char character;
};

std::vector<FormatPiece> PiecesOf(const std::string& format) {
    std::vector<FormatPiece> pieces;
    for (std::size_t f = 0; f < format.size(); ++f) {
        if (format[f] != '%' || (f + 1 < format.size() && format[f + 1] == '%')) {
            pieces.push_back(FormatPiece{Piece::Character, format[f]});
            f += format[f] == '%' ? 1 : 0;
            continue;
        }
        while (f < format.size() && std::string("diouxXsc").find(format[f]) == std::string::npos) {
            ++f;
        }
        pieces.push_back(FormatPiece{f < format.size() && format[f] == 's' ? Piece::AnyText : Piece::Word, 0});
    }
    return pieces;
}

enum class Where { Whole,
                   Start,
                   End,
                   Anywhere };

// Whether `format` is `text`: all of it, its start, its end or a piece of it
// anywhere. reached[t]: the pieces so far are the text up to t.
bool Matches(const std::string& format, const std::string& text, Where where) {
    const bool fromAnywhere = where == Where::End || where == Where::Anywhere;
    std::vector<char> reached(text.size() + 1, fromAnywhere ? 1 : 0);
    reached[0] = 1;
    for (const FormatPiece& piece : PiecesOf(format)) {
        std::vector<char> next(text.size() + 1, 0);
        for (std::size_t t = 0; t <= text.size(); ++t) {
            switch (piece.piece) {
            case Piece::Character:
                next[t] = t > 0 && reached[t - 1] && text[t - 1] == piece.character;
                break;
            case Piece::AnyText: next[t] = reached[t] || (t > 0 && next[t - 1]); break;
            case Piece::Word:
                next[t] = t > 0 && IsWordCharacter(text[t - 1]) && (reached[t - 1] || next[t - 1]);
                break;
            }
        }
        reached.swap(next);
    }
    if (where == Where::Whole || where == Where::End) {
        return reached[text.size()] != 0;
    }
    for (const char at : reached) {
        if (at != 0) {
            return true;
        }
    }
    return false;
}

// Whether a listed line is `row`: all of it, or, for a piece that begins a
// line, its start; a listed "...X" ends with the row. A piece that begins
// with a value ("%s %s") is only ever inside a line.
bool Lists(const std::string& listed, const Row& row) {
    if (row.inside) {
        return false;
    }
    if (listed.rfind("...", 0) == 0) {
        return Matches(row.text, listed.substr(3), Where::End);
    }
    return Matches(row.text, listed, row.whole ? Where::Whole : Where::Start);
}

// Whether `text` names the piece `row`, the spaces at its ends aside.
bool Names(const std::string& text, const Row& row) {
    const std::size_t first = row.text.find_first_not_of(' ');
    const std::size_t last = row.text.find_last_not_of(' ');
    return first != std::string::npos && Matches(row.text.substr(first, last + 1 - first), text, Where::Anywhere);
}

// An entry of a document's table: a line, or a few said together, in
// English and in Japanese.
struct Entry {
    std::vector<std::string> english;
    std::vector<std::string> japanese;
};

struct MessageTables {
    std::vector<Entry> entries;
    std::string section;  // all the text about the lines, for their pieces
};

// The backquoted pieces of a cell of a README table.
std::vector<std::string> Quoted(const std::string& cell) {
    std::vector<std::string> pieces;
    for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) {
            break;
        }
        pieces.push_back(cell.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return pieces;
}

// The cells of a row of a README table; "\|" is a bar within a cell.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells(1);
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cells.back() += '|';
            ++i;
        } else if (row[i] == '|') {
            cells.emplace_back();
        } else {
            cells.back() += row[i];
        }
    }
    return cells;
}

// The README's section "Messages", and its tables of the standard output
// and of the standard error stream: English, Japanese, when.
MessageTables ReadmeTables() {
    MessageTables tables;
    bool inTable = false;
    for (const std::string& line : SectionOf("README.md", "### ", "### Messages")) {
        tables.section += line + "\n";
        if (line == "Standard output:" || line == "Standard error:") {
            inTable = true;
        } else if (inTable && line.rfind("| `", 0) == 0) {
            const std::vector<std::string> cells = Cells(line);
            tables.entries.push_back(Entry{Quoted(cells.at(0)), Quoted(cells.at(1))});
        } else if (inTable && line.rfind('|', 0) != 0 && !line.empty()) {
            inTable = false;
        }
    }
    return tables;
}

// A line of the manual page as it reads: no escapes, fonts or macros.
std::string Unescaped(const std::string& line) {
    std::string text;
    std::size_t i = 0;
    if (line.rfind(".B ", 0) == 0 || line.rfind(".I ", 0) == 0) {
        i = 3;
    } else if (line.rfind(".BR ", 0) == 0 || line.rfind(".BI ", 0) == 0 || line.rfind(".RB ", 0) == 0) {
        i = 4;
    }
    for (; i < line.size(); ++i) {
        if (line[i] == '"') {
            continue;
        }
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
            continue;
        }
        const char escape = line[++i];
        if (escape == '[') {
            // A named character: \[u30C7] is U+30C7.
            const std::size_t close = line.find(']', i);
            if (line[i + 1] == 'u') {
                char utf8[4];
                const auto codePoint = static_cast<char32_t>(std::stoul(line.substr(i + 2, close - i - 2), nullptr, 16));
                text.append(utf8, static_cast<std::size_t>(PutUtf8(codePoint, utf8)));
            }
            i = close;
        } else if (escape == 'f') {
            ++i;
        } else if (escape == 'e') {
            text += '\\';
        } else if (escape != '&') {
            text += escape;
        }
    }
    return text;
}

// The manual page's section MESSAGES: each entry an English line or a few
// (.B, .TQ between them), then its Japanese.
MessageTables ManualTables() {
    MessageTables tables;
    bool inList = false;
    Entry* entry = nullptr;
    bool wantJapanese = false;
    for (const std::string& line : SectionOf("doc/d88cut.1", ".SH ", ".SH MESSAGES")) {
        tables.section += Unescaped(line) + "\n";
        inList = inList || line.rfind(".SS Standard", 0) == 0;
        if (!inList) {
            continue;
        }
        if (line == ".TP") {
            tables.entries.emplace_back();
            entry = &tables.entries.back();
            wantJapanese = false;
        } else if (entry != nullptr && line == ".TQ") {
            wantJapanese = true;
        } else if (entry != nullptr && line.rfind(".B \"", 0) == 0) {
            entry->english.push_back(Unescaped(line));
            wantJapanese = false;
        } else if (entry != nullptr && wantJapanese && line.rfind('.', 0) != 0) {
            entry->japanese.push_back(Unescaped(line));
            entry = nullptr;
        } else {
            entry = nullptr;
        }
    }
    return tables;
}

struct DocumentRow {
    const char* name;
    MessageTables (*read)();
};

void PrintTo(const DocumentRow& row, std::ostream* out) { *out << row.name; }

class MessageTablesOf : public ::testing::TestWithParam<DocumentRow> {};

// Each line listed, in English and in Japanese, is one of the catalogue's;
// the Japanese one whose English the entry lists.
TEST_P(MessageTablesOf, ListOnlyTheCataloguesLines) {
    const MessageTables tables = GetParam().read();
    ASSERT_GT(tables.entries.size(), 30U);
    const std::vector<Row> english = Rows(false);
    const std::vector<Row> japanese = Rows(true);
    for (const Entry& entry : tables.entries) {
        std::vector<bool> listed(english.size(), false);
        for (const std::string& line : entry.english) {
            bool known = false;
            for (std::size_t i = 0; i < english.size(); ++i) {
                listed[i] = listed[i] || Lists(line, english[i]);
                known = known || Lists(line, english[i]);
            }
            EXPECT_TRUE(known) << line;
        }
        for (const std::string& line : entry.japanese) {
            bool known = false;
            for (std::size_t i = 0; i < japanese.size(); ++i) {
                known = known || (listed[i] && Lists(line, japanese[i]));
            }
            EXPECT_TRUE(known) << line;
        }
    }
}

// Each whole line is listed, in both languages; each piece of a line is
// named in the section.
TEST_P(MessageTablesOf, ListEveryLineAndNameEveryPiece) {
    const MessageTables tables = GetParam().read();
    for (const bool inJapanese : {false, true}) {
        for (const Row& row : Rows(inJapanese)) {
            bool found = false;
            for (const Entry& entry : tables.entries) {
                for (const std::string& line : inJapanese ? entry.japanese : entry.english) {
                    found = found || (row.whole && Lists(line, row));
                }
            }
            if (!row.whole) {
                found = Names(tables.section, row);
            }
            EXPECT_TRUE(found) << (inJapanese ? "in Japanese: " : "") << row.name << (inJapanese ? row.text : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, MessageTablesOf,
                         ::testing::Values(DocumentRow{"readme", ReadmeTables}, DocumentRow{"manual_page", ManualTables}),
                         [](const ::testing::TestParamInfo<DocumentRow>& row) { return row.param.name; });

}  // namespace
