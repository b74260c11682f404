// The document that `d88cut --list --json` is to write, made from the
// record lines of `--list` of the same file: every fact of a record is the
// same fact in the document. Stated here on its own, from the README's and
// doc/list-json.md's words, apart from the tool's code that writes either.
#ifndef D88CUT_TESTS_LIST_DOCUMENT_H
#define D88CUT_TESTS_LIST_DOCUMENT_H

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "list_records.h"

namespace listing {

// `stored` are the records as written to a file, `utf8` the same with
// --encoding=utf-8 (which gives each name's text); `imageCount` is the
// file's count where no `images` record says it (with -i), `only` N of -i N
// or 0.
nlohmann::json DocumentOf(const std::vector<Record>& stored, const std::vector<Record>& utf8, int imageCount = -1,
                          int only = 0);

// Takes what the records do not tell out of a written document, where it
// agrees with them: each area's `sectors` (those short of bytes are its
// `missing`, in order, and what they need adds up to its `length`) and
// each file's `offset` (a number for a file cut, 0 for DRIVER and EFFECT,
// else null) and `area` (its name's series, or its own name), and each
// sector's `files` (those whose offset and size reach into its bytes).
// Returns "" when all of it agrees, else the first area, sector or file
// that does not.
std::string TakeUnrecorded(nlohmann::json& document);

}  // namespace listing

#endif
