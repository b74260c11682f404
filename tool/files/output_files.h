// Where the cut files go: the current folder, or the folder of -d, made
// with its missing parents just before the first file is written into it.
#ifndef D88CUT_TOOL_OUTPUT_FILES_H
#define D88CUT_TOOL_OUTPUT_FILES_H

// Null for the current folder. Forgets whether the folder was made.
void SetOutputDirectory(const char* directory);

// Makes the folder once; false, after saying why on the standard error
// stream, when it cannot be made or used.
bool PrepareOutputDirectory();

// For reading the files back: the folder must exist and is never made;
// false, after saying why, when it does not or is not a folder.
bool UseExistingDirectory();

// The path that the file `name` is written to: DIR/NAME, or NAME. Good
// after PrepareOutputDirectory succeeded.
const char* OutputPath(const char* name);

#endif
