// The toolkit's error classes: an error carries its text as UTF-16, as the tool shows it.
#pragma once

#include <exception>
#include <string>

#include "win/SysTime.h"
#include "win/Text.h"

namespace vcl {

class Exception : public std::exception {
  public:
    explicit Exception(String message);
    const String& Message() const { return message_; }
    // The message as UTF-8.
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    String message_;
    std::string utf8_;
};

// A text that is not what a conversion expects, e.g. no decimal integer.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A file that cannot be created.
class EFCreateError : public Exception {
  public:
    using Exception::Exception;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
  public:
    using Exception::Exception;
};

// A picture file whose content is not what its kind needs.
class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

// The text without the blanks and control characters (up to ' ') at its start and end.
String Trim(const String& text);

// The decimal integer of the text (optional sign, no blanks); EConvertError otherwise.
int StrToInt(const String& text);

// The time in the date-time patterns "yyyy", "mm" (month), "dd", "hh" (24-hour), "nn", "ss",
// "zzz"; ':' is the system's time separator, every other character stands as it is.
String FormatDateTime(const String& pattern, const win::SYSTEMTIME& time);

// Creates the file empty when no file of the name exists, and leaves an existing one as it is;
// EFCreateError when it cannot be made.
void CreateFileIfMissing(const String& path);

}  // namespace vcl
