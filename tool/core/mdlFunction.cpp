/*
 * Supplies the tool's shared helpers for paths, fonts, language texts, text files, waiting and
 * address checks. InitPaths must run before the INI lookups, which build their file names from
 * FilesPath. LoadMessageTexts and ApplyFormFont also depend on the language and font variables in
 * the global state. The text helpers work on their arguments alone.
 */
#include "mdlFunction.h"

#include <string>
#include <string_view>

#include "mdlGlobal.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/SysTime.h"
#include "win/Winsock.h"

namespace {

constexpr uint32_t kDelayStepMs = 100;

bool IsBlankLine(std::string_view line) {
    for (char c : line) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and a line of such letters would pass for blank.
        if (static_cast<unsigned char>(c) > ' ') return false;
    }
    return true;
}

template <typename... Kinds>
bool IsOneOf(const vcl::TComponent& component) {
    // The fold stops at the first match, and dynamic_cast accepts classes derived from a listed
    // kind too.
    return (... || (dynamic_cast<const Kinds*>(&component) != nullptr));
}

// Memos, timers, menus and the network components keep their own fonts.
bool TakesFormFont(const vcl::TComponent& component) {
    using namespace vcl;
    return IsOneOf<TLabel, TButton, TListView, TGroupBox, TEdit, TPageControl, TRadioButton,
                   TCheckBox, TComboBox, TRichEdit, TRadioGroup, TPanel>(component);
}

// Each part is set as soon as it is known, so that a text that does not convert leaves the
// parts before it applied.
void ApplyFont(vcl::TControl& control) {
    vcl::TFont font = control.Font();
    font.Name = FontName;
    control.SetFont(font);
    font.Size = vcl::StrToInt(FontSize);
    control.SetFont(font);
    font.Charset = vcl::StrToInt(FontCharset);
    control.SetFont(font);
}

}  // namespace

void InitPaths() {
    AppPath = win::ExecutableFolder();
    FilesPath = AppPath + u"files" + win::PathDelim;
    CmdListPrefix = u"CommandList_";
}

void ApplyFormFont(vcl::TForm& form) {
    ApplyFont(form);
    for (vcl::TComponent* component : form.Components()) {
        if (!TakesFormFont(*component)) continue;
        // The cast relies on the filter above: a kind added to TakesFormFont must derive from
        // TControl.
        ApplyFont(static_cast<vcl::TControl&>(*component));
    }
}

String ReadIniText(const String& fileName, const String& section, const String& key) {
    const vcl::TIniFile ini(FilesPath + fileName);
    return ini.ReadString(section, key, u"");
}

void LoadMessageTexts() {
    // A key absent from the section sets its variable to the empty text; an earlier language's
    // text does not remain.
    MsgTitleMessage = ReadIniText(LangFileName, LangID, u"_MSG_Title_Message");
    MsgTitleError = ReadIniText(LangFileName, LangID, u"_MSG_Title_Error");
    MsgTitleWarn = ReadIniText(LangFileName, LangID, u"_MSG_Title_Warn");
    ErrOpenPort = ReadIniText(LangFileName, LangID, u"_Err_OpenPort");
    ErrWriteData = ReadIniText(LangFileName, LangID, u"_Err_WriteData");
}

std::vector<String> ReadTextLines(const String& path, size_t maxLines) {
    std::vector<String> lines;
    std::string content;
    win::ReadWholeFile(path, content);  // on an error, what was read so far
    const std::string_view text = content;
    size_t start = 0;
    // The limit counts the kept lines, so blank ones do not use it up.
    while (start < text.size() && lines.size() < maxLines) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!IsBlankLine(line)) lines.push_back(win::AnsiToUtf16(std::string(line)));
        // CR LF is one line end. In "A\r\n\r\nB" the starts are 0, 3 and 5, giving "A", a dropped
        // blank line and "B". The length test comes first, so nothing past the text is read.
        const bool crlf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

std::vector<String> SplitText(const String& text, const String& delimiter) {
    std::vector<String> pieces;
    // An empty delimiter would be found at the same place forever, so the whole text is returned
    // as one piece.
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (size_t found = text.find(delimiter); found != String::npos;
         found = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
    // The rest is added even when empty: "a,,b," split at "," gives "a", "", "b" and "".
    pieces.push_back(text.substr(start));
    return pieces;
}

void DelayMs(uint32_t ms) {
    // 64 bits, so that a wait close to the 32-bit limit ends instead of wrapping.
    uint64_t waited = 0;
    // Steps are counted, not measured: 250 ms takes three steps, and time spent on messages comes
    // on top. 0 returns at once.
    while (ms > waited) {
        win::Sleep(kDelayStepMs);
        waited += kDelayStepMs;
        vcl::Application->ProcessMessages();  // does nothing off the main thread
    }
}

int CountSubText(const String& needle, const String& text) {
    // An empty needle would match without advancing, so it counts as 0.
    if (needle.empty()) return 0;
    int count = 0;
    for (size_t found = text.find(needle); found != String::npos;
         found = text.find(needle, found + needle.size())) {
        ++count;
    }
    // Each search resumes after the whole match, so "aa" occurs once in "aaa".
    return count;
}

bool CheckIP(const String& text) {
    // The dots are counted because inet_addr also takes shorter forms, such as "10.1" for
    // 10.0.0.1.
    if (CountSubText(u".", text) != 3) return false;
    return win::inet_addr(win::Utf16ToAnsi(text).c_str()) != win::kInAddrNone;
}
