// Helper routines that every unit of the tool uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vcl/Controls.h"
#include "win/Text.h"

// Sets AppPath, FilesPath and CmdListPrefix.
void InitPaths();

// Puts FontName, FontSize and FontCharset on the form and on each component it owns that is a
// label, button, list view, group box, edit box, page control, radio button, check box, combo
// box, rich edit, radio group or panel. A size or character set that is no decimal integer
// raises vcl::EConvertError; the fonts set until then keep their new values.
void ApplyFormFont(vcl::TForm& form);

// The key's value in the section of the INI file FilesPath + fileName, or the empty text.
// Opens the file anew at every call; safe on any thread.
String ReadIniText(const String& fileName, const String& section, const String& key);

// Fills the message-box titles, ErrOpenPort and ErrWriteData from the section LangID of the
// language file; needs FilesPath, LangFileName and LangID.
void LoadMessageTexts();

// The lines of a text file in the system code page that hold more than blanks and control
// characters, as they were read, at most maxLines of them. A missing or unreadable file gives
// the lines read so far.
std::vector<String> ReadTextLines(const String& path, size_t maxLines = SIZE_MAX);

// The pieces of the text between the occurrences of the delimiter, left to right; always one
// piece more than there are occurrences.
std::vector<String> SplitText(const String& text, const String& delimiter);

// Waits in whole steps of 100 ms until at least ms have passed; on the main thread the queued
// window work runs after each step.
void DelayMs(uint32_t ms);

// Non-overlapping occurrences of the needle in the text.
int CountSubText(const String& needle, const String& text);

// Three dots, and the IPv4 text parser accepts the text ("255.255.255.255" is refused).
bool CheckIP(const String& text);
