// One record a line, a word first saying what the line is, then fields in a
// fixed order separated by one space; the README lists them.
#include "listing.h"

#include <cstdio>

#include "areas.h"
#include "cut.h"
#include "d88cut.h"
#include "item_table.h"
#include "messages.h"
#include "platform.h"
#include "reader_and_buffers.h"
#include "recognition.h"
#include "shift_jis.h"

namespace {

const char* MediaName(int mediaType) {
    switch (mediaType) {
    case 0x00: return "2D";
    case 0x10: return "2DD";
    case 0x20: return "2HD";
    case 0x30: return "1D";
    case 0x40: return "1DD";
    default: return "unknown";
    }
}

const char* KindName(const Recognition& recognition) {
    if (recognition.label == nullptr) {
        return recognition.labelBytes == 0 ? "no-label-sector" : "other-label";
    }
    return recognition.label->listed;
}

// How a disk name is written: as stored to a file or pipe; on a terminal
// that does not show UTF-8 (nor is asked to by --encoding), with every byte
// beyond ASCII escaped; and converted from code page 932 where the
// standard output takes UTF-8, with a byte that makes no character escaped.
enum class NameForm { Stored,
                      Escaped,
                      Utf8 };

// Whether `byte` of `name` is written as \xNN in every form: the bytes that
// would break a line or be taken for an escape, and a name "-", which would
// read as no name.
bool AlwaysEscaped(const char* name, unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '\\' || (name[0] == '-' && name[1] == '\0');
}

// An empty name is "-", and a name "-" is escaped to tell the two apart.
void PrintDiskName(const char* name, NameForm form) {
    if (name[0] == '\0') {
        SayText("-\n");
        return;
    }
    // Sixteen bytes of a name, each at most four bytes long as shown.
    char shown[4 * d88::NAME_LENGTH + 2];
    std::size_t used = 0;
    for (const char* p = name; *p != '\0' && used + 5 < sizeof shown;) {
        const auto byte = static_cast<unsigned char>(*p);
        // In UTF-8 the second byte of a character goes with it, a backslash
        // too; elsewhere each byte stands alone.
        const Cp932Character character = form == NameForm::Utf8 ? DecodeCp932(p) : Cp932Character{byte, 1};
        if (AlwaysEscaped(name, byte) || (byte >= 0x80 && (form == NameForm::Escaped || character.length == 0))) {
            std::snprintf(shown + used, sizeof shown - used, "\\x%02x", byte);
            used += 4;
            ++p;
        } else if (form == NameForm::Utf8) {
            used += static_cast<std::size_t>(PutUtf8(character.codePoint, shown + used));
            p += character.length;
        } else {
            shown[used++] = *p++;
        }
    }
    shown[used++] = '\n';
    shown[used] = '\0';
    SayText(shown);
}

void PrintImageProblems(int number, std::int64_t fileSize) {
    const std::uint32_t size = imageReader.GetDiskSize();
    if (size < static_cast<std::uint32_t>(d88::D88_HEADER_SIZE)) {
        Say("problem %d size-below-header %u\n", number, size);
    }
    const std::int64_t held = fileSize - imageReader.GetDiskOffset();
    if (fileSize >= 0 && held < static_cast<std::int64_t>(size)) {
        Say("problem %d size-past-file-end %lld\n", number, static_cast<long long>(held));
    }
    // One line for all of them, since a header of another format may have
    // every entry out of range.
    int count = 0;
    for (int track = 0; track < d88::MAX_TRACKS; ++track) {
        if (imageReader.GetTrackOffset(track) <= size) {
            continue;
        }
        if (count++ == 0) {
            Say("problem %d tracks-past-size %d", number, track);
        } else {
            Say(",%d", track);
        }
    }
    if (count > 0) {
        SayText("\n");
    }
}

// The area's line, then a line for each sector that it lacks; returns the
// bytes it delivered.
int ListArea(const MasterArea& area, std::uint8_t* buffer) {
    const int delivered = LoadArea(area, buffer, area.length);
    Say("area %s %d %d\n", area.name, delivered, area.length);
    if (delivered < area.length) {
        static AreaSurvey survey;
        SurveyArea(area, survey);
        for (int i = 0; i < survey.lackCount; ++i) {
            const SectorLack& lack = survey.lacks[i];
            Say("missing %s %d %d %d %d %d\n", area.name, lack.c, lack.h, lack.r, lack.held, lack.needed);
        }
    }
    return delivered;
}

void ListWholeFile(const MasterArea& area) {
    const int delivered = ListArea(area, primaryBuffer);
    if (delivered == 0) {
        Say("cut %s - not-cut\n", area.name);
    } else {
        Say("cut %s %d %s\n", area.name, area.length, delivered < area.length ? "area-short" : "ok");
    }
}

void ListItem(const MasterArea& series, int index, int delivered) {
    const ItemEntry entry = ReadItemEntry(BufferOf(series), index);
    const int length = ItemBytesInBuffer(entry);
    const char* problems[3];
    int count = 0;
    if (delivered < series.length && entry.offset + length > delivered) {
        problems[count++] = "area-short";
    }
    if (entry.offset + length > series.length) {
        problems[count++] = "past-area";
    }
    if (length < entry.size) {
        problems[count++] = "item-cut";
    }
    Say("cut %s %d ", NameOfItem(series, index).text, length);
    for (int i = 0; i < count; ++i) {
        Say("%s%s", i > 0 ? "," : "", problems[i]);
    }
    SayText(count == 0 ? "ok\n" : "\n");
}

// The master disk's areas and the 62 files a cut would give; false when a
// cut would stop at an item series' area that delivers nothing.
bool ListMasterDisk() {
    imageReader.SetSectorRange(MASTER_FIRST_SECTOR, MASTER_LAST_SECTOR);
    int delivered[sizeof MASTER_AREAS / sizeof MASTER_AREAS[0]] = {};
    bool itemsReached = true;
    int index = 0;
    for (const MasterArea* area : MASTER_AREAS) {
        if (area->use == AreaUse::WholeFile) {
            ListWholeFile(*area);
        } else {
            delivered[index] = ListArea(*area, BufferOf(*area));
            itemsReached &= delivered[index] > 0;
        }
        ++index;
    }
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        index = 0;
        for (const MasterArea* area : MASTER_AREAS) {
            if (area->use == AreaUse::ItemSeries) {
                if (itemsReached) {
                    ListItem(*area, j, delivered[index]);
                } else {
                    Say("cut %s - not-reached\n", NameOfItem(*area, j).text);
                }
            }
            ++index;
        }
    }
    return itemsReached;
}

// One image's lines; false where a cut of it would fail.
bool ListImage(int index, std::int64_t fileSize, NameForm names) {
    const int number = index + 1;
    const Recognition recognition = RecognizeImage(index);
    if (!recognition.selected) {
        Say("image %d - - - unreadable -\n", number);
        return true;
    }
    const int mediaType = imageReader.GetMediaType();
    Say("image %d %d %s %u %s ", number, mediaType, MediaName(mediaType), imageReader.GetDiskSize(),
        KindName(recognition));
    PrintDiskName(imageReader.GetDiskName(), names);
    PrintImageProblems(number, fileSize);
    if (recognition.label != nullptr && recognition.label->kind == DiskKind::Master) {
        return ListMasterDisk();
    }
    return true;
}

}  // namespace

int ListImageFile(const Options& options) {
    const int diskCount = OpenWantedImages(options);
    if (diskCount < 0) {
        return EXIT_FAILED;
    }
    const std::int64_t fileSize = FileSizeOf(options.image);
    const NameForm names = OutputTakesUtf8()            ? NameForm::Utf8
                           : StandardOutputIsTerminal() ? NameForm::Escaped
                                                        : NameForm::Stored;
    if (options.imageNumber == 0) {
        Say("images %d\n", diskCount);
    }
    bool cutWouldWork = true;
    for (int i = 0; i < diskCount; ++i) {
        if (ImageIsWanted(options, i)) {
            cutWouldWork &= ListImage(i, fileSize, names);
        }
    }
    return cutWouldWork ? EXIT_OK : EXIT_FAILED;
}
