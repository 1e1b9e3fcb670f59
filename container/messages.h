#pragma once

#include "text/text.h"

#include <string>

// The fixed texts the engine's results end with, which the window shows in
// its message box and fir prints (resultText in result.h picks them). A
// result and a verify finding keep them as the described texts, whatever the
// language, so that what a script reads never changes; shownMessage in
// result.h gives them in the chosen language. They are kept in UTF-8; a
// front end converts them for its screen.
namespace dromlet::messages {

inline constexpr const char* kPacked = text::marked("Файл собран");
inline constexpr const char* kUnpacked = text::marked("Распаковка закончена!");
inline constexpr const char* kDamaged = text::marked("Файл поврежден!");
inline constexpr const char* kReadError = text::marked("Error reading data from file!");
inline constexpr const char* kWriteError = text::marked("Error writing data to file!");
// A stop the user asked for, as the window tells it.
inline constexpr const char* kStopped = text::marked("Stopped.");

// Said of a file that does not begin with the signature record.
inline constexpr const char* kNotAContainer =
    text::marked("Not a container (it does not begin with the signature record)");

// The messages that name a file end in ": " and the name (%1), which a front
// end shows apart from the words.
inline constexpr const char* kTooLarge = text::marked("File is too large to pack: %1");
inline constexpr const char* kNameTooLong = text::marked("File name too long to store: %1");
inline constexpr const char* kSameStoredName = text::marked("Two files would be stored as: %1");
inline constexpr const char* kFolderLoop = text::marked("Folder link leads back up the tree: %1");
inline constexpr const char* kFileChanged = text::marked("File changed while it was packed: %1");

// A member that does not fit the record's signed 32-bit size.
inline std::string tooLarge(const std::string& name)
{
    return text::format(kTooLarge, {name});
}

// A member whose name does not fit the record's `FileName` field: cut, it
// would come back under another name.
inline std::string nameTooLong(const std::string& name)
{
    return text::format(kNameTooLong, {name});
}

// Two members whose names Windows takes as one file: unpacking there would
// keep only one of them.
inline std::string sameStoredName(const std::string& fileName)
{
    return text::format(kSameStoredName, {fileName});
}

// A link to a folder that leads back to a folder on the way down to it: the
// scan would never end.
inline std::string folderLoop(const std::string& path)
{
    return text::format(kFolderLoop, {path});
}

// A member whose size or times differ after its bytes were copied from
// what they were when it was opened, or that ended before its size: what
// was stored of it may be torn.
inline std::string fileChanged(const std::string& name)
{
    return text::format(kFileChanged, {name});
}

} // namespace dromlet::messages
