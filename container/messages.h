#pragma once

#include <string>

// The fixed texts the engine's results end with, which the window shows in
// its message box and fir prints (resultText in result.h picks them). They
// are kept in UTF-8; a front end converts them for its screen.
namespace dromlet::messages {

inline constexpr const char* kPacked = "Файл собран";
inline constexpr const char* kUnpacked = "Распаковка закончена!";
inline constexpr const char* kDamaged = "Файл поврежден!";
inline constexpr const char* kReadError = "Error reading data from file!";
inline constexpr const char* kWriteError = "Error writing data to file!";
// A stop the user asked for, as the window tells it.
inline constexpr const char* kStopped = "Stopped.";

// A member that does not fit the record's signed 32-bit size.
inline std::string tooLarge(const std::string& name)
{
    return "File is too large to pack: " + name;
}

// A member whose name does not fit the record's `FileName` field: cut, it
// would come back under another name.
inline std::string nameTooLong(const std::string& name)
{
    return "File name too long to store: " + name;
}

// Two members whose names Windows takes as one file: unpacking there would
// keep only one of them.
inline std::string sameStoredName(const std::string& fileName)
{
    return "Two files would be stored as: " + fileName;
}

// A link to a folder that leads back to a folder on the way down to it: the
// scan would never end.
inline std::string folderLoop(const std::string& path)
{
    return "Folder link leads back up the tree: " + path;
}

} // namespace dromlet::messages
