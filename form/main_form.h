#pragma once

// What the main window decides, whatever toolkit draws it: the mode switch,
// the start action with the FD tool launch, the settings load and save, the
// hotkey, the busy rule and the stop. A front end binds its controls' events to these
// handlers and implements FrontEnd for them.
//
// The work (a pack, an unpack, the list of a container's members) runs on a
// thread of its own. It posts what there is to show to the window's thread
// (FrontEnd::post) and reads a stop flag between its pieces; the handlers
// only ever run on the window's thread, one after the other.

#include "container/messages.h"
#include "container/result.h"
#include "form/front_end.h"
#include "text/text.h"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace dromlet::form {

// As described; shown as text::tr() of them.
inline constexpr const char* kHotkeyRefused = text::marked("Unable to Register WIN+F9 hotkey!");
inline constexpr const char* kStopQuestion = text::marked("Stop the work in progress?");
inline constexpr const char* kStopped = messages::kStopped;

// A container named on the window program's command line: its path in
// UTF-8, or refused when the path cannot be written in UTF-8 exactly.
struct OpenedContainer {
    std::string path;
    bool refused = false;
};

// The one piece of work the window program was started for: --pack FOLDER
// or --unpack CONTAINER. The path in UTF-8, as OpenedContainer's.
struct CommandLineWork {
    enum class Kind { Pack, Unpack };
    Kind kind = Kind::Pack;
    std::string path;
    bool refused = false;
};

class MainForm {
public:
    // `configPath` is the full path of the settings file: "config.txt" in the
    // folder that was current when the program started. `oneWork`: the
    // window is there for one CommandLineWork and ends after it; it claims
    // no hotkey, which a window the user keeps open may hold.
    MainForm(FrontEnd& window, std::string configPath, bool oneWork = false);
    // Stops any work still running and waits for its thread.
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // At most this often the work posts what it has to show; how it ended
    // is posted at once.
    static constexpr auto kNewsPeriod = std::chrono::milliseconds(40);

    // The handlers, by the events they belong to. Each shows an error that
    // leaves it in the error box and returns: none of them throws.
    void rb1Click();      // rb1 or rb2 became checked
    void Button1Click();  // "..." beside the container path
    void Button3Click();  // the start button, and the hotkey
    void Button4Click();  // "Clear"
    void Button5Click();  // "..." beside the folder
    void cb1Click();      // "Use Win+F9" changed
    void Edit1Exit();     // Edit1 lost the focus
    // A path dropped on the window: a folder goes into Edit2, any other file
    // into Edit1 (and in UnPack mode its members into the list, and the
    // folder beside it named after it into Edit2). Refused while a start
    // action runs.
    void pathDropped(const std::string& path, bool isFolder);
    void FormCreate();    // loads the settings
    // The window has been shown for the first time. A container named on the
    // command line goes into Edit1 and switches the window to UnPack mode,
    // with the folder beside it named after it in Edit2 (folderBeside); in
    // UnPack mode the list then shows the
    // container's members.
    void FormShow(const std::optional<OpenedContainer>& opened = std::nullopt);
    // The window of a CommandLineWork has been shown, instead of FormShow:
    // the work's container and folder go into the edits and the mode
    // buttons, and the start action runs as for a click. Once its closing
    // box has been answered (or the box saying why nothing could start),
    // the window closes as the close box closes it.
    void startCommandLineWork(const CommandLineWork& work);
    // What the program of a CommandLineWork ends with: 0 when the work was
    // done, else 1. Always 0 for any other window.
    int exitStatus() const { return oneWork_ && !workDone_ ? 1 : 0; }

    // Releases the hotkey and saves the settings; false when the save failed
    // (the error has been shown).
    bool FormClose();

    // The window is asked to close: true when it may. A failed save keeps it
    // open once, so the user can still see and keep the settings; the next
    // close ends the program all the same. While a start action runs the
    // user is asked whether to stop it, as for Esc; a stopped start action
    // closes the window once it has ended.
    bool closeRequested();

    // Esc: while a start action runs, asks whether to stop it. The question
    // opens once the work holds at a point where nothing it shows is under
    // way (at once, as a rule), and while it is open nothing becomes
    // visible: no file takes its name, no row or progress is shown, and the
    // work waits before its next such step. "Yes" stops it there, "No" lets
    // it go on.
    void escapePressed();

    // True while a start action runs, until its box has been shown and the
    // FD tool started; a second one is refused meanwhile, and its inputs
    // (drops onto the window included) are held still.
    bool busy() const { return state_ == State::Working; }
    bool acceptsDrops() const { return !busy(); }

    // True while the list is being filled with a container's members, until
    // the reading has let go of the container.
    bool listing() const { return state_ == State::Listing; }

    // True when no work runs or waits to be told: what a test waits for.
    bool idle() const { return state_ == State::Idle; }

    // Stops any work still running and waits for its thread to end; for the
    // window before it goes.
    void endWork() noexcept;

    const std::string& configPath() const { return configPath_; }

    // The list box as the engine's file list, names shown escaped.

private:
    // One piece of work and what it tells the window (main_form_work.cpp).
    struct Run;
    enum class State {
        Idle,
        Listing,  // the members of the container in Edit1 are being read
        Working,  // a start action runs, or its end is being told
    };
    // What follows once a listing's thread has let go of the container.
    enum class Then { Nothing, List, Start };
    // What the start button does; the mode buttons set it, and Button3's
    // caption shows it.
    enum class Mode { Pack, Unpack };

    bool run(const std::function<void()>& handler) noexcept;
    // The share of the work done in the title ("42% — Dromlet") and beside
    // the window, or none of it: the described title.
    void showShare(int permille);
    void showNoShare(TaskProgress state, int permille);
    void startAction();
    void looked(const std::shared_ptr<Run>& look);
    void startRun(bool packing, const std::string& container, const std::string& folder);
    void proposeUnpackFolder();
    void showBusy(bool busy);
    void startWork(const std::shared_ptr<Run>& work, std::function<Result(Run&)> body);
    void showNews(Run& work);
    void workEnded(const std::shared_ptr<Run>& work);
    void tellEnd(Run& work);
    void wantToStop(bool closing);
    void askToStop(Run& work);
    void answered(Run& work, bool yes);
    void afterQuestion();
    void listMembers();
    void stopListing();
    std::string editText(form1::Id edit) const;
    void setEditText(form1::Id edit, const std::string& text);
    void loadSettings();
    void saveSettings();

    // An edit shows its text in the window's own encoding, which cannot give
    // back bytes that are not valid in the local one (a path read from the
    // settings file, say). The bytes set are kept with what the window read
    // back right after, and given back while it still reads the same.
    struct SetText {
        std::string bytes;
        std::string readBack;
    };
    std::map<form1::Id, SetText> setTexts_;

    FrontEnd& window_;
    std::string configPath_;
    std::string lastOpenedFile_;  // what the file dialog opens with next
    Mode mode_ = Mode::Pack;      // as the window starts: rb1 checked
    // In UnPack mode the list shows the members of the container in Edit1
    // before anything is written. A newer reading, a start, the mode switch,
    // "Clear" and the close each stop it; what it still posts is dropped,
    // and what they asked for follows once it has ended.
    State state_ = State::Idle;
    Then then_ = Then::Nothing;
    std::shared_ptr<Run> work_;  // the work running, or the last one
    std::thread worker_;
    std::array<bool, 8> inputsWere_{};  // the inputs' states before a start held them
    bool busyCursorShown_ = false;      // the busy cursor is over the window
    bool asking_ = false;               // the stop question is open
    bool endWaiting_ = false;           // the work ended while it was open
    bool newsHeld_ = false;             // news came while it was open
    bool closeWanted_ = false;          // a close asked for the question
    bool closeWhenStopped_ = false;
    bool closeRefusedOnce_ = false;
    bool shown_ = false;            // before FormShow the list waits
    std::string edit1AtLastLook_;   // Edit1 as last listed or left
    const bool oneWork_;
    bool workDone_ = false;  // the last start action's work was done
    int percentShown_ = -1;  // the share in the title; -1: none
};

} // namespace dromlet::form
