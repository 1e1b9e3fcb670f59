// The texts in the chosen language: GNU's rule for the desktop's languages,
// the language chosen for them, lookups in the catalogues built in, and the
// filling in of placeholders.

#include "text/catalogue.h"
#include "text/locale_name.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace dromlet::text {
namespace {

// Leaves no language chosen, as every other test expects it.
class Language : public testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(chooseLanguage(kNoLanguage)); }
};

struct EnvironmentCase {
    const char* name;
    std::map<std::string, std::string> variables;
    std::vector<std::string> wanted;
    std::string_view shown;
};

TEST(DesktopLanguages, FollowGnusRuleOverTheEnvironment)
{
    const EnvironmentCase cases[] = {
        {"Unset", {}, {}, "C"},
        {"C", {{"LANG", "C"}}, {}, "C"},
        {"Posix", {{"LC_ALL", "POSIX"}}, {}, "C"},
        {"CUtf8", {{"LANG", "C.UTF-8"}}, {}, "C"},
        {"BlankLang", {{"LANG", ""}}, {}, "C"},
        {"Russian", {{"LANG", "ru_RU.UTF-8"}}, {"ru"}, "ru"},
        {"English", {{"LANG", "en_US.UTF-8"}}, {"en"}, "en"},
        {"German", {{"LANG", "de_DE.UTF-8"}}, {"de"}, "en"},
        {"ModifierAndUpperCase", {{"LANG", "RU_ua.KOI8-U@euro"}}, {"ru"}, "ru"},
        {"BareLanguage", {{"LANG", "pt"}}, {"pt"}, "en"},
        {"LcAllBeforeLcMessagesBeforeLang",
         {{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"ru"}, "ru"},
        {"LcMessagesBeforeLang", {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, {"en"}, "en"},
        {"BlankLcAllSkipped", {{"LC_ALL", ""}, {"LANG", "ru_RU.UTF-8"}}, {"ru"}, "ru"},
        {"LanguageListFirstKnownWins", {{"LANGUAGE", "de:ru:en"}, {"LANG", "en_US.UTF-8"}}, {"de", "ru", "en"}, "ru"},
        {"LanguageListOfVariants", {{"LANGUAGE", "en_GB:en:fr"}, {"LANG", "ru_RU.UTF-8"}}, {"en", "fr"}, "en"},
        {"LanguageGermanOnly", {{"LANGUAGE", "de"}, {"LANG", "de_DE.UTF-8"}}, {"de"}, "en"},
        {"LanguageWithEmptyEntries", {{"LANGUAGE", "::ru:"}, {"LANG", "en_US.UTF-8"}}, {"ru"}, "ru"},
        {"BlankLanguageLeavesTheLocale", {{"LANGUAGE", ""}, {"LANG", "ru_RU.UTF-8"}}, {"ru"}, "ru"},
        {"LanguageIgnoredInTheCLocale", {{"LANGUAGE", "en"}, {"LC_ALL", "C"}}, {}, "C"},
        {"LanguageIgnoredWithNoLocale", {{"LANGUAGE", "en"}}, {}, "C"},
    };
    for (const EnvironmentCase& c : cases) {
        const auto variable = [&](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        };
        const std::vector<std::string> wanted = languagesOfEnvironment(variable);
        EXPECT_EQ(wanted, c.wanted) << c.name;
        EXPECT_EQ(languageFor(wanted), c.shown) << c.name;
    }
}

TEST_F(Language, TheDescribedTextsAndEachCatalogueBuiltIn)
{
    EXPECT_EQ(languages(), (std::vector<std::string_view>{"ru", "en"}));
    EXPECT_FALSE(chooseLanguage("de"));
    EXPECT_FALSE(chooseLanguage(""));
    EXPECT_EQ(chosenLanguage(), "C");
    EXPECT_TRUE(chooseLanguage("ru"));
    EXPECT_EQ(chosenLanguage(), "ru");
}

// What --language takes in both programs: a code in any letter case, or a
// locale name by its language part.
TEST(KnownLanguage, TakesACodeInAnyCaseOrALocaleName)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"en", "en"},          {"ru", "ru"},          {"EN", "en"},      {"Ru", "ru"},
        {"en_US", "en"},       {"ru_RU.UTF-8", "ru"}, {"RU_ua.KOI8-U@euro", "ru"},
        {"en_GB@euro", "en"},  {"en-GB", "en"},       {"en.UTF-8", "en"},
        // No texts for these.
        // A locale of no language: none.
        {"C", "C"},            {"POSIX", "C"},        {"C.UTF-8", "C"},
        {"de", ""},            {"de_DE.UTF-8", ""},   {"", ""},          {"_en", ""},       {" en", ""},
        {"eng", ""},           {"-en", ""},
    };
    for (const auto& [asked, known] : cases) EXPECT_EQ(knownLanguage(asked), known) << asked;
    EXPECT_EQ(languageList(), "ru, en");
}

TEST_F(Language, LooksUpEachTextInTheChosenCatalogue)
{
    // The described text, its English text.
    const std::pair<const char*, std::string_view> texts[] = {
        {"Файл собран", "Container packed."},
        {"Распаковка закончена!", "Unpacking finished!"},
        {"Файл поврежден!", "Container is damaged!"},
        // Texts that are English already, the first and the last in the
        // catalogue's byte order among them.
        {"%1 (empty folder, left out)", "%1 (empty folder, left out)"},
        {"written twice: %1 (records at bytes %2 and %3)", "written twice: %1 (records at bytes %2 and %3)"},
        {"Error reading data from file!", "Error reading data from file!"},
    };
    for (const auto& [described, english] : texts) EXPECT_EQ(std::string_view(tr(described)), described);
    ASSERT_TRUE(chooseLanguage("en"));
    EXPECT_EQ(chosenLanguage(), "en");
    for (const auto& [described, english] : texts) EXPECT_EQ(std::string_view(tr(described)), english) << described;
    // A text no catalogue has stays the described one.
    const char* unknown = "not a text of the program";
    EXPECT_EQ(tr(unknown), unknown);
    EXPECT_EQ(trFormat("Файл собран", {}), "Container packed.");

    // Russian: the described texts exactly as they stand, English ones
    // included; every other text in Russian.
    ASSERT_TRUE(chooseLanguage("ru"));
    for (const char* described : {"Файл собран", "Error reading data from file!", "File not found", "Start Pack", "OK"})
        EXPECT_EQ(std::string_view(tr(described)), described);
    EXPECT_EQ(std::string_view(tr("%1 (empty folder, left out)")), "%1 (пустая папка, пропущена)");
    EXPECT_EQ(trFormat("Problems found: %1. Nothing was written.", {"3"}), "Найдено проблем: 3. Ничего не записано.");
    EXPECT_EQ(tr(unknown), unknown);
}

TEST(Catalogue, ACutOrForeignFileHoldsNoTextsItCannotReadWhole)
{
    const BuiltInCatalogue& english = builtInCatalogues().front();
    ASSERT_EQ(std::string_view(english.code), "en");
    EXPECT_STREQ(Catalogue(english.bytes, english.size).find("Файл собран"), "Container packed.");
    // A cut file: a lookup finds the text whole or not at all, never reading
    // past the end (the sanitizer build tells).
    for (const std::size_t size : {std::size_t{0}, std::size_t{19}, std::size_t{20}, std::size_t{28},
                                   english.size / 2, english.size - 1}) {
        const Catalogue cut(english.bytes, size);
        const char* found = cut.find("Файл собран");
        if (found != nullptr) {
            EXPECT_STREQ(found, "Container packed.") << size;
        }
        EXPECT_EQ(cut.find("not a text of the program"), nullptr) << size;
    }
    const unsigned char notMo[32] = {'P', 'K', 3, 4};
    const Catalogue foreign(notMo, sizeof notMo);
    EXPECT_EQ(foreign.count(), 0u);
    EXPECT_EQ(foreign.find(""), nullptr);
}

TEST(Format, FillsPlaceholders)
{
    struct Case {
        const char* pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"%1 and %2", "pack and list"},
        {"%2 before %1", "list before pack"},
        {"%1%1", "packpack"},
        {"100%% of %1", "100% of pack"},
        {"%3 has no argument", "%3 has no argument"},
        {"ends in %", "ends in %"},
        {"%0 and %a stay", "%0 and %a stay"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.pattern, {"pack", "list"}), c.expected) << c.pattern;
    // An argument is put in as it is, its own "%1" included.
    EXPECT_EQ(format("%1 %2", {"%2", "b"}), "%2 b");
    EXPECT_EQ(trFormat("I/O error %1", {"87"}), "I/O error 87");
}

} // namespace
} // namespace dromlet::text
