// The toolkit's error classes: an error carries its text as UTF-16, as the tool shows it.
#pragma once

#include <exception>
#include <string>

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

// A file that cannot be opened, read or written.
class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

// The decimal integer of the text (optional sign, no blanks); EConvertError otherwise.
int StrToInt(const String& text);

}  // namespace vcl
