// dromlet.exe: the window program on Windows.

#include "form/command_line.h"
#include "form/settings_file.h"
#include "host/wide_names_win32.h"
#include "text/text.h"
#include "win32/main_window.h"
#include "win32/message_loop.h"
#include "win32/text.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A window program has no console of its own: --help and the rest are
// written where its output was sent, or else to the console it was started
// from, if any. `text` is UTF-8.
void say(DWORD stream, std::string text)
{
    HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) return;
        handle = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return;
    }
    DWORD mode = 0;
    DWORD done = 0;
    if (::GetConsoleMode(handle, &mode)) {
        const std::wstring wide = dromlet::win32::widen(text);
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
        return;
    }
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, 1, '\r');
    ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

// Where --user-config keeps config.txt, as the help tells it.
constexpr const char* kUserConfigFolder = "%APPDATA%\\Dromlet";

// The user's own settings folder, %APPDATA%\Dromlet, made when missing, as
// a UTF-8 path ending in "\": its short form where UTF-8 cannot hold the
// long one; nothing where neither names it exactly.
std::optional<std::string> userSettingsFolder()
{
    wchar_t roaming[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, roaming)))
        return std::nullopt;
    const std::wstring folder = std::wstring(roaming) + L"\\Dromlet";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    auto name = dromlet::host::narrowName(folder);
    if (!name.exact) {
        std::wstring shortForm(::GetShortPathNameW(folder.c_str(), nullptr, 0) + 1, L'\0');
        shortForm.resize(::GetShortPathNameW(folder.c_str(), shortForm.data(), static_cast<DWORD>(shortForm.size())));
        if (shortForm.empty()) return std::nullopt;
        name = dromlet::host::narrowName(shortForm);
    }
    if (!name.exact) return std::nullopt;
    return name.text + "\\";
}

// The full path of `given` as UTF-8, and whether it converts exactly; the
// name as given where it has none.
dromlet::host::NarrowName fullName(const wchar_t* given)
{
    std::wstring full(::GetFullPathNameW(given, 0, nullptr, nullptr) + 1, L'\0');
    full.resize(::GetFullPathNameW(given, static_cast<DWORD>(full.size()), full.data(), nullptr));
    return dromlet::host::narrowName(full.empty() ? std::wstring(given) : full);
}

// The system's own texts in the program's windows (the boxes' buttons, the
// file dialog) follow the thread's interface language: the chosen one,
// where Windows has it (with no language chosen, the user's own).
void useLanguageForSystemTexts()
{
    const std::string_view chosen = dromlet::text::chosenLanguage();
    const LANGID language = chosen == "en"                          ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                            : chosen == dromlet::text::kDescribed ? MAKELANGID(LANG_RUSSIAN, SUBLANG_RUSSIAN_RUSSIA)
                                                                  : LANGID{0};
    if (language && PRIMARYLANGID(::GetUserDefaultUILanguage()) != PRIMARYLANGID(language))
        ::SetThreadUILanguage(language);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show)
{
    using dromlet::form::CommandLine;
    // The arguments as the system holds them, in UTF-16, taken into UTF-8:
    // the container's path is taken only when it converts exactly.
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) arguments.push_back(dromlet::host::narrowName(wide[i]).text);
    // Every text from here on is in the chosen language, help and errors too.
    dromlet::form::chooseLanguage(arguments);
    useLanguageForSystemTexts();
    CommandLine line = dromlet::form::parseCommandLine(arguments, true);
    dromlet::form::chooseNameCodePage(line);
    std::optional<dromlet::form::OpenedContainer> opened;
    if (line.action == CommandLine::Action::Open && line.container >= 0) {
        // Made absolute now: the file dialog may move the current folder.
        const auto name = fullName(wide[line.container + 1]);
        opened = dromlet::form::OpenedContainer{name.text, !name.exact};
    }
    std::optional<dromlet::form::CommandLineWork> work;
    if (line.action == CommandLine::Action::Open && line.work != CommandLine::Work::None) {
        // The full name has its "." and ".." steps taken out.
        const auto name = fullName(wide[line.workArgument + 1] + line.workPathAt);
        using Kind = dromlet::form::CommandLineWork::Kind;
        work = dromlet::form::CommandLineWork{line.work == CommandLine::Work::Pack ? Kind::Pack : Kind::Unpack,
                                              name.text, !name.exact};
    }
    ::LocalFree(wide);
    switch (line.action) {
    case CommandLine::Action::Help: say(STD_OUTPUT_HANDLE, dromlet::form::usage(kUserConfigFolder)); return 0;
    case CommandLine::Action::Version: say(STD_OUTPUT_HANDLE, dromlet::form::versionLine(DROMLET_VERSION)); return 0;
    case CommandLine::Action::Error:
        say(STD_ERROR_HANDLE, "dromlet: " + line.error + "\n" + dromlet::form::tryHelp());
        return 2;
    case CommandLine::Action::Open: break;
    }

    // The shell's folder icons and the file dialog want COM on this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    // Read now: the settings stay in the folder the program was started
    // from, wherever the file dialog moves the current folder later; with
    // --user-config (the Start-menu shortcut and a double-clicked container
    // pass it) in the user's own folder, where that can be named.
    std::string here;
    if (line.userConfig) here = userSettingsFolder().value_or("");
    if (here.empty()) {
        std::wstring current(::GetCurrentDirectoryW(0, nullptr), L'\0');
        current.resize(::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
        here = dromlet::host::narrowName(current).text;
        if (here.empty() || here.back() != '\\') here += '\\';
    }

    int status = 0;
    {
        dromlet::win32::TForm1 window(here + dromlet::form::kSettingsFileName, work.has_value());
        ::ShowWindow(window.handle(), show);
        if (work)
            window.startCommandLineWork(*work);
        else
            window.FormShow(opened);
        status = dromlet::win32::runMessageLoop();
        if (work && status == 0) status = window.exitStatus();
    }
    ::CoUninitialize();
    return status;
}
