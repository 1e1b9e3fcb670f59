// The window program's command line.

#include "form/command_line.h"
#include "host/name_codec.h"

#include <gtest/gtest.h>

namespace dromlet::form {
namespace {

using Action = CommandLine::Action;

struct LineCase {
    std::vector<std::string> arguments;
    bool userConfigOption;
    Action action;
    int container;
    bool userConfig;
};

TEST(CommandLineTest, ReadsTheContainerAndTheOptions)
{
    const std::vector<LineCase> cases = {
        {{}, true, Action::Open, -1, false},
        {{"/home/me/fw.fir"}, true, Action::Open, 0, false},
        // The desktop entry's form.
        {{"--user-config", "/home/me/fw.fir"}, true, Action::Open, 1, true},
        {{"fw.fir", "--user-config"}, true, Action::Open, 0, true},
        {{"--user-config", "fw.fir"}, false, Action::Error, -1, false},
        // After "--" every argument is a container's path: one that looks
        // like an option of the program or of the toolkit included.
        {{"--", "--help"}, true, Action::Open, 1, false},
        {{"--", "--user-config"}, true, Action::Open, 1, false},
        {{"--", "-reverse"}, true, Action::Open, 1, false},
        {{"--user-config", "--", "-x.fir"}, true, Action::Open, 2, true},
        {{"--", "a.fir", "--"}, true, Action::Error, -1, false},
        {{"--", "-style", "fusion"}, true, Action::Error, -1, false},
        {{"-"}, true, Action::Open, 0, false},
        {{"fw.fir", "--help"}, true, Action::Help, 0, false},
        {{"-h"}, false, Action::Help, -1, false},
        {{"--version", "--bogus"}, true, Action::Version, -1, false},
        {{"--bogus"}, true, Action::Error, -1, false},
        {{"-x", "fw.fir"}, true, Action::Error, -1, false},
        {{"a.fir", "b.fir"}, true, Action::Error, 0, false},
    };
    for (const LineCase& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        const CommandLine line = parseCommandLine(c.arguments, c.userConfigOption);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Error) {
            EXPECT_FALSE(line.error.empty());
            continue;
        }
        EXPECT_EQ(line.container, c.container);
        EXPECT_EQ(line.userConfig, c.userConfig);
    }
    EXPECT_EQ(parseCommandLine({"--bogus"}, true).error, "unknown option '--bogus'");
}

TEST(CommandLineTest, HelpNamesTheUserFolderWhereTheOptionExists)
{
    const std::string withOption = usage("%APPDATA%\\Dromlet");
    EXPECT_NE(withOption.find("Usage: dromlet [--user-config] [--language=CODE] [--code-page=N] [--] [CONTAINER]\n"),
              std::string::npos);
    EXPECT_NE(withOption.find("%APPDATA%\\Dromlet"), std::string::npos);
    const std::string without = usage("");
    EXPECT_EQ(without.find("--user-config"), std::string::npos);
}

struct OptionCase {
    std::vector<std::string> arguments;
    Action action;
    std::string language;
    int codePage;
    std::string error;  // empty: none
};

TEST(CommandLineTest, ReadsTheLanguageAndTheCodePage)
{
    const std::vector<OptionCase> cases = {
        {{"--language=ru"}, Action::Open, "ru", 0, ""},
        {{"--language", "ru", "fw.fir"}, Action::Open, "ru", 0, ""},
        {{"--code-page=1251"}, Action::Open, "", 1251, ""},
        {{"--code-page", "1252", "--language=ru"}, Action::Open, "ru", 1252, ""},
        {{"--language=xx"}, Action::Error, "", 0, "unknown language 'xx' (there are: ru"},
        {{"--language="}, Action::Error, "", 0, "unknown language '' (there are: ru"},
        {{"--language"}, Action::Error, "", 0, "option '--language' needs a value"},
        {{"--code-page=0"}, Action::Error, "", 0, "invalid code page '0'"},
        {{"--code-page=65536"}, Action::Error, "", 0, "invalid code page '65536'"},
        {{"--code-page=12x"}, Action::Error, "", 0, "invalid code page '12x'"},
        {{"--code-page=-1"}, Action::Error, "", 0, "invalid code page '-1'"},
        {{"--code-page"}, Action::Error, "", 0, "option '--code-page' needs a value"},
        // After "--" they are containers' paths; an option of another name
        // that begins alike is no value of theirs.
        {{"--", "--language=en"}, Action::Open, "", 0, ""},
        {{"--languages=en"}, Action::Error, "", 0, "unknown option '--languages=en'"},
    };
    for (const OptionCase& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        CommandLine line = parseCommandLine(c.arguments, true);
        chooseNameCodePage(line);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error.substr(0, c.error.size()), c.error);
        if (c.action == Action::Error) continue;
        EXPECT_EQ(line.language, c.language);
        EXPECT_EQ(line.codePage, c.codePage);
    }
    host::chooseNameCodePage(0);  // the host's default again, for the tests after
}

} // namespace
} // namespace dromlet::form
