#pragma once

#include <QString>
#include <filesystem>

namespace quillon {

// A path as the system keeps it: on Linux the bytes of the name (UTF-8 from a QString), on
// Windows UTF-16.
std::filesystem::path systemPath(const QString& path);

// A file name as the user reads it. On Linux a name is bytes: UTF-8 where they are UTF-8, else
// the bytes in the code page of 8-bit texts (CodePage::eightBit: a name unpacked from a Windows
// zip or copied from a share is Windows-1252). Qt cannot open such a name from the text it
// reads as: keep the path to open the file.
QString readableName(const std::filesystem::path& name);

}  // namespace quillon
