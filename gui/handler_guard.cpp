#include "gui/handler_guard.h"

#include "gui/message_box.h"

#include <QString>

#include <exception>

namespace dromlet::gui {
namespace {

void report(const QString& text) noexcept
{
    try {
        showError(text);
    } catch (...) {
        // Nothing is left to show it with; the program goes on all the same.
    }
}

} // namespace

bool runHandler(const std::function<void()>& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        report(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        report(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace dromlet::gui
