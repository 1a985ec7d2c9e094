// The view saved between runs in "PrinterView.txt": the monitoring interval and switch, read
// back at start, and the printer rows, written for the record. 8-bit text in the system code
// page, every line ended by CR LF.
#pragma once

#include <optional>
#include <vector>

#include "win/Text.h"

struct SavedView {
    String interval;          // line 1 as it stands
    bool monitoring = false;  // line 2 is anything but exactly "0"
};

// The view of the file's first two non-blank lines. Nothing when there is none, or when line 1
// is no whole number once trimmed: the window then starts as without a file. A file with line 1
// alone gives its interval with monitoring off.
std::optional<SavedView> ReadSavedView(const String& path);
std::optional<SavedView> ParseSavedView(const std::vector<String>& lines);

// One row line: the caption and the sub-items 0 to 6, joined by "," as they stand.
String SavedRowLine(const String& caption, const std::vector<String>& subItems);

// The file's bytes: interval, "1" or "0", then the row lines.
std::string FormatSavedView(const String& interval, bool monitoring,
                            const std::vector<String>& rowLines);

// Creates or overwrites the file; vcl::EFCreateError with the system's reason when it cannot.
void WriteSavedView(const String& path, const std::string& bytes);
