#pragma once

#include "ccxx/export.h"
#include "ccxx/string.h"

namespace ccxx {

// A path split into directory, file name and extension: "dir/sub/name.ext" has the directory
// "dir/sub", the file name "name" and the extension "ext". Both '/' and '\\' separate directories.
class CCXX_API FileName {
 public:
  FileName() = default;
  explicit FileName(const String& path);

  const String& getDirectory() const { return directory_; }
  // The name without directory and extension.
  const String& getFileName() const { return file_name_; }
  // The extension without its dot; empty when there is none.
  const String& getExtension() const { return extension_; }

  void setDirectory(const String& directory);
  // Replaces the name; directory and extension stay. A name with dots keeps them all.
  void setFileName(const String& name) { file_name_ = name; }
  // Replaces the extension (a leading dot is dropped; empty removes the extension).
  void setExtension(const String& extension);

  // Name and extension ("name.ext").
  String getBaseName() const;
  // The whole path, using the separator the directory had ('/' when it had none).
  String toString() const;

 private:
  String directory_;
  String file_name_ = String("");
  String extension_ = String("");
  char separator_ = '/';
};

}  // namespace ccxx
