// INI-file access over the platform's profile-string reader: every read opens the file anew.
#pragma once

#include "win/Text.h"

namespace vcl {

class TIniFile {
  public:
    explicit TIniFile(String fileName) : fileName_(std::move(fileName)) {}
    const String& FileName() const { return fileName_; }
    String ReadString(const String& section, const String& key, const String& defaultValue) const;

  private:
    String fileName_;
};

}  // namespace vcl
