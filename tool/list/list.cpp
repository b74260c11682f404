// One record a line, a word first saying what the line is, then fields in a
// fixed order separated by one space; the README lists them.
#include "list.h"

#include <cstdio>

#include "exit_status.h"
#include "master_model.h"
#include "messages.h"
#include "platform.h"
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
    const NameForm names = OutputTakesUtf8()            ? NameForm::Utf8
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
