// The window program's command line.

#include "form/command_line.h"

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
    EXPECT_NE(withOption.find("Usage: dromlet [--user-config] [--] [CONTAINER]\n"), std::string::npos);
    EXPECT_NE(withOption.find("%APPDATA%\\Dromlet"), std::string::npos);
    const std::string without = usage("");
    EXPECT_EQ(without.find("--user-config"), std::string::npos);
}

} // namespace
} // namespace dromlet::form
