// Which names Windows takes as one file, by the system's own comparison:
// each name (UTF-8, as every name is held) in capitals by the
// table the file system compares names with.

#include "host/wide_names_win32.h"
#include "host/path_safety.h"

#include <windows.h>

namespace dromlet::host {
namespace {

// `step` in capitals by the file system's rules (never a language's), in
// UTF-8.
std::string capitalStep(std::wstring step)
{
    if (!step.empty()) {
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, step.c_str(), static_cast<int>(step.size()),
                        step.data(), static_cast<int>(step.size()), nullptr, nullptr, 0);
    }
    const int size = static_cast<int>(step.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, step.c_str(), size, nullptr, 0, nullptr, nullptr);
    std::string key(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) ::WideCharToMultiByte(CP_UTF8, 0, step.c_str(), size, key.data(), length, nullptr, nullptr);
    return key;
}

} // namespace

NameRules hostNameRules()
{
    return NameRules::Windows;
}

std::string hostLandingKey(std::string_view name)
{
    // Converted whole: in a code page of two-byte characters a "\" byte may
    // be the second half of a character rather than a separator.
    const auto wide = exactWide(name);
    // A name the code page does not hold names no file here: it keeps the
    // portable key, marked by a byte that UTF-8 never holds so that it
    // meets no converted name.
    if (!wide) {
        std::string key = landingKey(name, NameRules::Windows);
        key.insert(key.begin(), '\xFF');
        return key;
    }
    std::string key;
    std::wstring step;
    const auto endStep = [&] {
        // Trailing dots and blanks are dropped, as from a file name.
        while (!step.empty() && (step.back() == L'.' || step.back() == L' ')) step.pop_back();
        if (step.empty()) return;
        if (!key.empty()) key += '/';
        key += capitalStep(step);
        step.clear();
    };
    for (const wchar_t c : *wide) {
        if (c == L'\\' || c == L'/')
            endStep();
        else
            step += c;
    }
    endStep();
    return key;
}

} // namespace dromlet::host
