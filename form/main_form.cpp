#include "form/main_form.h"

#include "form/settings_file.h"
#include "form/window_path.h"
#include "host/io_error.h"
#include "text/text.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace dromlet::form {

MainForm::MainForm(FrontEnd& window, std::string configPath, bool oneWork)
    : window_(window), configPath_(std::move(configPath)), oneWork_(oneWork)
{
}

bool MainForm::run(const std::function<void()>& handler) noexcept
{
    try {
        try {
            handler();
            return true;
        } catch (const std::exception& error) {
            window_.showError(error.what());
        } catch (...) {
            window_.showError(text::tr("Unknown error"));
        }
    } catch (...) {
        // Nothing is left to show it with; the program goes on all the same.
    }
    return false;
}

void MainForm::rb1Click()
{
    run([this] {
        stopListing();
        if (window_.checked(form1::rb1)) {
            mode_ = Mode::Pack;
            window_.setText(form1::gb3, text::tr(kFolderForPack));
            window_.setText(form1::Button3, text::tr(kStartPack));
        } else if (window_.checked(form1::rb2)) {
            mode_ = Mode::Unpack;
            window_.setText(form1::gb3, text::tr(kFolderForUnpack));
            window_.setText(form1::Button3, text::tr(kStartUnpack));
            listMembers();
        }
    });
}

void MainForm::Button1Click()
{
    run([this] {
        if (const auto chosen = window_.askOpenFile(lastOpenedFile_)) {
            lastOpenedFile_ = *chosen;
            setEditText(form1::Edit1, *chosen);
            if (mode_ == Mode::Unpack) proposeUnpackFolder();
            listMembers();
        }
    });
}

void MainForm::Button3Click()
{
    run([this] { startAction(); });
}

void MainForm::Button4Click()
{
    run([this] {
        stopListing();
        window_.listBox().clear();
        window_.setProgress(0);
    });
}

void MainForm::Button5Click()
{
    run([this] {
        if (const auto chosen = window_.chooseFolder(editText(form1::Edit2)))
            setEditText(form1::Edit2, *chosen);
    });
}

void MainForm::cb1Click()
{
    run([this] {
        // A refused claim leaves the box checked: it shows the wish, and the
        // next change of it tries again.
        if (window_.checked(form1::cb1) && !oneWork_ && !window_.claimHotkey())
            window_.showMessage(text::tr(kHotkeyRefused));
        if (!window_.checked(form1::cb1)) window_.releaseHotkey();
    });
}

void MainForm::Edit1Exit()
{
    run([this] {
        // Leaving the edit as it was lists nothing again; nor does the edit
        // losing the focus as a start action holds it still.
        const std::string text = window_.text(form1::Edit1);
        if (busy() || text == edit1AtLastLook_) return;
        edit1AtLastLook_ = text;
        listMembers();
    });
}

void MainForm::pathDropped(const std::string& path, bool isFolder)
{
    run([&] {
        if (busy()) return;
        if (isFolder) {
            setEditText(form1::Edit2, path);
        } else {
            setEditText(form1::Edit1, path);
            if (mode_ == Mode::Unpack) proposeUnpackFolder();
            listMembers();
        }
    });
}

void MainForm::FormCreate()
{
    run([this] { loadSettings(); });
}

void MainForm::FormShow(const std::optional<OpenedContainer>& opened)
{
    shown_ = true;
    if (opened && opened->refused) {
        // Said as the path would be refused when typed; the window keeps
        // what the settings gave it.
        run([] { throw host::IoError(host::kErrPathNotFound); });
    }
    run([&] {
        if (opened && !opened->refused) {
            setEditText(form1::Edit1, opened->path);
            proposeUnpackFolder();
            // Switching lists the members; in UnPack mode already, they are
            // listed here.
            if (!window_.checked(form1::rb2)) {
                window_.setChecked(form1::rb2, true);
                return;
            }
        }
        listMembers();
    });
}

void MainForm::startCommandLineWork(const CommandLineWork& work)
{
    shown_ = true;
    run([&] {
        // Said as the path would be refused when typed.
        if (work.refused) throw host::IoError(host::kErrPathNotFound);
        const bool packing = work.kind == CommandLineWork::Kind::Pack;
        std::string container = work.path;
        std::string folder;
        if (packing) {
            folder = withoutEndSeparators(work.path);
            const auto beside = containerBeside(folder);
            if (!beside)
                throw std::runtime_error(text::trFormat(
                    "Cannot pack %1: there is no folder above it to hold the container", {work.path}));
            container = *beside;
        } else {
            folder = folderBeside(work.path);
        }
        setEditText(form1::Edit1, container);
        setEditText(form1::Edit2, folder);
        // As a click on the mode button: the captions follow.
        window_.setChecked(packing ? form1::rb1 : form1::rb2, true);
        startAction();
    });
    // Nothing was started: the program ends once the box saying why is
    // answered.
    if (idle()) window_.requestClose();
}

bool MainForm::FormClose()
{
    // The hotkey is released before the save, so a failed save leaves it
    // released too.
    window_.releaseHotkey();
    return run([this] { saveSettings(); });
}

bool MainForm::closeRequested()
{
    if (busy()) {
        // Closed once the stop has been told.
        wantToStop(true);
        return false;
    }
    if (listing()) {
        // The window goes only once the reading's thread has ended.
        then_ = Then::Nothing;
        stopListing();
        closeWhenStopped_ = true;
        return false;
    }
    if (FormClose() || closeRefusedOnce_) return true;
    closeRefusedOnce_ = true;
    return false;
}

void MainForm::escapePressed()
{
    if (busy()) wantToStop(false);
}

void MainForm::proposeUnpackFolder()
{
    // Beside the container, named after it, made when the unpack starts:
    // never over the folder the settings had, which may hold newer work.
    setEditText(form1::Edit2, folderBeside(editText(form1::Edit1)));
}

std::string MainForm::editText(form1::Id edit) const
{
    std::string shown = window_.text(edit);
    const auto set = setTexts_.find(edit);
    if (set != setTexts_.end() && set->second.readBack == shown) return set->second.bytes;
    return shown;
}

void MainForm::setEditText(form1::Id edit, const std::string& text)
{
    window_.setText(edit, text);
    setTexts_[edit] = {text, window_.text(edit)};
}

void MainForm::loadSettings()
{
    const auto lines = readSettingsLines(configPath_);
    if (!lines) return;
    const auto line = [&lines](int index) -> const std::string& {
        if (static_cast<std::size_t>(index) >= lines->size()) throw missingLine(index);
        return (*lines)[static_cast<std::size_t>(index)];
    };
    setEditText(form1::Edit1, line(0));
    setEditText(form1::Edit2, line(1));
    if (line(2) == "1")
        window_.setChecked(form1::rb2, true);
    else
        window_.setChecked(form1::rb1, true);
    window_.setChecked(form1::cb2, line(3) == "1");
    window_.setChecked(form1::cb1, line(4) == "1");
}

void MainForm::saveSettings()
{
    std::string content;
    const auto addLine = [&content](const std::string& line) { content += line + "\r\n"; };
    addLine(editText(form1::Edit1));
    addLine(editText(form1::Edit2));
    addLine(window_.checked(form1::rb2) ? "1" : "0");
    addLine(window_.checked(form1::cb2) ? "1" : "0");
    addLine(window_.checked(form1::cb1) ? "1" : "0");
    writeSettingsFile(configPath_, content);
}

} // namespace dromlet::form
