// File and folder tests and creation, the program folder and the drive root.
// Paths are UTF-16; they reach the file system through ToNativePath (Path.h). Failures answer
// false and set the last error (Errors.h) to a Windows error code.
#pragma once

#include <cstdint>
#include <string>

#include "win/Errors.h"
#include "win/Text.h"

namespace win {

// The path separator of the platform.
extern const String PathDelim;

// The folder of the running executable, ending in PathDelim.
// Test hook: the environment variable BRAMBLEWAY_EXE_FOLDER replaces it.
String ExecutableFolder();

// The root of the drive that holds the marker folder ("C:\" on Windows, "/" elsewhere), ending
// in PathDelim. Test hook: the environment variable BRAMBLEWAY_DRIVE_ROOT replaces it.
String DriveRoot();

// True for an existing regular file (not a folder).
bool FileExists(const String& path);
// True for an existing folder.
bool DirectoryExists(const String& path);

// Creates one folder; its parent must exist. An existing folder counts as failure
// (kErrorAlreadyExists), as with the Windows call.
bool CreateDir(const String& path);

// Creates an empty file when none exists; an existing file is left as it is.
bool CreateEmptyFileIfMissing(const String& path);

// Appends bytes to a file, created when missing; the file is closed again before returning.
bool AppendToFile(const String& path, const std::string& bytes);

// Creates the file or empties an existing one, and writes the bytes; closed before returning.
bool WriteWholeFile(const String& path, const std::string& bytes);

// Reads a whole regular file. On a read error mid-way, `content` holds what was read.
bool ReadWholeFile(const String& path, std::string& content);

}  // namespace win
