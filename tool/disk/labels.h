// The labels that tell the title's disks apart, and what the tool says when
// it meets one. Where the label sector lies is in master_layout.h.
//
// To recognise another version of the disks, change the texts here, or add
// a row to DISK_LABELS; a text that is compared with its terminating zero
// also needs that zero byte on the disk right after the text. What the cut
// says of each kind is its own (cut/cut.cpp).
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
    int comparedBytes;   // bytes compared with the start of the sector
    const char* listed;  // the disk's kind in the lines of --list
};

// The master text is compared alone; the data and user texts together with
// the zero byte that follows them on the disk.
inline constexpr DiskLabel DISK_LABELS[] = {
    {DiskKind::Master, MasterLabel, sizeof MasterLabel - 1, "master"},
    {DiskKind::Data, DataLabel, sizeof DataLabel, "data"},
    {DiskKind::User, UserLabel, sizeof UserLabel, "user"},
};

// The label that the first `delivered` bytes of a label sector carry, or
// nullptr. A label matches only when the read delivered all the bytes that
// it compares.
const DiskLabel* RecognizeLabel(const std::uint8_t* sector, int delivered);

#endif
