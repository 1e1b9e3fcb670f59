#pragma once

// The Windows command-line rules, kept apart from any OS so that both
// launcher backends and the tests share them.

#include <string>
#include <vector>

namespace dromlet::host {

// Splits a command-line text into arguments by the rules of the Microsoft C
// runtime: blanks and tabs separate; double quotes group and are removed;
// backslashes are literal except in front of a double quote, where each
// pair gives one backslash and an odd one makes the quote literal; "" inside
// a quoted part gives a literal quote.
std::vector<std::string> splitCommandLine(const std::string& text);

// One argument as it must be written in a command-line text so that
// splitCommandLine gives it back whole: unchanged unless it is empty or holds
// a blank, a tab or a double quote; then in double quotes with the inner
// quotes and the backslashes in front of them escaped.
std::string quoteArgument(const std::string& argument);

} // namespace dromlet::host
