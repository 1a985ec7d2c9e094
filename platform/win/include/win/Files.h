// File and folder tests and creation, the program folder and the drive root.
// Paths are UTF-16; they reach the file system as 8-bit text in the system code page.
// Failures answer false and set the last error (CodePage.h) to a Windows error number.
#pragma once

#include <cstdint>
#include <string>

#include "win/Text.h"

namespace win {

constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_WRITE_PROTECT = 19;
constexpr uint32_t ERROR_GEN_FAILURE = 31;
constexpr uint32_t ERROR_HANDLE_DISK_FULL = 39;
constexpr uint32_t ERROR_FILE_EXISTS = 80;
constexpr uint32_t ERROR_DISK_FULL = 112;
constexpr uint32_t ERROR_ALREADY_EXISTS = 183;

// The path separator of the platform.
extern const String PathDelim;

// The folder of the running executable, ending in PathDelim.
// Test hook: the environment variable BRAMBLEWAY_EXE_FOLDER replaces it.
String ExecutableFolder();

// The root of the drive that holds the system ("C:\" on Windows, "/" here), ending in
// PathDelim. Test hook: the environment variable BRAMBLEWAY_DRIVE_ROOT replaces it.
String DriveRoot();

// True for an existing regular file (not a folder).
bool FileExists(const String& path);
// True for an existing folder.
bool DirectoryExists(const String& path);

// Creates one folder; its parent must exist. An existing folder counts as failure
// (ERROR_ALREADY_EXISTS), as with the Windows call.
bool CreateDirectory(const String& path);

// Creates an empty file when none exists; an existing file is left as it is.
bool CreateEmptyFileIfMissing(const String& path);

// Appends bytes to a file, created when missing; the file is closed again before returning.
bool AppendToFile(const String& path, const std::string& bytes);

// Creates the file or empties an existing one, and writes the bytes; closed before returning.
bool WriteWholeFile(const String& path, const std::string& bytes);

// Reads a whole regular file. On a read error mid-way, `content` holds what was read.
bool ReadWholeFile(const String& path, std::string& content);

// The text of a Windows error number this layer produces, in English.
String SysErrorMessage(uint32_t code);

}  // namespace win
