// The labels that tell the title's disks apart, and what the tool says when
// it meets one. Where the label sector lies is in master_layout.h.
//
// To recognise another version of the disks, change the texts here, or add
// a row to DISK_LABELS; a text that is compared with its terminating zero
// also needs that zero byte on the disk right after the text. A message may
// use any character of code page 932: the table of cp932_table.cpp, which a
// test makes again from the system's iconv, holds them all.
#ifndef D88CUT_TOOL_LABELS_H
#define D88CUT_TOOL_LABELS_H

#include <cstdint>

// 36 characters each; the data and user texts end in two spaces.
inline constexpr char MasterLabel[] = "SYSTEM MASTER DISK (A)  VERSION 1.00";
inline constexpr char DataLabel[] = "SYSTEM DATA DISK (B)  VERSION 1.00  ";
inline constexpr char UserLabel[] = "SYSTEM USER DISK (U)  VERSION 1.00  ";

enum class DiskKind { Master,
                      Data,
                      User };

struct DiskLabel {
    DiskKind kind;
    const char* text;
    int comparedBytes;    // bytes compared with the start of the sector
    const char* message;  // Shift_JIS, written to the standard output
    const char* listed;   // the disk's kind in the lines of --list
};

// The master text is compared alone; the data and user texts together with
// the zero byte that follows them on the disk. The messages are written as
// byte escapes so that the encoding of this file never matters.
inline constexpr DiskLabel DISK_LABELS[] = {
    // "Aディスクを認識しました.\n"
    {DiskKind::Master, MasterLabel, sizeof MasterLabel - 1,
     "A\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n", "master"},
    // "Bディスクを認識しました.\n"
    {DiskKind::Data, DataLabel, sizeof DataLabel,
     "B\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n", "data"},
    // "ユーザーディスクを認識しました.\n"
    {DiskKind::User, UserLabel, sizeof UserLabel,
     "\x83\x86\x81\x5b\x83\x55\x81\x5b\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf"
     "\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n",
     "user"},
};

// The label that the first `delivered` bytes of a label sector carry, or
// nullptr. A label matches only when the read delivered all the bytes that
// it compares.
const DiskLabel* RecognizeLabel(const std::uint8_t* sector, int delivered);

#endif
