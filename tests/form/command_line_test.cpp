// The window program's command line.

#include "form/command_line.h"
#include "host/name_codec.h"
#include "text/text.h"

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

TEST(CommandLineTest, ReadsOnePieceOfWork)
{
    using Work = CommandLine::Work;
    const struct {
        std::vector<std::string> arguments;
        Action action;
        Work work;
        int argument;
        std::size_t pathAt;
    } cases[] = {
        {{"--pack", "/home/me/fw"}, Action::Open, Work::Pack, 1, 0},
        {{"--pack=/home/me/fw"}, Action::Open, Work::Pack, 0, 7},
        {{"--language=en", "--unpack", "-box.fir"}, Action::Open, Work::Unpack, 2, 0},
        {{"--unpack=C:\\box.fir", "--code-page=1251"}, Action::Open, Work::Unpack, 0, 9},
        {{"--pack"}, Action::Error, Work::None, -1, 0},
        {{"--pack="}, Action::Error, Work::None, -1, 0},
        {{"--unpack", ""}, Action::Error, Work::None, -1, 0},
        {{"--pack", "a", "--unpack", "b"}, Action::Error, Work::None, -1, 0},
        {{"--pack", "a", "b.fir"}, Action::Error, Work::None, -1, 0},
        {{"b.fir", "--unpack", "a.fir"}, Action::Error, Work::None, -1, 0},
        // After "--" it is a container's path.
        {{"--", "--pack"}, Action::Open, Work::None, -1, 0},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        const CommandLine line = parseCommandLine(c.arguments, true);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::Error) continue;
        EXPECT_EQ(line.work, c.work);
        if (c.work == Work::None) continue;
        EXPECT_EQ(line.workArgument, c.argument);
        EXPECT_EQ(line.workPathAt, c.pathAt);
        // The user's own settings, as --user-config keeps them.
        EXPECT_TRUE(line.userConfig);
    }
    EXPECT_EQ(parseCommandLine({"--unpack"}, true).error, "option '--unpack' needs a value");
    // Without the user's own folder there is no such option.
    EXPECT_EQ(parseCommandLine({"--pack", "a"}, false).action, Action::Error);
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
        // A code in any letter case, or a locale name: its language.
        {{"--language=EN"}, Action::Open, "en", 0, ""},
        {{"--language", "en_US"}, Action::Open, "en", 0, ""},
        {{"--language=ru_RU.UTF-8"}, Action::Open, "ru", 0, ""},
        {{"--language=xx"}, Action::Error, "", 0, "unknown language 'xx' (there are: ru, en)"},
        {{"--language=de_DE.UTF-8"}, Action::Error, "", 0, "unknown language 'de_DE.UTF-8' (there are: ru, en)"},
        // The next argument is the value, whatever it looks like.
        {{"--language", "--help"}, Action::Error, "", 0, "unknown language '--help' (there are: ru, en)"},
        {{"--language="}, Action::Error, "", 0, "option '--language' needs a value"},
        {{"--language"}, Action::Error, "", 0, "option '--language' needs a value"},
        {{"--code-page=0"}, Action::Error, "", 0, "invalid code page '0' (a number from 1 to 65535)"},
        {{"--code-page=65536"}, Action::Error, "", 0, "invalid code page '65536'"},
        {{"--code-page=12x"}, Action::Error, "", 0, "invalid code page '12x'"},
        {{"--code-page=-1"}, Action::Error, "", 0, "invalid code page '-1'"},
        {{"--code-page"}, Action::Error, "", 0, "option '--code-page' needs a value"},
        {{"--code-page="}, Action::Error, "", 0, "option '--code-page' needs a value"},
        {{"--code-page", "1"}, Action::Error, "", 0, "code page 1 cannot be used here"},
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

// The language is chosen from the line before it is read: a code in any
// letter case or a locale name, after "=" or as the next argument; one there
// are no texts for leaves the desktop's.
TEST(CommandLineTest, ChoosesTheLanguageItNames)
{
    const std::pair<std::vector<std::string>, std::string_view> cases[] = {
        {{"--language=EN"}, "en"},
        {{"--language", "en_US.UTF-8", "fw.fir"}, "en"},
        {{"--language=en", "--language", "ru_RU"}, "ru"},
        {{"--", "--language=en"}, text::languageFor(text::desktopLanguages())},
        {{"--language=de"}, text::languageFor(text::desktopLanguages())},
    };
    for (const auto& [arguments, chosen] : cases) {
        ASSERT_TRUE(text::chooseLanguage(chosen == "en" ? "ru" : "en"));
        chooseLanguage(arguments);
        EXPECT_EQ(text::chosenLanguage(), chosen) << testing::PrintToString(arguments);
    }
    ASSERT_TRUE(text::chooseLanguage(text::kNoLanguage));
}

// Before the toolkit has taken its own options out: an unknown option of the
// short form, and a second container after it (its value, maybe), wait for
// it; every other error, an unusable code page's included, is told now.
TEST(CommandLineTest, ToldBeforeTheToolkitStarts)
{
    const std::vector<OptionCase> cases = {
        {{"-style", "fusion", "fw.fir"}, Action::Open, "", 0, ""},
        {{"fw.fir", "-platform", "offscreen", "--language=en"}, Action::Open, "en", 0, ""},
        {{"-reverse", "--help"}, Action::Help, "", 0, ""},
        {{"-style", "fusion", "--code-page=0"}, Action::Error, "", 0, "invalid code page '0'"},
        {{"-platform", "offscreen", "--bogus"}, Action::Error, "", 0, "unknown option '--bogus'"},
        {{"--code-page=1"}, Action::Error, "", 0, "code page 1 cannot be used here"},
        {{"-style", "fusion", "--language=de"}, Action::Error, "", 0, "unknown language 'de'"},
        {{"a.fir", "b.fir"}, Action::Error, "", 0, "more than one container given"},
        {{"--", "-style", "fusion"}, Action::Error, "", 0, "more than one container given"},
    };
    for (const OptionCase& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        SCOPED_TRACE(shown);
        CommandLine line = parseCommandLine(c.arguments, true, true);
        chooseNameCodePage(line);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.error.substr(0, c.error.size()), c.error);
        if (c.action == Action::Open) {
            EXPECT_EQ(line.language, c.language);
        }
    }
    host::chooseNameCodePage(0);
}

} // namespace
} // namespace dromlet::form
