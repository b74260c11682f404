// One record a line, a word first saying what the line is, then fields in a
// fixed order separated by one space; the README lists them.
#include "listing.h"

#include <cstdio>

#include "exit_status.h"
#include "master_model.h"
#include "messages.h"
#include "platform.h"
#include "recognition.h"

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

// How a disk name is written: as stored to a file or pipe; on a terminal,
// which cannot be relied on to show Shift_JIS, with every byte beyond ASCII
// escaped; in a Windows console, converted from Shift_JIS by the console's
// own path for the Japanese lines.
enum class NameForm { Stored,
                      Escaped,
                      Console };

bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// Whether byte `p` of `name` is written as \xNN: the bytes that would break
// a line or be taken for an escape always, bytes beyond ASCII on a
// terminal, and in a console a lead byte whose character the name cuts off.
bool Escaped(const char* name, const char* p, NameForm form) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte == 0x7F || byte == '\\' || (name[0] == '-' && name[1] == '\0')) {
        return true;
    }
    if (byte < 0x80 || form == NameForm::Stored) {
        return false;
    }
    if (form == NameForm::Escaped) {
        return true;
    }
    // A lead byte at the end has lost its second byte; a byte after a whole
    // character, or after one escaped, starts a character of its own.
    if (IsLeadByte(byte)) {
        return p[1] == '\0';
    }
    return false;
}

// An empty name is "-", and a name "-" is escaped to tell the two apart.
void PrintDiskName(const char* name, NameForm form) {
    if (name[0] == '\0') {
        SayText("-\n");
        return;
    }
    // Sixteen bytes of a name, each at most four characters long.
    char shown[4 * d88::NAME_LENGTH + 2];
    std::size_t used = 0;
    for (const char* p = name; *p != '\0' && used + 5 < sizeof shown; ++p) {
        if (Escaped(name, p, form)) {
            std::snprintf(shown + used, sizeof shown - used, "\\x%02x", static_cast<unsigned char>(*p));
            used += 4;
        } else {
            shown[used++] = *p;
            // The second byte of a character goes with it, whatever it is.
            if (form == NameForm::Console && IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') {
                shown[used++] = *++p;
            }
        }
    }
    shown[used++] = '\n';
    shown[used] = '\0';
    if (form == NameForm::Console) {
        SayJapanese(shown);
    } else {
        SayText(shown);
    }
}

void PrintImageProblems(const D88Reader& reader, int number, std::int64_t fileSize) {
    const std::uint32_t size = reader.GetDiskSize();
    if (size < static_cast<std::uint32_t>(d88::D88_HEADER_SIZE)) {
        Say("problem %d size-below-header %u\n", number, size);
    }
    const std::int64_t held = fileSize - reader.GetDiskOffset();
    if (fileSize >= 0 && held < static_cast<std::int64_t>(size)) {
        Say("problem %d size-past-file-end %lld\n", number, static_cast<long long>(held));
    }
    // One line for all of them, since a header of another format may have
    // every entry out of range.
    int count = 0;
    for (int track = 0; track < d88::MAX_TRACKS; ++track) {
        if (reader.GetTrackOffset(track) <= size) {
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

// The area's line, then a line for each sector that it lacks.
void ListArea(MasterModel& model, int index) {
    const AreaState& area = model.Read(index);
    const MasterArea& layout = *area.area;
    Say("area %s %d %d\n", layout.name, area.delivered, layout.length);
    if (area.delivered < layout.length) {
        AreaSurvey survey;
        model.Survey(index, survey);
        for (int i = 0; i < survey.lackCount; ++i) {
            const SectorLack& lack = survey.lacks[i];
            Say("missing %s %d %d %d %d %d\n", layout.name, lack.at.c, lack.at.h, lack.at.r, lack.held, lack.needed);
        }
    }
}

// "cut NAME SIZE PROBLEMS", the problems separated by commas, or "ok".
void ListFile(const CutFile& file) {
    if ((file.problems & (NOT_CUT | NOT_REACHED)) != 0) {
        Say("cut %s - %s\n", file.name.text, (file.problems & NOT_CUT) != 0 ? "not-cut" : "not-reached");
        return;
    }
    Say("cut %s %d ", file.name.text, file.size);
    const char* const names[] = {"area-short", "past-area", "item-cut"};
    const unsigned bits[] = {AREA_SHORT, PAST_AREA, ITEM_CUT};
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if ((file.problems & bits[i]) != 0) {
            Say("%s%s", count++ > 0 ? "," : "", names[i]);
        }
    }
    SayText(count == 0 ? "ok\n" : "\n");
}

// The master disk's areas and the files a cut would give, in cut order;
// false when a cut would stop at an item series' area that delivers nothing.
bool ListMasterDisk(MasterModel& model) {
    for (int i = 0; i < model.StepCount(); ++i) {
        const CutStep step = model.Step(i);
        if (step.read) {
            ListArea(model, step.area);
        } else {
            ListFile(model.File(step));
        }
    }
    return model.ItemsReached();
}

// One image's lines; false where a cut of it would fail.
bool ListImage(const Workspace& workspace, int index, std::int64_t fileSize, NameForm names) {
    D88Reader& reader = workspace.reader;
    const int number = index + 1;
    const Recognition recognition = RecognizeImage(reader, index, workspace.areas.buffers[0]);
    if (!recognition.selected) {
        Say("image %d - - - unreadable -\n", number);
        return true;
    }
    const int mediaType = reader.GetMediaType();
    Say("image %d %d %s %u %s ", number, mediaType, MediaName(mediaType), reader.GetDiskSize(),
        KindName(recognition));
    PrintDiskName(reader.GetDiskName(), names);
    PrintImageProblems(reader, number, fileSize);
    if (recognition.label != nullptr && recognition.label->kind == DiskKind::Master) {
        MasterModel model(reader, workspace.layout, workspace.areas);
        return ListMasterDisk(model);
    }
    return true;
}

}  // namespace

int ListImageFile(const Options& options, const Workspace& workspace) {
    const int diskCount = OpenWantedImages(workspace.reader, options);
    if (diskCount < 0) {
        return EXIT_FAILED;
    }
    const std::int64_t fileSize = FileSizeOf(options.image);
    const NameForm names = StreamIsConsole(stdout)      ? NameForm::Console
                           : StandardOutputIsTerminal() ? NameForm::Escaped
                                                        : NameForm::Stored;
    if (options.imageNumber == 0) {
        Say("images %d\n", diskCount);
    }
    bool cutWouldWork = true;
    for (int i = 0; i < diskCount; ++i) {
        if (ImageIsWanted(options, i)) {
            cutWouldWork &= ListImage(workspace, i, fileSize, names);
        }
    }
    return cutWouldWork ? EXIT_OK : EXIT_FAILED;
}
