// The form logic over a window without a toolkit: the mode switch, the start
// action and its FD tool launch, the busy rule, the dialogs, the hotkey, and
// the settings file's load, save and close rule.

#include "container/data_copy.h"
#include "container/listing.h"
#include "container/messages.h"
#include "form/fd_tool.h"
#include "form/main_form.h"
#include "form/test_hooks.h"
#include "form/unpack_question.h"
#include "form/window_path.h"
#include "host/file_system.h"
#include "host/path_syntax.h"
#include "host/test_hooks.h"
#include "text/text.h"
#include "tests/form/fake_window.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string_view>

namespace dromlet::form {
namespace {

namespace fs = std::filesystem;
using test::FakeWindow;
using dromlet::test::ContainerBuilder;
using dromlet::test::readFile;
using dromlet::test::TempDir;
using dromlet::test::writeFile;

// The clock the work spaces its news by, moved by the test alone: news goes
// out when the work has something to show at once, and otherwise at its
// next chance once the clock has moved on by a period.
class NewsClock {
public:
    NewsClock()
    {
        setNewsClock([this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ticks_.load())); });
    }
    ~NewsClock() { setNewsClock(nullptr); }
    NewsClock(const NewsClock&) = delete;
    NewsClock& operator=(const NewsClock&) = delete;
    void advance() { ticks_ += std::chrono::nanoseconds(MainForm::kNewsPeriod).count(); }

private:
    // Well past the clock's start, as the steady clock is.
    std::atomic<std::int64_t> ticks_ = std::chrono::nanoseconds(std::chrono::hours(1)).count();
};

class MainFormTest : public ::testing::Test {
protected:
    MainFormTest()
    {
        newWindow();
        recordNextLaunch();
    }

    // The controls as a front end creates them.
    void newWindow()
    {
        form_.reset();
        window_ = FakeWindow();
        window_.states = {{form1::rb1, true}, {form1::cb2, true}};
        window_.texts = {{form1::Button3, kStartPack}, {form1::gb3, kFolderForPack}};
    }

    void recordNextLaunch()
    {
        setNextLaunchHook([this](const std::string& program, const std::string& parameters,
                                 const std::string& folder) {
            launches_.push_back(program + "|" + parameters + "|" + folder);
        });
    }
    ~MainFormTest() override { setNextLaunchHook(nullptr); }

    MainForm& open(const std::optional<OpenedContainer>& opened = std::nullopt)
    {
        form_ = std::make_unique<MainForm>(window_, dir_.at("config.txt"));
        window_.bind(*form_);
        form_->FormCreate();
        form_->FormShow(opened);
        window_.settle();
        return *form_;
    }

    // A container of three members, an empty one among them, as unpacking
    // would write them.
    std::string makeContainer(const std::string& name = "fw.fir")
    {
        writeFile(dir_.at(name), ContainerBuilder()
                                     .signature()
                                     .member("boot.img", "BOOT")
                                     .member("empty.dat", "")
                                     .member("setup.ini", "[main]")
                                     .bytes());
        return dir_.at(name);
    }
    const std::vector<std::string> members_{"boot.img", "empty.dat", "setup.ini"};

    void makeSource()
    {
        std::filesystem::create_directory(dir_.at("src"));
        writeFile(dir_.at("src/a.txt"), "alpha");
        window_.setText(form1::Edit1, dir_.path() + "\\out.fir");
        window_.setText(form1::Edit2, dir_.at("src"));
    }

    NewsClock clock_;
    TempDir dir_;
    FakeWindow window_;
    std::unique_ptr<MainForm> form_;
    std::vector<std::string> launches_;
};

TEST_F(MainFormTest, ModeButtonsSetTheCaptions)
{
    open();
    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_EQ(window_.text(form1::Button3), kStartUnpack);
    EXPECT_EQ(window_.text(form1::gb3), kFolderForUnpack);
    window_.setChecked(form1::rb1, true);
    window_.settle();
    EXPECT_EQ(window_.text(form1::Button3), kStartPack);
    EXPECT_EQ(window_.text(form1::gb3), kFolderForPack);
}

TEST_F(MainFormTest, PackScansWritesAndHandsTheContainerToTheFdTool)
{
    MainForm& form = open();
    makeSource();
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kPacked});
    EXPECT_EQ(window_.text(form1::Edit2), dir_.at("src") + "\\");
    EXPECT_EQ(window_.list.rows(), (std::vector<std::string>{"..", "a.txt"}));
    EXPECT_EQ(std::filesystem::file_size(dir_.at("out.fir")), 2 * 152 + 5u);
    EXPECT_EQ(launches_, std::vector<std::string>{"fd.exe| out.fir out.fir|" + dir_.path() + "\\"});
    EXPECT_EQ(window_.cursor, (std::vector<bool>{true, false}));

    // Unpack mode runs the unpacker with the edits as they stand.
    std::filesystem::create_directory(dir_.at("dest"));
    window_.setChecked(form1::rb2, true);
    window_.settle();
    window_.setText(form1::Edit2, dir_.at("dest"));
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages.back(), messages::kUnpacked);
    EXPECT_EQ(readFile(dir_.at("dest/a.txt")), "alpha");
    EXPECT_EQ(window_.text(form1::Edit2), dir_.at("dest"));
}

// A blank edit (nothing but bytes up to the blank) makes the start do
// nothing at all, in either mode: no box, no file, the list and the edits as
// they were.
TEST_F(MainFormTest, BlankEditsDoNothing)
{
    makeSource();
    const std::string container = makeContainer();
    const struct {
        bool unpack;
        std::string edit1, edit2;
    } cases[] = {
        {false, "   ", dir_.at("src")},  {false, dir_.at("out.fir"), " \t "}, {false, "", ""},
        {true, "\t", dir_.at("dest")}, {true, container, " "},                 {true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.unpack ? "unpack [" : "pack [") + c.edit1 + "] [" + c.edit2 + "]");
        newWindow();
        MainForm& form = open();
        if (c.unpack) window_.setChecked(form1::rb2, true);
        window_.setText(form1::Edit1, c.edit1);
        window_.setText(form1::Edit2, c.edit2);
        window_.settle();
        window_.list.append("kept", "kept");
        form.Button3Click();
        window_.settle();
        EXPECT_TRUE(window_.messages.empty());
        EXPECT_TRUE(window_.errors.empty());
        EXPECT_TRUE(launches_.empty());
        EXPECT_TRUE(window_.cursor.empty());
        EXPECT_EQ(window_.list.rows(), std::vector<std::string>{"kept"});
        EXPECT_EQ(window_.text(form1::Edit2), c.edit2);
        EXPECT_FALSE(std::filesystem::exists(dir_.at("out.fir")));
        EXPECT_FALSE(std::filesystem::exists(dir_.at("dest")));
    }
}

TEST_F(MainFormTest, UncheckedFdToolStartsNothing)
{
    MainForm& form = open();
    makeSource();
    window_.setChecked(form1::cb2, false);
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kPacked});
    EXPECT_TRUE(launches_.empty());
}

// A start that fails is told with the host's reason, after the pack's own
// message; the container stays.
TEST_F(MainFormTest, FdToolThatCannotStartIsShownInTheErrorBox)
{
    MainForm& form = open();
    makeSource();
    setNextLaunchHook(nullptr);  // the real launch, of an "fd.exe" found nowhere
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kPacked});
    // Said of the program, so that it does not read as a failed pack.
    EXPECT_EQ(window_.errors, std::vector<std::string>{"Cannot start fd.exe: File not found"});
    EXPECT_TRUE(std::filesystem::exists(dir_.at("out.fir")));
    EXPECT_FALSE(form.busy());
}

struct FdToolCase {
    const char* name;
    std::string container;
    // What the tool gets on POSIX hosts and on Windows: its parameter text
    // and its folder.
    std::string posixParameters, posixFolder;
    std::string windowsParameters, windowsFolder;
    friend void PrintTo(const FdToolCase& c, std::ostream* out) { *out << c.container; }
};

class FdToolStart : public ::testing::TestWithParam<FdToolCase> {};

TEST_P(FdToolStart, GetsTheBareNamesAndTheContainersFolder)
{
    const FdToolCase& c = GetParam();
    const bool posix = host::folderSeparator() == '/';
    EXPECT_EQ(fdToolParameters(c.container), posix ? c.posixParameters : c.windowsParameters);
    EXPECT_EQ(fdToolFolder(c.container), posix ? c.posixFolder : c.windowsFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FdToolStart,
    testing::Values(
        FdToolCase{"Plain", "C:\\fw\\phone.fir", " phone.fir phone.fir", "C:\\fw\\", " phone.fir phone.fir", "C:\\fw\\"},
        FdToolCase{"OtherExtension", "D:\\out\\image.bin", " image.bin image.fir", "D:\\out\\", " image.bin image.fir", "D:\\out\\"},
        FdToolCase{"NoDot", "D:\\out\\image", " image .fir", "D:\\out\\", " image .fir", "D:\\out\\"},
        FdToolCase{"DotOnlyInTheFolder", "D:\\my.fw\\image", " image .fir", "D:\\my.fw\\", " image .fir", "D:\\my.fw\\"},
        FdToolCase{"BlanksAreQuoted", "C:\\my fw\\new phone.fir", " \"new phone.fir\" \"new phone.fir\"", "C:\\my fw\\",
                   " \"new phone.fir\" \"new phone.fir\"", "C:\\my fw\\"},
        FdToolCase{"BareName", "phone.fir", " phone.fir phone.fir", "", " phone.fir phone.fir", ""},
        // A Linux user writes "/": there it separates, on Windows the
        // described splitting at "\\" alone stays.
        FdToolCase{"Slashes", "/home/me/out/phone.fir", " phone.fir phone.fir", "/home/me/out/",
                   " /home/me/out/phone.fir /home/me/out/phone.fir", ""},
        FdToolCase{"SlashAfterBackslash", "C:\\out/my.fw/phone.fir", " phone.fir phone.fir", "C:\\out/my.fw/",
                   " out/my.fw/phone.fir out/my.fw/phone.fir", "C:\\"},
        FdToolCase{"Root", "/phone.fir", " phone.fir phone.fir", "/", " /phone.fir /phone.fir", ""}),
    [](const testing::TestParamInfo<FdToolCase>& info) { return std::string(info.param.name); });

// The window's texts separate with "\" on every host.
TEST(WindowPath, BackslashSeparatesOnEveryHost)
{
    TempDir dir;
    std::filesystem::create_directory(dir.at("sub"));
    writeFile(dir.at("sub/f.txt"), "data");
    const auto file = host::openForReading(hostPath(dir.path() + "\\sub\\\\f.txt"));
    EXPECT_EQ(file->size(), 4u);
}

// What --pack and --unpack write beside the path they are given.
TEST(WindowPath, ContainerAndFolderBesideAPath)
{
    const struct {
        std::string folder;
        std::optional<std::string> container;
    } packs[] = {
        {"/home/me/fw", "/home/me/fw.fir"},    {"/home/me/fw/", "/home/me/fw.fir"},
        {"C:\\out\\fw\\", "C:\\out\\fw.fir"},  {"C:\\fw", "C:\\fw.fir"},
        {"/fw", "/fw.fir"},                    {"\\\\server\\share\\fw", "\\\\server\\share\\fw.fir"},
        {"/", std::nullopt},                   {"//", std::nullopt},
        {"C:\\", std::nullopt},                {"C:", std::nullopt},
        {"\\\\server\\share\\", std::nullopt}, {"\\\\server", std::nullopt},
    };
    for (const auto& c : packs) EXPECT_EQ(containerBeside(c.folder), c.container) << c.folder;
    const struct {
        std::string container, folder;
    } unpacks[] = {
        {"/home/me/out/box.fir", "/home/me/out/box\\"},
        {"C:\\out\\box.fir", "C:\\out\\box\\"},
        {"C:\\out\\fw.v2.bin", "C:\\out\\fw.v2\\"},
        {"C:\\my.out\\box", "C:\\my.out\\box.unpacked\\"},
        {"/home/me/.fir", "/home/me/.fir.unpacked\\"},
        {"box.fir", "box\\"},
    };
    for (const auto& c : unpacks) EXPECT_EQ(folderBeside(c.container), c.folder) << c.container;
}

TEST_F(MainFormTest, StartWhileOneRunsIsRefused)
{
    MainForm& form = open();
    makeSource();
    window_.duringEvents = [&] {
        EXPECT_TRUE(form.busy());
        form.Button3Click();
    };
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kPacked});
    EXPECT_FALSE(form.busy());
}

TEST_F(MainFormTest, WorkHoldsItsInputsStillShowsProgressAndGivesThemBack)
{
    MainForm& form = open();
    makeSource();
    window_.setEnabled(form1::Button4, false);
    std::set<form1::Id> during;
    window_.duringEvents = [&] { during = window_.disabled; };
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(during, (std::set<form1::Id>{form1::Edit1, form1::Button1, form1::Edit2, form1::Button5,
                                         form1::rb1, form1::rb2, form1::Button4, form1::Button3}));
    EXPECT_EQ(window_.disabled, std::set<form1::Id>{form1::Button4});
    EXPECT_EQ(window_.selected, std::vector<int>{1});
    EXPECT_EQ(window_.progress.front(), 0);
    EXPECT_EQ(window_.progress.back(), 1000);
    EXPECT_TRUE(form.acceptsDrops());

    // Unpacking lists what it wrote, in place of the rows before.
    std::filesystem::create_directory(dir_.at("dest"));
    window_.setChecked(form1::rb2, true);
    window_.settle();
    window_.setText(form1::Edit2, dir_.at("dest"));
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.list.rows(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(window_.progress.back(), 1000);
    form.Button4Click();
    EXPECT_EQ(window_.progress.back(), 0);
}

// The title and the desktop's place beside the window show the bar's share
// while the work runs, and only then.
TEST_F(MainFormTest, TitleAndTaskBarShowTheSharedWhileWorking)
{
    MainForm& form = open();
    makeSource();
    form.Button3Click();
    window_.settle();
    ASSERT_GE(window_.titles.size(), 3u);
    EXPECT_EQ(window_.titles.front(), "0% — Dromlet");
    EXPECT_EQ(window_.titles[window_.titles.size() - 2], "100% — Dromlet");
    EXPECT_EQ(window_.titles.back(), "Dromlet");
    EXPECT_EQ(window_.taskProgress.front(), std::pair(TaskProgress::Working, 0));
    EXPECT_EQ(window_.taskProgress.back(), std::pair(TaskProgress::None, 1000));

    // A failure shows beside the window while it is told, and then no more.
    window_.titles.clear();
    window_.taskProgress.clear();
    writeFile(dir_.at("bad.fir"), ContainerBuilder().signature().record(100, "short.bin").raw("abc").bytes());
    window_.setChecked(form1::rb2, true);
    window_.settle();
    window_.setText(form1::Edit1, dir_.at("bad.fir"));
    window_.setText(form1::Edit2, dir_.at("dest"));
    std::vector<std::pair<TaskProgress, int>> duringTheBox;
    window_.whileMessageShows = [&] { duringTheBox = window_.taskProgress; };
    form.Button3Click();
    window_.settle();
    ASSERT_FALSE(duringTheBox.empty());
    EXPECT_EQ(duringTheBox.back().first, TaskProgress::Failed);
    EXPECT_EQ(window_.taskProgress.back().first, TaskProgress::None);
    EXPECT_EQ(window_.titles.back(), "Dromlet");
}

class CommandLineWorkTest : public MainFormTest {
protected:
    // The window of one piece of work, as the program starts it.
    MainForm& startFor(CommandLineWork::Kind kind, const std::string& path)
    {
        form_ = std::make_unique<MainForm>(window_, dir_.at("config.txt"), true);
        window_.bind(*form_);
        form_->FormCreate();
        form_->startCommandLineWork({kind, path});
        window_.settle();
        return *form_;
    }
    void settings(const std::string& mode, const std::string& hotkey)
    {
        writeFile(dir_.at("config.txt"), "C:\\kept.fir\r\nC:\\kept\r\n" + mode + "\r\n1\r\n" + hotkey + "\r\n");
    }
};

TEST_F(CommandLineWorkTest, PackWritesTheFolderBesideItStartsTheFdToolAndCloses)
{
    // From UnPack mode, with the hotkey set: the window claims no key.
    settings("1", "1");
    std::filesystem::create_directory(dir_.at("fw"));
    writeFile(dir_.at("fw/a.txt"), "alpha");
    MainForm& form = startFor(CommandLineWork::Kind::Pack, dir_.at("fw") + "/");
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kPacked});
    EXPECT_EQ(std::filesystem::file_size(dir_.at("fw.fir")), 2 * 152 + 5u);
    EXPECT_EQ(window_.text(form1::Edit1), dir_.at("fw.fir"));
    EXPECT_EQ(window_.text(form1::Edit2), dir_.at("fw") + "\\");
    EXPECT_EQ(window_.text(form1::Button3), kStartPack);
    EXPECT_EQ(launches_, std::vector<std::string>{"fd.exe| fw.fir fw.fir|" + fdToolFolder(dir_.at("fw.fir"))});
    EXPECT_EQ(window_.hotkeyCalls, std::vector<std::string>{});
    EXPECT_EQ(window_.closes, 1);
    EXPECT_EQ(form.exitStatus(), 0);
}

TEST_F(CommandLineWorkTest, UnpackGoesThroughTheStartActionIntoAFolderBesideIt)
{
    settings("0", "0");
    const std::string container = makeContainer("box.fir");
    MainForm& form = startFor(CommandLineWork::Kind::Unpack, container);
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kUnpacked});
    EXPECT_EQ(window_.text(form1::Edit1), container);
    EXPECT_EQ(window_.text(form1::Edit2), dir_.at("box") + "\\");
    EXPECT_EQ(window_.text(form1::Button3), kStartUnpack);
    EXPECT_EQ(readFile(dir_.at("box/setup.ini")), "[main]");
    EXPECT_EQ(window_.list.rows(), members_);
    EXPECT_TRUE(launches_.empty());
    EXPECT_EQ(window_.closes, 1);
    EXPECT_EQ(form.exitStatus(), 0);
}

// Whatever ends the work otherwise, the program ends after its box, with 1.
TEST_F(CommandLineWorkTest, WhatIsNotDoneEndsWithItsBoxAndStatusOne)
{
    writeFile(dir_.at("bad.fir"), ContainerBuilder().signature().record(100, "short.bin").raw("abc").bytes());
    const struct {
        CommandLineWork::Kind kind;
        std::string path;
        bool refused;
        int messages, errors;
    } cases[] = {
        {CommandLineWork::Kind::Pack, "/", false, 0, 1},
        {CommandLineWork::Kind::Pack, "C:\\", false, 0, 1},
        {CommandLineWork::Kind::Pack, dir_.at("missing"), false, 0, 1},
        {CommandLineWork::Kind::Unpack, dir_.at("bad.fir"), false, 1, 0},
        {CommandLineWork::Kind::Unpack, dir_.at("missing.fir"), false, 0, 1},
        {CommandLineWork::Kind::Unpack, "\xff.fir", true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        newWindow();
        form_ = std::make_unique<MainForm>(window_, dir_.at("config.txt"), true);
        window_.bind(*form_);
        form_->FormCreate();
        form_->startCommandLineWork({c.kind, c.path, c.refused});
        window_.settle();
        EXPECT_EQ(window_.messages.size(), static_cast<std::size_t>(c.messages));
        EXPECT_EQ(window_.errors.size(), static_cast<std::size_t>(c.errors));
        EXPECT_EQ(window_.closes, 1);
        EXPECT_EQ(form_->exitStatus(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.at("missing.fir")));
    EXPECT_NE(window_.errors.back(), "");
}

TEST_F(CommandLineWorkTest, StoppedWorkEndsWithOne)
{
    makeSource();
    window_.answerYes = true;
    window_.duringEvents = [&] { form_->escapePressed(); };
    MainForm& form = startFor(CommandLineWork::Kind::Pack, dir_.at("src"));
    EXPECT_EQ(window_.messages, std::vector<std::string>{kStopped});
    EXPECT_FALSE(std::filesystem::exists(dir_.at("src.fir")));
    EXPECT_EQ(window_.closes, 1);
    EXPECT_EQ(form.exitStatus(), 1);
}

TEST_F(MainFormTest, EscAsksAndYesStopsWithoutTheFdTool)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        MainForm& form = open();
        makeSource();
        window_.messages.clear();
        window_.answerYes = yes;
        window_.duringEvents = [&] {
            EXPECT_FALSE(form.acceptsDrops());
            form.escapePressed();
        };
        form.Button3Click();
        window_.settle();
        EXPECT_EQ(window_.questions.back(), kStopQuestion);
        EXPECT_EQ(window_.messages, std::vector<std::string>{yes ? kStopped : messages::kPacked});
        EXPECT_EQ(launches_.size(), yes ? 0u : 1u);
        // A stopped pack leaves no container.
        EXPECT_EQ(std::filesystem::exists(dir_.at("out.fir")), !yes);
        EXPECT_FALSE(form.busy());
        // Esc with no work running asks nothing.
        const std::size_t asked = window_.questions.size();
        form.escapePressed();
        EXPECT_EQ(window_.questions.size(), asked);
        launches_.clear();
        recordNextLaunch();
    }
}

// The stop question holds the work: while it is open the work goes on with
// what nobody sees up to its next step that shows and waits there: no file
// takes its name, nothing more is listed or shown on the bar, no FD tool
// starts. "Yes" then ends it as a stop ("Stopped.", the earlier container as
// it was, the members named so far); "No" lets it go on to its end.
TEST_F(MainFormTest, StopQuestionHoldsWhatWouldShowUntilItIsAnswered)
{
    writeFile(dir_.at("fw.fir"), ContainerBuilder()
                                     .signature()
                                     .member("a.txt", "alpha")
                                     .member("big.bin", std::string(3 * kCopyBufferSize, 'b'))
                                     .member("z.txt", "zeta")
                                     .bytes());
    std::atomic<bool> held = false;
    setHeldHook([&] {
        held = true;
        window_.wake();
    });
    for (const bool packing : {true, false}) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(packing ? "pack, " : "unpack, ") + (yes ? "Yes" : "No"));
            MainForm& form = open();
            makeSource();
            writeFile(dir_.at("out.fir"), "earlier");
            fs::remove_all(dir_.at("dest"));
            fs::create_directory(dir_.at("dest"));
            if (!packing) {
                window_.setChecked(form1::rb2, true);
                window_.settle();
                window_.setText(form1::Edit1, dir_.at("fw.fir"));
                window_.setText(form1::Edit2, dir_.at("dest"));
            }
            window_.messages.clear();
            window_.answerYes = yes;
            held = false;
            // A pack is asked at its first news; an unpack once its first
            // member is named and a piece of the large one copied.
            bool armed = true;
            if (packing) {
                window_.duringEvents = [&] { form.escapePressed(); };
            } else {
                host::setCopyPieceHook([&] {
                    clock_.advance();
                    if (std::exchange(armed, false)) window_.runBetweenPieces([&] { form.escapePressed(); });
                });
            }
            const std::vector<std::string> namedBefore{"a.txt"};
            // The members that have their names: the one being written may
            // have a temporary one (on Windows) until then.
            const auto named = [&] {
                std::vector<std::string> names = dromlet::test::namesIn(dir_.at("dest"));
                std::erase_if(names, [](const std::string& name) { return name.starts_with(".fir-"); });
                return names;
            };
            window_.whileAsked = [&] {
                const std::vector<std::string> rows = window_.list.rows();
                const std::size_t bar = window_.progress.size();
                const std::size_t selected = window_.selected.size();
                window_.runPostedUntil([&] { return held.load(); });
                EXPECT_TRUE(held);
                if (packing) {
                    EXPECT_EQ(readFile(dir_.at("out.fir")), "earlier");
                } else {
                    EXPECT_EQ(named(), namedBefore);
                }
                EXPECT_EQ(window_.list.rows(), rows);
                EXPECT_EQ(window_.progress.size(), bar);
                EXPECT_EQ(window_.selected.size(), selected);
                EXPECT_TRUE(window_.messages.empty());
                EXPECT_TRUE(launches_.empty());
            };
            form.Button3Click();
            window_.settle();
            host::setCopyPieceHook(nullptr);
            window_.whileAsked = nullptr;

            EXPECT_EQ(window_.questions.size(), 1u);
            EXPECT_FALSE(form.busy());
            if (packing) {
                EXPECT_EQ(window_.messages, std::vector<std::string>{yes ? kStopped : messages::kPacked});
                EXPECT_EQ(launches_.size(), yes ? 0u : 1u);
                EXPECT_EQ(readFile(dir_.at("out.fir")).size(), yes ? 7u : 2 * 152u + 5);
            } else {
                const std::vector<std::string> all{"a.txt", "big.bin", "z.txt"};
                EXPECT_EQ(window_.messages, std::vector<std::string>{yes ? kStopped : messages::kUnpacked});
                EXPECT_EQ(window_.list.rows(), yes ? namedBefore : all);
                EXPECT_EQ(dromlet::test::namesIn(dir_.at("dest")), yes ? namedBefore : all);
                EXPECT_TRUE(launches_.empty());
            }
            window_.questions.clear();
            launches_.clear();
            recordNextLaunch();
            form_.reset();
            fs::remove(dir_.at("config.txt"));
            newWindow();
        }
    }
    setHeldHook(nullptr);
}

TEST_F(MainFormTest, CloseDuringWorkStopsItThenCloses)
{
    MainForm& form = open();
    makeSource();
    window_.answerYes = true;
    bool closedAtOnce = true;
    window_.duringEvents = [&] { closedAtOnce = form.closeRequested(); };
    form.Button3Click();
    window_.settle();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(window_.messages, std::vector<std::string>{kStopped});
    EXPECT_EQ(window_.closes, 1);
    EXPECT_FALSE(std::filesystem::exists(dir_.at("config.txt")));
    EXPECT_TRUE(form.closeRequested());
    EXPECT_TRUE(std::filesystem::exists(dir_.at("config.txt")));
}

// The window goes only once the listing's thread has let go of the
// container: the close comes again then, and asks nothing.
TEST_F(MainFormTest, CloseDuringTheListingWaitsForItsThread)
{
    const std::string container = makeContainer();
    MainForm& form = open();
    window_.setText(form1::Edit1, container);
    bool closedAtOnce = true;
    window_.duringEvents = [&] { closedAtOnce = form.closeRequested(); };
    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_TRUE(window_.questions.empty());
    EXPECT_EQ(window_.closes, 1);
    EXPECT_FALSE(form.listing());
    EXPECT_TRUE(form.closeRequested());
}

TEST_F(MainFormTest, ErrorLeavingAHandlerIsShownAndTheFormGoesOn)
{
    MainForm& form = open();
    window_.setChecked(form1::rb2, true);
    window_.settle();
    window_.setText(form1::Edit1, dir_.at("missing.fir"));
    window_.setText(form1::Edit2, dir_.path());
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.errors, std::vector<std::string>{"File not found"});
    EXPECT_FALSE(form.busy());
    EXPECT_EQ(window_.cursor, (std::vector<bool>{true, false}));
}

TEST_F(MainFormTest, DialogsWriteWhatWasChosenAndCancelKeepsTheEdit)
{
    MainForm& form = open();
    window_.setText(form1::Edit2, "C:\\old");
    form.Button5Click();
    EXPECT_EQ(window_.text(form1::Edit2), "C:\\old");
    window_.nextFolder = "C:\\new\\";
    form.Button5Click();
    EXPECT_EQ(window_.text(form1::Edit2), "C:\\new\\");

    // The file dialog opens with the path last confirmed in it.
    window_.nextOpenFile = "C:\\a.fir";
    form.Button1Click();
    form.Button1Click();
    EXPECT_EQ(window_.text(form1::Edit1), "C:\\a.fir");
    EXPECT_EQ(window_.dialogCalls,
              (std::vector<std::string>{"choose C:\\old", "choose C:\\old", "open ", "open C:\\a.fir"}));
}

TEST_F(MainFormTest, HotkeyFollowsItsBoxAndARefusalIsTold)
{
    open();
    window_.refuseHotkey = true;
    window_.setChecked(form1::cb1, true);
    EXPECT_EQ(window_.messages, std::vector<std::string>{kHotkeyRefused});
    EXPECT_TRUE(window_.checked(form1::cb1));
    window_.refuseHotkey = false;
    window_.setChecked(form1::cb1, false);
    window_.setChecked(form1::cb1, true);
    EXPECT_EQ(window_.hotkeyCalls, (std::vector<std::string>{"claim refused", "release", "claim"}));
}

// Chooses a language for one test and gives the one before back.
class ChosenLanguage {
public:
    explicit ChosenLanguage(std::string_view code) : before_(text::chosenLanguage())
    {
        chosen_ = text::chooseLanguage(code);
    }
    ~ChosenLanguage() { text::chooseLanguage(before_); }
    ChosenLanguage(const ChosenLanguage&) = delete;
    ChosenLanguage& operator=(const ChosenLanguage&) = delete;
    bool chosen() const { return chosen_; }

private:
    std::string before_;
    bool chosen_ = false;
};

// Whether UTF-8 `text` holds a Cyrillic letter (U+0400 to U+04FF).
bool hasCyrillic(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xD0 && byte <= 0xD3;
    });
}

// The described texts where they belong, English elsewhere: the captions
// stay the described English ones in both, the messages of the work change.
TEST_F(MainFormTest, ShowsItsTextsInTheChosenLanguage)
{
    for (const bool described : {true, false}) {
        const char* code = described ? "ru" : "en";
        SCOPED_TRACE(code);
        const ChosenLanguage language(code);
        ASSERT_TRUE(language.chosen());
        newWindow();
        // A short settings file: the error box with its line's number.
        writeFile(dir_.at("config.txt"), "C:\\a.fir\r\nC:\\src\r\n0\r\n");
        MainForm& form = open();
        window_.setChecked(form1::rb2, true);
        window_.settle();
        EXPECT_EQ(window_.text(form1::Button3), "Start UnPack");
        EXPECT_EQ(window_.text(form1::gb3), "Folder For UnPack");
        window_.setChecked(form1::rb1, true);
        window_.settle();
        EXPECT_EQ(window_.text(form1::Button3), "Start Pack");
        EXPECT_EQ(window_.text(form1::gb3), "Folder For Pack");
        // A finished pack, then an FD tool found nowhere; a refused hotkey.
        makeSource();
        setNextLaunchHook(nullptr);
        form.Button3Click();
        window_.settle();
        window_.refuseHotkey = true;
        window_.setChecked(form1::cb1, true);

        ASSERT_EQ(window_.messages.size(), 2u);
        ASSERT_EQ(window_.errors.size(), 2u);
        EXPECT_EQ(window_.errors[0], "List index out of bounds (3)");
        EXPECT_EQ(window_.messages[1], "Unable to Register WIN+F9 hotkey!");
        if (described) {
            // The described texts as they stand, English ones included;
            // every other text in Russian.
            EXPECT_EQ(window_.messages[0], "Файл собран");
            EXPECT_EQ(window_.errors[1], "Не удаётся запустить fd.exe: File not found");
        } else {
            EXPECT_NE(window_.messages[0], messages::kPacked);
            EXPECT_FALSE(window_.messages[0].empty());
            EXPECT_TRUE(window_.errors[1].starts_with("Cannot start fd.exe: ")) << window_.errors[1];
            for (const auto& shown : {window_.messages, window_.errors})
                for (const std::string& text : shown) EXPECT_FALSE(hasCyrillic(text)) << text;
        }
    }
}

TEST_F(MainFormTest, SettingsLoadSetsTheControlsAndCloseWritesThemBack)
{
    writeFile(dir_.at("config.txt"), "C:\\a.fir\nC:\\src\r\n1\r\n0\r\n1\r\nextra\r\n");
    MainForm& form = open();
    EXPECT_EQ(window_.text(form1::Edit1), "C:\\a.fir");
    EXPECT_EQ(window_.text(form1::Edit2), "C:\\src");
    EXPECT_EQ(window_.text(form1::Button3), kStartUnpack);
    EXPECT_FALSE(window_.checked(form1::cb2));
    EXPECT_EQ(window_.hotkeyCalls, std::vector<std::string>{"claim"});

    EXPECT_TRUE(form.closeRequested());
    EXPECT_EQ(window_.hotkeyCalls.back(), "release");
    EXPECT_EQ(readFile(dir_.at("config.txt")), "C:\\a.fir\r\nC:\\src\r\n1\r\n0\r\n1\r\n");
}

TEST_F(MainFormTest, ShortSettingsFileAppliesWhatItHoldsAndTellsTheMissingLine)
{
    writeFile(dir_.at("config.txt"), "C:\\a.fir\r\nC:\\src\r\n1\r\n");
    open();
    EXPECT_EQ(window_.errors, std::vector<std::string>{"List index out of bounds (3)"});
    EXPECT_EQ(window_.text(form1::Button3), kStartUnpack);
    EXPECT_TRUE(window_.checked(form1::cb2));
}

TEST_F(MainFormTest, FailedSaveKeepsTheWindowOpenOnce)
{
    MainForm& form = open();
    std::filesystem::create_directory(dir_.at("config.txt"));
    EXPECT_FALSE(form.closeRequested());
    ASSERT_EQ(window_.errors.size(), 1u);
    EXPECT_EQ(window_.errors[0].rfind("Cannot create file \"" + dir_.at("config.txt") + "\". ", 0), 0u)
        << window_.errors[0];
    EXPECT_TRUE(form.closeRequested());
    EXPECT_EQ(window_.errors.size(), 2u);
}

// In UnPack mode the list shows the members before anything is written,
// whichever way the container or the mode came.
TEST_F(MainFormTest, UnpackModeListsTheMembersOnEachWayInAndWritesNothing)
{
    const std::string container = makeContainer();
    const auto unpackMode = [this] { window_.setChecked(form1::rb2, true); };
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"mode switch", [&] { open(); window_.setText(form1::Edit1, container); unpackMode(); }},
        {"file dialog", [&] { open(); unpackMode(); window_.nextOpenFile = container; form_->Button1Click(); }},
        {"drop", [&] { open(); unpackMode(); form_->pathDropped(container, false); }},
        {"typed", [&] { open(); unpackMode(); window_.setText(form1::Edit1, container); form_->Edit1Exit(); }},
        {"settings", [&] { writeFile(dir_.at("config.txt"), container + "\r\n" + dir_.path() + "\r\n1\r\n1\r\n0\r\n");
                           open(); }},
        {"command line", [&] { open(OpenedContainer{container}); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        newWindow();
        way();
        window_.settle();
        EXPECT_EQ(window_.list.rows(), members_);
        EXPECT_EQ(window_.text(form1::Edit1), container);
        EXPECT_EQ(window_.text(form1::Button3), kStartUnpack);
        EXPECT_TRUE(window_.messages.empty());
        EXPECT_TRUE(window_.errors.empty());
        EXPECT_FALSE(form_->listing());
        std::filesystem::remove(dir_.at("config.txt"));
    }
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"fw.fir"});

    // The edit left as it was lists nothing again; the list follows a change.
    window_.list.clear();
    form_->Edit1Exit();
    window_.settle();
    EXPECT_TRUE(window_.list.rows().empty());
    window_.setText(form1::Edit1, dir_.at("missing.fir"));
    window_.list.append("stale", "stale");
    form_->Edit1Exit();
    window_.settle();
    EXPECT_TRUE(window_.list.rows().empty());

    // Pack mode lists nothing; the settings load waits for the window to show.
    newWindow();
    window_.setText(form1::Edit1, container);
    open();
    form_->pathDropped(container, false);
    window_.settle();
    EXPECT_TRUE(window_.list.rows().empty());
    form_->pathDropped(dir_.path(), true);
    window_.settle();
    EXPECT_EQ(window_.text(form1::Edit2), dir_.path());
}

// The list shows each name with its controls, direction controls and
// characters that show nothing escaped, as fir shows it, when a container is listed, as it is unpacked and as a
// folder is packed; what is unpacked and packed are the names themselves.
TEST_F(MainFormTest, ListShowsNamesEscapedAndTheEngineGetsThemWhole)
{
    struct Name {
        std::string name;
        std::string shown;
    };
#ifdef _WIN32
    // Windows refuses C0 controls in a name; DEL is allowed.
    const std::vector<Name> names = {{"del\x7f.txt", "del\\x7F.txt"}, {"plain.txt", "plain.txt"}};
#else
    const std::vector<Name> names = {
        {"line\nbreak.txt", "line\\x0Abreak.txt"},
        {"evil\xe2\x80\xaetxt.exe", "evil\\xE2\\x80\\xAEtxt.exe"},
        // A zero-width space: the row would look like "plain.txt".
        {"plain.txt\xe2\x80\x8b", "plain.txt\\xE2\\x80\\x8B"},
        {"plain.txt", "plain.txt"},
    };
#endif
    ContainerBuilder container;
    container.signature();
    std::vector<std::string> stored;
    std::vector<std::string> shown;
    for (const Name& n : names) {
        container.member(n.name, "x");
        stored.push_back(n.name);
        shown.push_back(n.shown);
    }
    writeFile(dir_.at("in.fir"), container.bytes());
    std::filesystem::create_directory(dir_.at("dest"));
    window_.setText(form1::Edit1, dir_.at("in.fir"));
    window_.setText(form1::Edit2, dir_.at("dest"));
    MainForm& form = open();

    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_EQ(window_.list.rows(), stored);
    EXPECT_EQ(window_.list.shown(), shown);
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kUnpacked});
    EXPECT_EQ(window_.list.rows(), stored);
    EXPECT_EQ(window_.list.shown(), shown);

    // Packed back from the list the scan filled: the rows show escaped, the
    // container holds the names.
    window_.setChecked(form1::rb1, true);
    window_.setText(form1::Edit1, dir_.at("out.fir"));
    const auto listed = [&] {
        std::multiset<std::pair<std::string, std::string>> rows;
        for (int i = 0; i < window_.list.count(); ++i) rows.emplace(window_.list.rows()[i], window_.list.shown()[i]);
        return rows;
    };
    std::multiset<std::pair<std::string, std::string>> expected{{"..", ".."}};
    for (const Name& n : names) expected.emplace(n.name, n.shown);
#ifndef _WIN32
    // A control character is a name Windows refuses: the pack names it,
    // escaped, in the error box and writes nothing; without it, it packs.
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.errors, std::vector<std::string>{"Name Windows refuses (holds a character Windows refuses in a "
                                                       "name): line\\x0Abreak.txt\n"
                                                       "Problems found: 1. Nothing was written."});
    EXPECT_EQ(listed(), expected);
    EXPECT_FALSE(std::filesystem::exists(dir_.at("out.fir")));
    std::filesystem::remove(dir_.at("dest") + "/" + names[0].name);
    expected.erase(expected.find({names[0].name, names[0].shown}));
    stored.erase(stored.begin());
#endif
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages.back(), messages::kPacked);
    EXPECT_EQ(listed(), expected);
    std::multiset<std::string> packed;
    listRecords(dir_.at("out.fir"), [&](const RecordInfo& record) {
        if (!record.signature) packed.insert(record.fileName);
    });
    EXPECT_EQ(packed, std::multiset<std::string>(stored.begin(), stored.end()));
}

// A folder tree packs from the window, each file listed by its path; the
// UnPack list shows the paths an unpack would write, with "\\" between the
// steps on every host, and the unpack makes the missing folder it is given.
TEST_F(MainFormTest, PacksATreeAndListsAndUnpacksItsPaths)
{
    std::filesystem::create_directories(dir_.at("src/sub/deeper"));
    std::filesystem::create_directories(dir_.at("src/.hidden"));
    std::filesystem::create_directories(dir_.at("src/hollow"));
    writeFile(dir_.at("src/a.txt"), "top");
    writeFile(dir_.at("src/sub/deeper/d.img"), "ddd");
    writeFile(dir_.at("src/.hidden/h.txt"), "h");
    window_.setText(form1::Edit1, dir_.path() + "\\tree.fir");
    window_.setText(form1::Edit2, dir_.at("src"));
    MainForm& form = open();
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kPacked});
    const std::vector<std::string> paths = {".hidden\\h.txt", "a.txt", "sub\\deeper\\d.img"};
    std::vector<std::string> rows = {".."};
    rows.insert(rows.end(), paths.begin(), paths.end());
    EXPECT_EQ(window_.list.rows(), rows);
    EXPECT_EQ(window_.list.shown(), rows);

    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_EQ(window_.list.rows(), paths);
    EXPECT_EQ(window_.list.shown(), paths);
    window_.setText(form1::Edit2, dir_.path() + "\\new\\dest");
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages.back(), messages::kUnpacked);
    EXPECT_EQ(window_.list.shown(), paths);
    EXPECT_EQ(readFile(dir_.at("new/dest/sub/deeper/d.img")), "ddd");
    EXPECT_EQ(readFile(dir_.at("new/dest/.hidden/h.txt")), "h");
    EXPECT_FALSE(std::filesystem::exists(dir_.at("new/dest/hollow")));

    // A container that separates the steps with "/" shows them as "\\"; the
    // engine still gets the stored name.
    writeFile(dir_.at("slash.fir"), ContainerBuilder().signature().member("x/y.txt", "y").bytes());
    window_.setText(form1::Edit1, dir_.at("slash.fir"));
    form_->Edit1Exit();
    window_.settle();
    EXPECT_EQ(window_.list.rows(), std::vector<std::string>{"x/y.txt"});
    EXPECT_EQ(window_.list.shown(), std::vector<std::string>{"x\\y.txt"});
}

struct PartialContainer {
    const char* name;
    std::string bytes;  // none: no such file
    std::vector<std::string> listed;
    const char* message;  // what "Start UnPack" then says; none: an error
    std::string details;  // what its box shows under that
    std::string note;     // what the list shows in its place when nothing could be listed
};

// What could be read is listed, and nothing is said of the rest until the
// start action runs; a container of which nothing could be listed says why
// in the list's place. The box of the start action shows the described text,
// and under it what it concerns and why.
TEST_F(MainFormTest, UnreadableContainerListsWhatCouldBeReadWithoutAnError)
{
    const auto good = [] { return ContainerBuilder().signature().member("a.txt", "alpha"); };
    const std::string notAContainer = messages::kNotAContainer;
    const std::vector<PartialContainer> cases = {
        {"cut in a record", good().raw(std::string(100, 'x')).bytes(), {"a.txt"}, messages::kDamaged,
         "damaged at byte 309", ""},
        {"data past the end", good().record(1000, "b.bin").raw("short").bytes(), {"a.txt"}, messages::kReadError,
         "damaged at byte 309 (b.bin)", ""},
        {"refused name", good().member("..\\up.txt", "x").member("c.txt", "y").bytes(), {"a.txt"}, nullptr,
         dir_.at("dest") + host::folderSeparator() + "..\\up.txt", ""},
        {"missing", "", {}, nullptr, dir_.at("in.fir"), "Cannot be listed: File not found"},
        {"not a container", "plain text, not a container", {}, messages::kDamaged,
         notAContainer + "\ndamaged at byte 0", "Cannot be listed: " + notAContainer},
    };
    std::filesystem::create_directory(dir_.at("dest"));
    for (const PartialContainer& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_.at("in.fir"));
        if (!c.bytes.empty()) writeFile(dir_.at("in.fir"), c.bytes);
        newWindow();
        window_.setText(form1::Edit1, dir_.at("in.fir"));
        window_.setText(form1::Edit2, dir_.at("dest"));
        open();
        window_.setChecked(form1::rb2, true);
        window_.settle();
        EXPECT_EQ(window_.list.rows(), c.listed);
        EXPECT_EQ(window_.list.note(), c.note);
        EXPECT_TRUE(window_.errors.empty());
        EXPECT_TRUE(window_.messages.empty());

        form_->Button3Click();
        window_.settle();
        EXPECT_EQ(window_.list.rows(), c.listed);
        EXPECT_EQ(window_.list.note(), "");
        if (c.message)
            EXPECT_EQ(window_.messages, std::vector<std::string>{c.message});
        else
            EXPECT_EQ(window_.errors.size(), 1u);
        EXPECT_EQ(window_.details, std::vector<std::string>{c.details});
    }
}

// A mode switch or a start while the members are read ends the reading: it
// adds nothing after it.
TEST_F(MainFormTest, SwitchOrStartEndsTheReading)
{
    const std::string container = makeContainer();
    std::filesystem::create_directory(dir_.at("dest"));
    MainForm& form = open();
    window_.setText(form1::Edit1, container);
    window_.setText(form1::Edit2, dir_.at("dest"));
    bool listingThen = false;
    window_.duringEvents = [&] {
        listingThen = form.listing();
        window_.setChecked(form1::rb1, true);
    };
    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_TRUE(listingThen);
    EXPECT_TRUE(window_.list.rows().empty());
    EXPECT_EQ(window_.text(form1::Button3), kStartPack);

    // The start runs once the reading has let go of the container.
    window_.duringEvents = [&] { form.Button3Click(); };
    bool listingAtTheBox = true;
    window_.whileMessageShows = [&] { listingAtTheBox = form.listing(); };
    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kUnpacked});
    EXPECT_FALSE(listingAtTheBox);
    EXPECT_EQ(window_.list.rows(), members_);
    EXPECT_FALSE(form.listing());
}

// A container named while another is being listed is listed once the first
// listing has ended; nothing of the first stays.
TEST_F(MainFormTest, ANewerListingFollowsTheOneItEnds)
{
    const std::string first = makeContainer();
    writeFile(dir_.at("b.fir"), ContainerBuilder().signature().member("other.bin", "x").bytes());
    MainForm& form = open();
    window_.setText(form1::Edit1, first);
    window_.duringEvents = [&] {
        window_.setText(form1::Edit1, dir_.at("b.fir"));
        form.Edit1Exit();
    };
    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_EQ(window_.list.rows(), std::vector<std::string>{"other.bin"});
    EXPECT_FALSE(form.listing());
}

// After a stopped or failed unpack the list holds exactly the members that
// were written whole, not the one the unpack left off in.
TEST_F(MainFormTest, StoppedOrFailedUnpackListsOnlyWhatItWrote)
{
    writeFile(dir_.at("fw.fir"), ContainerBuilder()
                                     .signature()
                                     .member("a.txt", "alpha")
                                     .member("big.bin", std::string(3 * kCopyBufferSize, 'b'))
                                     .member("z.txt", "zeta")
                                     .bytes());
    std::filesystem::create_directory(dir_.at("dest"));
    window_.setText(form1::Edit1, dir_.at("fw.fir"));
    window_.setText(form1::Edit2, dir_.at("dest"));
    MainForm& form = open();
    window_.setChecked(form1::rb2, true);
    window_.settle();
    EXPECT_EQ(window_.list.rows(), (std::vector<std::string>{"a.txt", "big.bin", "z.txt"}));

    // Esc in the middle of the large member: the next events come after a
    // piece of it has been copied.
    window_.answerYes = true;
    bool armed = true;
    host::setCopyPieceHook([&] {
        if (std::exchange(armed, false)) window_.runBetweenPieces([&] { form.escapePressed(); });
    });
    form.Button3Click();
    window_.settle();
    host::setCopyPieceHook(nullptr);
    EXPECT_EQ(window_.messages, std::vector<std::string>{kStopped});
    EXPECT_EQ(window_.list.rows(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(dromlet::test::namesIn(dir_.at("dest")), std::vector<std::string>{"a.txt"});

#ifndef _WIN32
    // The file size limit refuses a write in the large member: told naming
    // it.
    window_.messages.clear();
    std::filesystem::remove(dir_.at("dest/a.txt"));
    {
        const dromlet::test::FileSizeLimit limit(kCopyBufferSize);
        form.Button3Click();
        window_.settle();
    }
    EXPECT_TRUE(window_.messages.empty());
    EXPECT_EQ(window_.errors, std::vector<std::string>{"File too large"});
    EXPECT_EQ(window_.list.rows(), std::vector<std::string>{"a.txt"});
#endif
}

#ifndef _WIN32
// The box of a failed pack or unpack comes once the work has let go of its
// files: what the user sees beside it then is what stays.
TEST_F(MainFormTest, FailureIsToldOnceTheWorkHasLetGoOfItsFiles)
{
    makeSource();
    writeFile(dir_.at("src/big.bin"), std::string(3 * kCopyBufferSize, 'b'));
    writeFile(dir_.at("out.fir"), "earlier");
    std::filesystem::create_directory(dir_.at("dest"));
    writeFile(dir_.at("fw.fir"),
              ContainerBuilder().signature().member("big.bin", std::string(3 * kCopyBufferSize, 'b')).bytes());
    MainForm& form = open();
    // Temporary files that have a name, so that one left open would show.
    host::setNamedTemporariesOnly(true);
    std::vector<std::vector<std::string>> seen;
    window_.whileMessageShows = [&] {
        seen.push_back(dromlet::test::namesIn(dir_.path()));
        seen.push_back(dromlet::test::namesIn(dir_.at("dest")));
    };
    {
        const dromlet::test::FileSizeLimit limit(kCopyBufferSize);
        form.Button3Click();
        window_.settle();
        window_.setChecked(form1::rb2, true);
        window_.settle();
        window_.setText(form1::Edit1, dir_.at("fw.fir"));
        window_.setText(form1::Edit2, dir_.at("dest"));
        form.Button3Click();
        window_.settle();
    }
    host::setNamedTemporariesOnly(false);
    EXPECT_TRUE(window_.messages.empty());
    EXPECT_EQ(window_.errors, (std::vector<std::string>{"File too large", "File too large"}));
    const std::vector<std::string> top{"dest", "fw.fir", "out.fir", "src"};
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{top, {}, top, {}}));
    EXPECT_EQ(readFile(dir_.at("out.fir")), "earlier");
}
#endif


namespace replacing {

namespace fs = std::filesystem;

// Moves the modification time of `path` by `by` from the container's.
void setTimeFrom(const std::string& path, const std::string& container, std::chrono::seconds by)
{
    fs::last_write_time(path, fs::last_write_time(container) + by);
}

} // namespace replacing

// Files changed after the container was made are replaced only once the
// user says so; Cancel writes nothing and leaves the list and the edits;
// files older than the container (those an unpack wrote, too) are replaced
// without a question.
TEST_F(MainFormTest, UnpackAsksBeforeReplacingFilesChangedAfterTheContainer)
{
    const std::string container = makeContainer();
    const std::string dest = dir_.at("dest");
    std::filesystem::create_directory(dest);
    writeFile(dest + "/boot.img", "edited");
    writeFile(dest + "/setup.ini", "older");
    replacing::setTimeFrom(dest + "/boot.img", container, std::chrono::seconds(60));
    replacing::setTimeFrom(dest + "/setup.ini", container, std::chrono::seconds(-60));
    window_.setText(form1::Edit1, container);
    window_.setText(form1::Edit2, dest);
    MainForm& form = open();
    window_.setChecked(form1::rb2, true);
    window_.settle();
    ASSERT_EQ(window_.list.rows(), members_);

    // A start while the question is up (the hotkey, say) is refused; no
    // work runs meanwhile, and neither the cursor nor the title says so.
    window_.whileReplaceAsked = [&] {
        form.Button3Click();
        EXPECT_FALSE(window_.cursor.back());
        EXPECT_EQ(window_.titles.back(), "Dromlet");
    };
    form.Button3Click();
    window_.settle();
    const std::string question =
        "1 file in " + dest + " was changed after fw.fir was made and would be replaced: boot.img";
    EXPECT_EQ(window_.replaceQuestions, std::vector<std::string>{question});
    EXPECT_EQ(readFile(dest + "/boot.img"), "edited");
    EXPECT_EQ(readFile(dest + "/setup.ini"), "older");
    EXPECT_FALSE(std::filesystem::exists(dest + "/empty.dat"));
    EXPECT_EQ(window_.list.rows(), members_);
    EXPECT_EQ(window_.text(form1::Edit2), dest);
    EXPECT_TRUE(window_.messages.empty());
    EXPECT_TRUE(window_.errors.empty());
    EXPECT_TRUE(window_.disabled.empty());
    EXPECT_TRUE(form.idle());

    window_.whileReplaceAsked = nullptr;
    window_.answerReplace = true;
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.replaceQuestions.size(), 2u);
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kUnpacked});
    EXPECT_EQ(readFile(dest + "/boot.img"), "BOOT");
    EXPECT_EQ(window_.list.rows(), members_);

    // Unpacked again: nothing there is newer than the container.
    form.Button3Click();
    window_.settle();
    EXPECT_EQ(window_.replaceQuestions.size(), 2u);
    EXPECT_EQ(window_.messages.size(), 2u);
}

TEST_F(MainFormTest, ReplaceQuestionNamesTheNewestFew)
{
    const std::vector<ReplacedFile> newer = {{"boot.ini", 4}, {"app\nimg", 3}, {"sub\\x.bin", 2}, {"y", 1}};
    EXPECT_EQ(replaceQuestion(newer, "/home/me/fw", "/home/me/out/box.fir"),
              "4 files in /home/me/fw were changed after box.fir was made and would be replaced: "
              "boot.ini, app\\x0Aimg, sub\\x.bin, \u2026");
    EXPECT_EQ(replaceQuestion({newer.begin(), newer.begin() + 1}, "C:\\fw", "C:\\out\\box.fir"),
              "1 file in C:\\fw was changed after box.fir was made and would be replaced: boot.ini");
}

// Whatever would stop the unpack half-way is told before anything is
// written: every such file, in the error box; the list keeps the members.
TEST_F(MainFormTest, TargetsThatWouldStopTheUnpackAreAllNamedAndNothingIsWritten)
{
    const std::string container = makeContainer();
    const std::string dest = dir_.at("dest");
    std::filesystem::create_directories(dest + "/boot.img");
    writeFile(dest + "/setup.ini", "kept");
    dromlet::test::makeReadOnly(dest + "/setup.ini");
    window_.setText(form1::Edit1, container);
    window_.setText(form1::Edit2, dest);
    MainForm& form = open();
    window_.setChecked(form1::rb2, true);
    window_.settle();
    form.Button3Click();
    window_.settle();
    const char sep = host::folderSeparator();
    ASSERT_EQ(window_.errors.size(), 1u);
    EXPECT_EQ(window_.errors[0], "Nothing was unpacked: these files cannot be written.");
    ASSERT_EQ(window_.details.size(), 1u);
    EXPECT_EQ(window_.details[0],
              dest + sep + "boot.img: File access denied\n" + dest + sep + "setup.ini: File access denied");
    EXPECT_TRUE(window_.replaceQuestions.empty());
    EXPECT_TRUE(window_.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(dest + "/empty.dat"));
    EXPECT_EQ(readFile(dest + "/setup.ini"), "kept");
    EXPECT_EQ(window_.list.rows(), members_);
    EXPECT_TRUE(window_.disabled.empty());
}

// A container opened in the window proposes the folder beside it named
// after it, made when the unpack starts; a container typed, or one dropped
// in Pack mode (where it is the container to write), leaves the folder.
TEST_F(MainFormTest, OpenedContainerProposesItsOwnFolder)
{
    const std::string container = makeContainer();
    const std::string proposed = dir_.at("fw") + "\\";
    const std::string settings = container + "\r\n" + dir_.at("settings") + "\r\n0\r\n0\r\n0\r\n";
    const auto unpackMode = [this] { window_.setChecked(form1::rb2, true); };
    struct Way {
        const char* name;
        std::function<void()> way;
        bool proposes;
    };
    const std::vector<Way> ways = {
        {"command line", [&] { open(OpenedContainer{container}); }, true},
        {"file dialog", [&] { open(); unpackMode(); window_.nextOpenFile = container; form_->Button1Click(); }, true},
        {"drop", [&] { open(); unpackMode(); form_->pathDropped(container, false); }, true},
        {"drop in Pack mode", [&] { open(); form_->pathDropped(container, false); }, false},
        {"file dialog in Pack mode", [&] { open(); window_.nextOpenFile = container; form_->Button1Click(); }, false},
        {"typed", [&] { open(); unpackMode(); window_.setText(form1::Edit1, container); form_->Edit1Exit(); }, false},
        {"settings", [&] { open(); }, false},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        newWindow();
        writeFile(dir_.at("config.txt"), settings);
        w.way();
        window_.settle();
        EXPECT_EQ(window_.text(form1::Edit2), w.proposes ? proposed : dir_.at("settings"));
    }
    // Made by the unpack; the settings keep what the window shows.
    newWindow();
    writeFile(dir_.at("config.txt"), settings);
    open(OpenedContainer{container});
    form_->Button3Click();
    window_.settle();
    EXPECT_EQ(window_.messages, std::vector<std::string>{messages::kUnpacked});
    EXPECT_EQ(readFile(dir_.at("fw/boot.img")), "BOOT");
    EXPECT_TRUE(form_->FormClose());
    EXPECT_EQ(readFile(dir_.at("config.txt")), container + "\r\n" + proposed + "\r\n1\r\n0\r\n0\r\n");

}

} // namespace
} // namespace dromlet::form
