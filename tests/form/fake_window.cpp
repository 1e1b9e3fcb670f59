#include "tests/form/fake_window.h"

#include <utility>

namespace dromlet::form::test {

std::string FakeWindow::text(Control control) const
{
    const auto found = texts.find(control);
    return found == texts.end() ? std::string() : found->second;
}

bool FakeWindow::checked(Control control) const
{
    const auto found = states.find(control);
    return found != states.end() && found->second;
}

void FakeWindow::setChecked(Control control, bool checked)
{
    if (this->checked(control) == checked) return;
    states[control] = checked;
    if (!form_) return;
    if ((control == Control::rb1 || control == Control::rb2) && checked) {
        states[control == Control::rb1 ? Control::rb2 : Control::rb1] = false;
        form_->rb1Click();
    }
    if (control == Control::cb1) form_->cb1Click();
}

void FakeWindow::setEnabled(Control control, bool enabled)
{
    if (enabled)
        disabled.erase(control);
    else
        disabled.insert(control);
}

bool FakeWindow::askYesNo(const std::string& text)
{
    questions.push_back(text);
    return answerYes;
}

std::optional<std::string> FakeWindow::askOpenFile(const std::string& initial)
{
    dialogCalls.push_back("open " + initial);
    return std::exchange(nextOpenFile, std::nullopt);
}

std::optional<std::string> FakeWindow::chooseFolder(const std::string& folder)
{
    dialogCalls.push_back("choose " + folder);
    return std::exchange(nextFolder, std::nullopt);
}

void FakeWindow::pumpEvents()
{
    if (duringEvents) std::exchange(duringEvents, nullptr)();
}

bool FakeWindow::claimHotkey()
{
    hotkeyCalls.push_back(refuseHotkey ? "claim refused" : "claim");
    return !refuseHotkey;
}

} // namespace dromlet::form::test
