/*
 * Turns the record lines of a listing into the JSON document they stand for, and cuts a written
 * JSON document down to the facts those records hold, so that the two can be compared. DocumentOf
 * goes through the records once, in order, and hangs each on the image pushed last or on an area
 * found by name, so an image has to come before its details and an area before its sectors.
 * TakeUnrecorded works the other way: it checks each extra key against the rest of the document,
 * then erases it. There a returned text means disagreement and an empty one agreement.
 */
#include "list_document.h"

#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace listing {

namespace {

using nlohmann::json;

// A field that does not begin with a number makes std::stoll throw, so a "-" has to be handled
// before it gets here.
long long Number(const std::string& field) { return std::stoll(field); }

// A name field's bytes into `bytes`: "-" is the empty name and \xNN a
// byte. False for text where a byte at or past 0x80 is escaped, since it
// makes no character.
bool Unescape(const std::string& field, bool asText, std::string& bytes) {
    // NameOf passes the same buffer twice, so what the first call left must go.
    bytes.clear();
    // Only a lone dash means empty; a name that is itself a dash arrives as \x2d and is decoded
    // below.
    if (field == "-") {
        return true;
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape takes four characters, so one cut off by the field's end is copied as it
        // stands. In A\x5cB the escape starts at 1, the step of 3 and the loop's own lead to 5,
        // and B comes next.
        if (field.compare(i, 2, "\\x") == 0 && i + 4 <= field.size()) {
            const int byte = std::stoi(field.substr(i + 2, 2), nullptr, 16);
            if (asText && byte >= 0x80) {
                // `bytes` holds only the part before the escape here, so a caller must not use it
                // after false.
                return false;
            }
            bytes += static_cast<char>(byte);
            i += 3;
        } else {
            bytes += field[i];
        }
    }
    return true;
}

// The hex digits come from the stored field, where any byte may be escaped, and the text from the
// UTF-8 field. A name that does not decode gets no `text` key at all, rather than null.
json NameOf(const std::string& storedField, const std::string& utf8Field) {
    std::string bytes;
    Unescape(storedField, false, bytes);
    std::ostringstream hex;
    for (const char byte : bytes) {
        static const char DIGITS[] = "0123456789abcdef";
        // char may be signed, and a negative value shifted right would index outside DIGITS. As
        // unsigned, 0x83 gives 8 and 3.
        const auto value = static_cast<unsigned char>(byte);
        hex << DIGITS[value >> 4] << DIGITS[value & 15];
    }
    json name = {{"hex", hex.str()}};
    if (Unescape(utf8Field, true, bytes)) {
        name["text"] = bytes;
    }
    // The record line's field, as --encoding=utf-8 writes it.
    name["shown"] = utf8Field;
    return name;
}

json ImageOf(const Record& stored, const Record& utf8) {
    // The kind is tested first because only the image's number is converted for an unreadable one;
    // the other facts are null.
    if (stored[5] == "unreadable") {
        return {{"number", Number(stored[1])}, {"kind", "unreadable"}, {"media", nullptr}, {"media_name", nullptr}, {"size", nullptr}, {"name", nullptr}, {"problems", json::array()}};
    }
    return {{"number", Number(stored[1])}, {"kind", stored[5]}, {"media", Number(stored[2])}, {"media_name", stored[3]}, {"size", Number(stored[4])}, {"name", NameOf(stored[6], utf8[6])}, {"problems", json::array()}};
}

json ProblemOf(const Record& r) {
    // The count's key depends on the problem: `held` for a size past the file's end, `read` for
    // the others.
    return {{"what", r[2]}, {r[2] == "size-past-file-end" ? "held" : "read", Number(r[3])}};
}

json FileOf(const Record& r) {
    // A dash for the size marks a file that was not cut, and the last field is then its state
    // instead of a list of problems.
    if (r[2] == "-") {
        return {{"name", r[1]}, {"state", r[3]}, {"size", nullptr}, {"problems", json::array()}};
    }
    json problems = json::array();
    std::istringstream list(r[3]);
    // "area-short,past-area" gives two problems, while "ok" gives an empty array.
    for (std::string problem; std::getline(list, problem, ',');) {
        if (problem != "ok") {
            problems.push_back(problem);
        }
    }
    return {{"name", r[1]}, {"state", "cut"}, {"size", Number(r[2])}, {"problems", problems}};
}

json& MasterOf(json& image) {
    // Made on first use, so an image with no area, sector or file record has no `master` key,
    // which TakeUnrecorded takes as the sign to skip it.
    if (!image.contains("master")) {
        image["master"] = {{"areas", json::array()}, {"files", json::array()}};
    }
    return image["master"];
}

}  // namespace

json DocumentOf(const std::vector<Record>& stored, const std::vector<Record>& utf8, int imageCount, int only) {
    json document = {{"format", 1}, {"image_count", imageCount}, {"only", nullptr}, {"problems", json::array()}, {"images", json::array()}};
    if (only != 0) {
        document["only"] = only;
    }
    json& images = document["images"];
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const Record& r = stored[i];
        if (r[0] == "images") {
            // An `images` record overrides the count the caller passed.
            document["image_count"] = Number(r[1]);
        } else if (r[0] == "image") {
            // The two lists are paired by position, so they must match line for line; past the end
            // of the shorter one the stored record serves for both.
            images.push_back(ImageOf(r, i < utf8.size() ? utf8[i] : r));
        } else if (r[0] == "problem" && r[1] == "file") {
            document["problems"].push_back({{"what", r[2]}});
        } else if (r[0] == "problem") {
            images.back()["problems"].push_back(ProblemOf(r));
        } else if (r[0] == "area") {
            MasterOf(images.back())["areas"].push_back(
                {{"name", r[1]}, {"delivered", Number(r[2])}, {"length", Number(r[3])}, {"missing", json::array()}});
        } else if (r[0] == "missing") {
            for (json& area : MasterOf(images.back())["areas"]) {
                if (area["name"] == r[1]) {
                    area["missing"].push_back({{"c", Number(r[2])}, {"h", Number(r[3])}, {"r", Number(r[4])}, {"held", Number(r[5])}, {"needed", Number(r[6])}});
                }
            }
        } else if (r[0] == "error" || r[0] == "twice") {
            // Kept beside the area until TakeUnrecorded checks them against
            // its sectors, which carry the same facts.
            for (json& area : MasterOf(images.back())["areas"]) {
                if (area["name"] == r[1]) {
                    json sector = {{"c", Number(r[2])}, {"h", Number(r[3])}, {"r", Number(r[4])}, {"copy", Number(r[5])}};
                    if (r[0] == "error") {
                        // The status is written in hexadecimal, so "10" becomes 16, the number a
                        // sector's `status` is compared with.
                        sector["status"] = std::stoi(r[6], nullptr, 16);
                    }
                    area[r[0] + "-records"].push_back(sector);
                }
            }
        } else if (r[0] == "cut") {
            MasterOf(images.back())["files"].push_back(FileOf(r));
        }
    }
    return document;
}

namespace {

// The `error` and `twice` records an area's sectors call for: a copy taken
// whose status is not 0x00 or 0x10, and an ID held more than once.
json RecordsOfSectors(const json& sectors, bool errors) {
    json records = json::array();
    for (const json& sector : sectors) {
        const int copies = sector["copies"].get<int>();
        json record = {{"c", sector["c"]}, {"h", sector["h"]}, {"r", sector["r"]}, {"copy", sector["copy"]}};
        // A missing sector has no copies and a null status, which would differ from both numbers,
        // so the count keeps it out. A sector with two copies and status 0 is a `twice` record
        // only.
        if (errors && copies > 0 && sector["status"] != 0x00 && sector["status"] != 0x10) {
            record["status"] = sector["status"];
            records.push_back(record);
        } else if (!errors && copies > 1) {
            records.push_back(record);
        }
    }
    return records;
}

json WithoutCopies(json sector) {
    for (const char* key : {"status", "copies", "copy"}) {
        sector.erase(key);
    }
    return sector;
}

// The area's sectors checked against its `missing`, `error` and `twice`
// records, then taken out with the keys the records do not give.
std::string TakeSectors(json& area) {
    json lacking = json::array();
    long long needed = 0;
    for (const json& sector : area["sectors"]) {
        needed += sector["needed"].get<long long>();
        if (sector["held"] < sector["needed"]) {
            lacking.push_back(sector);
        }
    }
    // Arrays compare element by element, so the order counts too. Sectors that need 1024 and 256
    // bytes fit only a length of 1280.
    if (lacking != area["missing"] || needed != area["length"]) {
        return area.dump();
    }
    for (const auto& [key, errors] : {std::pair{"error-records", true}, std::pair{"twice-records", false}}) {
        // An absent key counts as no records, so sectors that call for some then fail the check.
        const json told = area.contains(key) ? area[key] : json::array();
        if (told != RecordsOfSectors(area["sectors"], errors)) {
            return area.dump();
        }
        area.erase(key);
    }
    // Stripped only now, since the comparison above needs both sides with their copy keys.
    for (json& sector : area["missing"]) {
        sector = WithoutCopies(sector);
    }
    area.erase("sectors");
    return "";
}

// The files of `files` whose bytes lie in [start, end) of area `area`; an
// empty file holds none.
json FilesHolding(const json& files, const json& area, long long start, long long end) {
    json holding = json::array();
    for (const json& file : files) {
        // The state is tested before any number is read: a file not cut has a null offset, and
        // converting null throws. A file at 1324 of 1000 bytes ends at 2324, so it is in [1024,
        // 2048) and [2048, 3072) but not in the sector from 3072.
        if (file["area"] == area && file["state"] == "cut" && file["size"].get<long long>() > 0 &&
            file["offset"].get<long long>() < end &&
            file["offset"].get<long long>() + file["size"].get<long long>() > start) {
            holding.push_back(file["name"]);
        }
    }
    return holding;
}

// Each sector's `files` (in `sectors`, and in `missing` by the same place)
// checked against the files' offsets and sizes, then taken out.
std::string TakeSectorFiles(json& area, const json& files) {
    long long start = 0;
    std::map<std::string, json> holdingAt;  // "C H R": the files
    for (json& sector : area["sectors"]) {
        // Advances by the bytes needed, not those held, so a missing sector still takes up its
        // place and later ones keep their offsets.
        const long long end = start + sector["needed"].get<long long>();
        if (sector["files"] != FilesHolding(files, area["name"], start, end)) {
            return sector.dump();
        }
        holdingAt[sector["c"].dump() + " " + sector["h"].dump() + " " + sector["r"].dump()] = sector["files"];
        sector.erase("files");
        start = end;
    }
    for (json& sector : area["missing"]) {
        // A missing sector that `sectors` does not list finds null here, which equals no list of
        // files.
        if (sector["files"] != holdingAt[sector["c"].dump() + " " + sector["h"].dump() + " " + sector["r"].dump()]) {
            return sector.dump();
        }
        sector.erase("files");
    }
    return "";
}

// Each file's `area`, the series its name starts with, or the whole file's
// own, checked and taken out.
std::string TakeFileAreas(json& files) {
    for (json& file : files) {
        const std::string name = file["name"];
        const bool whole = name == "DRIVER" || name == "EFFECT";
        // MA001 must give MA, while DRIVER and EFFECT must give their full names.
        if (file["area"] != (whole ? name : name.substr(0, 2))) {
            return file.dump();
        }
        file.erase("area");
    }
    return "";
}

}  // namespace

std::string TakeUnrecorded(json& document) {
    for (json& image : document["images"]) {
        if (!image.contains("master")) {
            continue;
        }
        for (json& area : image["master"]["areas"]) {
            // This goes first because it reads each file's `area` and `offset` and the area's
            // `sectors`, all of which the later steps erase. A mismatch returns at once and leaves
            // the document partly reduced.
            const std::string wrong = TakeSectorFiles(area, image["master"]["files"]);
            if (!wrong.empty()) {
                return wrong;
            }
        }
        const std::string wrongArea = TakeFileAreas(image["master"]["files"]);
        if (!wrongArea.empty()) {
            return wrongArea;
        }
        for (json& file : image["master"]["files"]) {
            const bool cut = file["state"] == "cut";
            const json& offset = file["offset"];
            const bool whole = file["name"] == "DRIVER" || file["name"] == "EFFECT";
            // The parser stores a whole number without a sign as unsigned, so a negative or
            // fractional offset fails here.
            if (cut ? !offset.is_number_unsigned() || (whole && offset != 0) : !offset.is_null()) {
                return file.dump();
            }
            file.erase("offset");
        }
        for (json& area : image["master"]["areas"]) {
            const std::string wrong = TakeSectors(area);
            if (!wrong.empty()) {
                return wrong;
            }
        }
    }
    return "";
}

}  // namespace listing
