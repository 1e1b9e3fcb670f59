/*
 * Works on the window's paths purely as text: converts one to the host's separator, and derives a
 * container path from a folder or a folder path from a container. The disk is not consulted, so a
 * result may already exist.
 */
#include "form/window_path.h"

#include "host/path_syntax.h"

#include <algorithm>

namespace dromlet::form {

std::string hostPath(std::string text)
{
    std::replace(text.begin(), text.end(), kWindowSeparator, host::folderSeparator());
    return text;
}

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

std::string withoutEndSeparators(std::string path)
{
    while (!path.empty() && isSeparator(path.back())) path.pop_back();
    return path;
}

std::optional<std::string> containerBeside(const std::string& folder)
{
    // Trimmed first, so that "C:\a\" gives "C:\a.fir" and not "C:\a\.fir".
    const std::string path = withoutEndSeparators(folder);
    const std::size_t last = path.find_last_of("\\/");
    const std::string name = last == std::string::npos ? path : path.substr(last + 1);
    // "C:" alone, or what is left of "/".
    if (name.empty() || (last == std::string::npos && name.size() == 2 && name[1] == ':')) return std::nullopt;
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // "\\server\share": the share is the root; a folder in it has a
        // third step.
        const std::size_t server = path.find_first_of("\\/", 2);
        // In "\\server\share" the separator after the server is also the last one, so nothing is
        // returned; "\\server\share\a" has a later one and passes.
        if (server == std::string::npos || server == last) return std::nullopt;
    }
    return path + ".fir";
}

std::string folderBeside(const std::string& container)
{
    const std::size_t last = container.find_last_of("\\/");
    const std::size_t nameAt = last == std::string::npos ? 0 : last + 1;
    const std::size_t dot = container.rfind('.');
    // A dot in a folder step ("v1.2\data") or one that starts the name (".cfg") is no extension:
    // ".cfg" gives ".cfg.unpacked\".
    const bool hasExtension = dot != std::string::npos && dot > nameAt;
    return (hasExtension ? container.substr(0, dot) : container + ".unpacked") + kWindowSeparator;
}

} // namespace dromlet::form
