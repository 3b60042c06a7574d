#include "ccxx/file_name.h"

namespace ccxx {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

FileName::FileName(const String& path) {
  const std::string& p = path.str();
  size_t slash = p.find_last_of("/\\");
  std::string name = p;
  if (slash != std::string::npos) {
    separator_ = p[slash];
    // A path at the root keeps its separator as the directory.
    directory_ = String(p.substr(0, slash == 0 ? 1 : slash));
    name = p.substr(slash + 1);
  }
  size_t dot = name.rfind('.');
  // A leading dot (".profile") belongs to the name, not to an extension.
  if (dot != std::string::npos && dot > 0) {
    file_name_ = String(name.substr(0, dot));
    extension_ = String(name.substr(dot + 1));
  } else {
    file_name_ = String(name);
  }
}

void FileName::setDirectory(const String& directory) {
  directory_ = directory;
  const std::string& d = directory.str();
  size_t slash = d.find_first_of("/\\");
  if (slash != std::string::npos) separator_ = d[slash];
  // Trailing separators would double up in toString().
  while (directory_.length() > 1 && isSeparator(directory_.str().back()))
    directory_ = directory_.substring(0, directory_.length() - 1);
}

void FileName::setExtension(const String& extension) {
  extension_ = extension.startsWith(".") ? extension.substring(1) : String(extension.str());
}

String FileName::getBaseName() const {
  if (extension_.isEmpty()) return String(file_name_.str());
  return String(file_name_.str() + "." + extension_.str());
}

String FileName::toString() const {
  String base = getBaseName();
  if (directory_.isNullOrEmpty()) return base;
  const std::string& d = directory_.str();
  if (isSeparator(d.back())) return String(d + base.str());
  return String(d + separator_ + base.str());
}

}  // namespace ccxx
