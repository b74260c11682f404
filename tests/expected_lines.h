// The tool's Japanese lines as the tests expect them: Shift_JIS bytes (and
// one line in UTF-8), written as escapes so that the encoding of this file
// never matters; and the English lines that several suites expect.
#ifndef D88CUT_TESTS_EXPECTED_LINES_H
#define D88CUT_TESTS_EXPECTED_LINES_H

#include <string>

inline const std::string A_LINE =  // "Aディスクを認識しました.\n"
    "A\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
// The same line as UTF-8, written out on its own.
inline const std::string A_LINE_UTF8 = u8"A\u30c7\u30a3\u30b9\u30af\u3092\u8a8d\u8b58\u3057\u307e\u3057\u305f.\n";
// The same in English, as --lang=en and a terminal outside a Japanese
// locale give it.
inline const std::string A_LINE_EN = "Master disk (A) recognised.\n";
inline const std::string B_LINE =  // "Bディスクを認識しました.\n"
    "B\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
inline const std::string U_LINE =  // "ユーザーディスクを認識しました.\n"
    "\x83\x86\x81\x5b\x83\x55\x81\x5b\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
inline const std::string OPEN_FAILED =  // "ファイルをオープンできません.\n"
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1.\n";

// The line by which a plain cut names its files that lie past what its
// reads delivered (`names`, comma-separated), and the one it gives where it
// stops before the items.
inline std::string SalvageHintLine(const std::string& names) {
    return "d88cut: past what was read, or with bytes read with errors: " + names +
           "; 'd88cut --salvage' gets out what is there\n";
}
inline const std::string ITEMS_NOT_REACHED_LINE =
    "d88cut: the items were not reached; 'd88cut --salvage' gets out what is there\n";

// What the cut says before the files of a master disk that replace those
// of an earlier one in the same file.
inline std::string MasterDiskToo(int image, int earlier) {
    return "d88cut: image " + std::to_string(image) + " is a master disk too; its files replace those of image " +
           std::to_string(earlier) + " (choose one with -i)\n";
}

#endif
