// The edited files of a put as the folder of -d (or the current one) holds
// them.
#ifndef D88CUT_TOOL_FOLDER_FILES_H
#define D88CUT_TOOL_FOLDER_FILES_H

#include "files/edited_files.h"
#include "files/output_files.h"

class FolderFiles final : public EditedFiles {
public:
    // The files of `folder`, whose UseExisting succeeded.
    explicit FolderFiles(DiskFolder& folder) : folder_(folder) {}

    // The folder's path of the file.
    const char* PathOf(const char* name) override;
    // Only a regular file is read, with one read a byte larger than its
    // file system says it is; a link that another user may have planted
    // is not followed.
    FileRead Read(const char* name, std::uint8_t* bytes) override;

private:
    DiskFolder& folder_;
};

#endif
