/*
 * Turns the problems that keep a folder from being packed into text. problemWords picks a pattern
 * by kind and pairs it with the values for its places; problemText puts the two together, with or
 * without translation, and problemListText joins several such texts and closes with the count. The
 * functions keep no state of their own.
 */
#include "container/pack_problem.h"

#include "container/messages.h"
#include "host/io_error.h"
#include "host/name_display.h"
#include "text/text.h"

namespace dromlet {
namespace {

using Kind = PackProblem::Kind;

ProblemWords::Part name(const std::string& path)
{
    // The flag makes problemText escape control characters in this part when it translates.
    return {path, true};
}

ProblemWords::Part number(std::uint64_t value)
{
    return {std::to_string(value), false};
}

} // namespace

const char* refusalText(host::NameRefusal refusal)
{
    switch (refusal) {
    case host::NameRefusal::Empty: return text::tr("no name at all");
    case host::NameRefusal::TrailingSeparator: return text::tr("ends in a separator, naming no file");
    case host::NameRefusal::ParentStep: return text::tr("a \"..\" step leads out of the folder");
    case host::NameRefusal::CurrentStep: return text::tr("a \".\" step names no file or folder of its own");
    case host::NameRefusal::DrivePrefix: return text::tr("a drive prefix leads out of the folder");
    case host::NameRefusal::Stream: return text::tr("a \":\" names a data stream of another file");
    case host::NameRefusal::DeviceName: return text::tr("names a device");
    case host::NameRefusal::ReservedCharacter: return text::tr("holds a character Windows refuses in a name");
    case host::NameRefusal::DotsOnly: return text::tr("a step of dots and blanks only leaves no name");
    case host::NameRefusal::FolderNameEnd:
        return text::tr("a folder ending in a blank or in two dots cannot be made");
    case host::NameRefusal::UndefinedByte: return text::tr("holds a byte its code page does not define");
    }
    return "";
}

ProblemWords problemWords(const PackProblem& p)
{
    // The parts must stand in the order of %1, %2 and %3: a `size` of 300, a `limit` of 255 and
    // the `path` "a" read "(300 of 255 bytes): a".
    switch (p.kind) {
    case Kind::PathTooLong:
        return {text::marked("Path too long to store (%1 of %2 bytes): %3"), {number(p.size), number(p.limit), name(p.path)}};
    case Kind::SameOnWindows:
        // `other` fills %1 because it was listed first: with `other` "a.txt" and `path` "A.TXT"
        // the line opens with "a.txt and A.TXT".
        return {text::marked("%1 and %2 would be one file on Windows"), {name(p.other), name(p.path)}};
    case Kind::FileAndFolder:
        return {text::marked("%1 and %2 would be a file and a folder of one name on Windows"),
                {name(p.other), name(p.path)}};
    case Kind::RefusedOnWindows:
        return {text::marked("Name Windows refuses (%1): %2"), {{refusalText(p.refusal), false}, name(p.path)}};
    case Kind::EndDroppedOnWindows:
        return {text::marked("Name ending in a dot or a blank, which Windows drops: %1"), {name(p.path)}};
    case Kind::NotStorable:
        // Zero stands for UTF-8, so there is no code page number to show and the pattern has a
        // single place.
        if (p.codePage == 0)
            return {text::marked("Name not in UTF-8, which names are stored in here: %1"), {name(p.path)}};
        return {text::marked("Name code page %1 cannot hold (another is chosen with --code-page): %2"),
                {number(static_cast<std::uint64_t>(p.codePage)), name(p.path)}};
    case Kind::BackslashInName:
        return {text::marked("Name holding \"\\\", which every reader splits at: %1"), {name(p.path)}};
    case Kind::DanglingLink: return {text::marked("Link leads nowhere: %1 -> %2"), {name(p.path), name(p.other)}};
    case Kind::Unreadable:
        // Both patterns have the same two places, so `folder` changes only the words. The error
        // text is not flagged as a name and goes in unescaped.
        return {p.folder ? text::marked("Folder cannot be read (%1): %2") : text::marked("File cannot be read (%1): %2"),
                {{host::ioErrorText(p.ioError, p.systemNumber), false}, name(p.path)}};
    case Kind::Fifo: return {text::marked("FIFO, not a file: %1"), {name(p.path)}};
    case Kind::Socket: return {text::marked("Socket, not a file: %1"), {name(p.path)}};
    case Kind::Device: return {text::marked("Device file, not a file: %1"), {name(p.path)}};
    case Kind::Folder: return {text::marked("Folder where a file was listed: %1"), {name(p.path)}};
    case Kind::TooLarge:
        return {text::marked("File too large to store (%1 of at most %2 bytes): %3"),
                {number(p.size), number(p.limit), name(p.path)}};
    case Kind::FolderLoop: return {messages::kFolderLoop, {name(p.path)}};
    }
    // Each Kind returns above, so only a value outside the enum gets here.
    return {"", {}};
}

std::string problemText(const PackProblem& problem, bool translated)
{
    const ProblemWords words = problemWords(problem);
    std::vector<std::string> parts;
    for (const ProblemWords::Part& part : words.parts)
        parts.push_back(translated && part.name ? host::escapeControls(part.text) : part.text);
    // Patterns with fewer than three places get empty views for the rest. The views point into
    // `parts`, which is filled completely first, since a later push_back could move the strings
    // they refer to.
    const auto at = [&](std::size_t i) { return i < parts.size() ? std::string_view(parts[i]) : std::string_view(); };
    const char* pattern = translated ? text::tr(words.pattern) : words.pattern;
    return text::format(pattern, {at(0), at(1), at(2)});
}

std::string problemCountText(std::size_t count)
{
    return text::trFormat("Problems found: %1. Nothing was written.", {std::to_string(count)});
}

std::string problemListText(const PackProblems& problems, std::size_t shown)
{
    std::string out;
    for (std::size_t i = 0; i < problems.size() && i < shown; ++i) {
        if (!out.empty()) out += '\n';
        out += problemText(problems[i]);
    }
    // The test also keeps the unsigned subtraction from wrapping: 12 problems with `shown` at 10
    // give ten lines, "...and 2 more." and the count of 12, while exactly 10 problems give no such
    // line.
    if (problems.size() > shown)
        out += '\n' + text::trFormat("...and %1 more.", {std::to_string(problems.size() - shown)});
    // Last, so that the text ends in the count's full stop rather than in a
    // name, whose end it could be taken for.
    return out + '\n' + problemCountText(problems.size());
}

} // namespace dromlet
