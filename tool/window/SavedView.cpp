/*
 * Reads and writes the small text file that holds the view. Reading goes through ParseSavedView,
 * which works on lines already in memory. For writing, the caller builds each row with
 * SavedRowLine, passes the rows to FormatSavedView and hands the resulting bytes to
 * WriteSavedView. The rows are not read back.
 */
#include "SavedView.h"

#include <string>

#include "mdlFunction.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"
#include "win/Files.h"

namespace {

constexpr size_t kViewLines = 2;
constexpr size_t kSavedSubItems = 7;  // model, IP, MAC, mask, gateway, port, DHCP
const std::string kLineEnd = "\r\n";

// The conversion itself is the test: its error means "no number" and goes no further.
bool IsWholeNumber(const String& text) {
    try {
        vcl::StrToInt(vcl::Trim(text));
        return true;
    } catch (const vcl::EConvertError&) {
        return false;
    }
}

}  // namespace

std::optional<SavedView> ReadSavedView(const String& path) {
    return ParseSavedView(ReadTextLines(path, kViewLines));
}

std::optional<SavedView> ParseSavedView(const std::vector<String>& lines) {
    if (lines.empty() || !IsWholeNumber(lines[0])) return std::nullopt;
    SavedView view;
    view.interval = lines[0];
    // The comparison is exact, so " 0" switches monitoring on.
    view.monitoring = lines.size() >= kViewLines && lines[1] != u"0";
    return view;
}

String SavedRowLine(const String& caption, const std::vector<String>& subItems) {
    String line = caption;
    // Missing sub-items leave empty fields, so seven commas are added whatever the row holds:
    // caption "1" with "A" and "B" gives "1,A,B,,,,,".
    for (size_t i = 0; i < kSavedSubItems; ++i) {
        line += u",";
        if (i < subItems.size()) line += subItems[i];
    }
    return line;
}

std::string FormatSavedView(const String& interval, bool monitoring,
                            const std::vector<String>& rowLines) {
    std::string bytes = win::Utf16ToAnsi(interval) + kLineEnd + (monitoring ? "1" : "0") + kLineEnd;
    for (const String& line : rowLines) bytes += win::Utf16ToAnsi(line) + kLineEnd;
    return bytes;
}

void WriteSavedView(const String& path, const std::string& bytes) {
    if (win::WriteWholeFile(path, bytes)) return;
    throw vcl::EFCreateError(u"Cannot create file \"" + path + u"\". " +
                             win::SysErrorMessage(win::GetLastError()));
}
