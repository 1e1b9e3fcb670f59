/*
 * Renders the result of a container check in two forms: text lines that end in a newline, and
 * one-line JSON objects that do not. A finding's kind decides which of its fields appear, and both
 * forms make that choice separately, so a new kind needs a case in findingText and kindKey and a
 * look at the conditions in findingJson. The text form escapes control characters in names and
 * goes through text::tr, while the JSON form uses fixed keys and hands names to jsonMember as they
 * are.
 */
#include "cli/verify_report.h"

#include "cli/text_format.h"
#include "container/result.h"
#include "text/text.h"

namespace dromlet::cli {
namespace {

using Kind = VerifyFinding::Kind;

const char* reasonText(host::NameRefusal refusal)
{
    return refusalText(refusal);
}

// Fixed, untranslated words for the JSON "reason" member, so a program reading it does not depend
// on the language that reasonText answers in.
const char* reasonKey(host::NameRefusal refusal)
{
    switch (refusal) {
    case host::NameRefusal::Empty: return "empty";
    case host::NameRefusal::TrailingSeparator: return "trailingSeparator";
    case host::NameRefusal::ParentStep: return "parentStep";
    case host::NameRefusal::CurrentStep: return "currentStep";
    case host::NameRefusal::DrivePrefix: return "drivePrefix";
    case host::NameRefusal::Stream: return "stream";
    case host::NameRefusal::DeviceName: return "deviceName";
    case host::NameRefusal::ReservedCharacter: return "reservedCharacter";
    case host::NameRefusal::DotsOnly: return "dotsOnly";
    case host::NameRefusal::FolderNameEnd: return "folderNameEnd";
    case host::NameRefusal::UndefinedByte: return "undefinedByte";
    }
    // Reached only by a value outside the cases above; the JSON then holds an empty string and
    // stays well formed.
    return "";
}

const char* kindKey(Kind kind)
{
    switch (kind) {
    case Kind::Damaged: return "damaged";
    case Kind::RefusedName: return "refusedName";
    case Kind::NeedsFolder: return "needsFolder";
    case Kind::WrittenTwice: return "writtenTwice";
    case Kind::PackStops: return "packStops";
    case Kind::Changed: return "changed";
    case Kind::RecordDiffers: return "recordDiffers";
    case Kind::OnlyInContainer: return "onlyInContainer";
    case Kind::OnlyInFolder: return "onlyInFolder";
    case Kind::OrderDiffers: return "orderDiffers";
    }
    return "";
}


} // namespace

Text findingText(const VerifyFinding& f)
{
    // Escaped before it is put into a line, so a newline or another control character in a stored
    // name cannot break up the output.
    const Text name = Text::name(escapeControls(f.name));
    const std::string offset = std::to_string(f.offset);
    const std::string earlier = std::to_string(f.earlierOffset);
    const std::string message = shownMessage(f.message);
    const auto line = [](const Text& text) { return text + "\n"; };
    switch (f.kind) {
    case Kind::Damaged:
        // Damage may have no member name to tell. The two patterns number their places
        // differently: %2 is the message in the first and the name in the second, so each needs
        // its own argument list.
        return line(f.name.empty() ? fill(text::tr("damaged at byte %1: %2"), {offset, message})
                                   : fill(text::tr("damaged at byte %1 (%2): %3"), {offset, name, message}));
    case Kind::RefusedName:
        return line(f.windowsOnly ? fill(text::tr("refused name on Windows at byte %1: %2: %3"),
                                         {offset, name, reasonText(f.refusal)})
                                  : fill(text::tr("refused name at byte %1: %2: %3"), {offset, name, reasonText(f.refusal)}));
    case Kind::NeedsFolder:
        // The earlier record comes first: with earlierOffset 152 and offset 400 the line reads
        // "records at bytes 152 and 400".
        return line(fill(text::tr("file and folder at once: %1 (records at bytes %2 and %3)"), {name, earlier, offset}));
    case Kind::WrittenTwice: {
        // Both names where they differ, the earlier first.
        const Text earlierName = Text::name(escapeControls(f.earlierName));
        // An empty earlierName means there is no second spelling to show, so the shorter pattern
        // with three places is used.
        if (f.earlierName.empty())
            return line(fill(f.windowsOnly ? text::tr("written twice on Windows: %1 (records at bytes %2 and %3)")
                                           : text::tr("written twice: %1 (records at bytes %2 and %3)"),
                             {name, earlier, offset}));
        return line(fill(f.windowsOnly ? text::tr("written twice on Windows: %1 and %2 (records at bytes %3 and %4)")
                                       : text::tr("written twice: %1 and %2 (records at bytes %3 and %4)"),
                         {earlierName, name, earlier, offset}));
    }
    case Kind::PackStops:
        // The structured problem wins when it is set; the message is only the fallback.
        return line(fill(text::tr("pack stops: %1"),
                         {f.problem ? problemLine(*f.problem) : engineMessage(escapeControls(message))}));
    case Kind::Changed: return line(fill(text::tr("changed: %1"), {name}));
    case Kind::RecordDiffers: return line(fill(text::tr("record differs: %1"), {name}));
    case Kind::OnlyInContainer: return line(fill(text::tr("only in container: %1"), {name}));
    case Kind::OnlyInFolder: return line(fill(text::tr("only in folder: %1"), {name}));
    case Kind::OrderDiffers: return line(text::tr("order differs"));
    }
    return {};
}

std::string findingJson(const VerifyFinding& f)
{
    std::string out = std::string("{\"finding\": \"") + kindKey(f.kind) + "\"";
    // These findings have no name to give, so the member is left out. A refused name that is empty
    // is still written, as an empty string.
    if (f.kind != Kind::OrderDiffers && f.kind != Kind::PackStops && !(f.kind == Kind::Damaged && f.name.empty()))
        out += ", " + jsonMember("name", f.name);
    if (f.kind == Kind::WrittenTwice && !f.earlierName.empty()) out += ", " + jsonMember("earlierName", f.earlierName);
    if (f.kind == Kind::WrittenTwice || f.kind == Kind::NeedsFolder)
        out += ", \"earlierOffset\": " + std::to_string(f.earlierOffset);
    // Decided by the flag and not by the value, since 0 is a valid offset.
    if (f.hasOffset) out += ", \"offset\": " + std::to_string(f.offset);
    if (!f.message.empty()) out += ", " + jsonMember("message", f.message);
    if (f.kind == Kind::RefusedName) out += std::string(", \"reason\": \"") + reasonKey(f.refusal) + "\"";
    if (f.kind == Kind::RefusedName || f.kind == Kind::WrittenTwice)
        out += std::string(", \"windowsOnly\": ") + (f.windowsOnly ? "true" : "false");
    return out + "}";
}

Text summaryText(const VerifySummary& s, std::uint64_t findings, const std::string& folder)
{
    const std::string members = std::to_string(s.members);
    // Only exactly 1 takes the singular; 0 members uses the plural pattern. The findings below
    // follow the same rule, but are left out altogether at 0.
    std::string counts = s.members == 1 ? text::trFormat("%1 member", {members}) : text::trFormat("%1 members", {members});
    counts += ", " + byteCount(s.bytes);
    if (findings != 0) {
        const std::string number = std::to_string(findings);
        counts += "; " + (findings == 1 ? text::trFormat("%1 finding", {number}) : text::trFormat("%1 findings", {number}));
    }
    // Without a folder the answer is wouldUnpack; with one it is sameAsPack, and the text line
    // then does not mention wouldUnpack, which summaryJson gives in both cases.
    if (folder.empty())
        return text::format(s.wouldUnpack ? text::tr("%1: would unpack") : text::tr("%1: would not unpack"), {counts}) +
               "\n";
    const Text shown = Text::name(escapeControls(displayPath(folder)));
    return fill(s.sameAsPack ? text::tr("%1: a pack of %2 would write the same bytes")
                             : text::tr("%1: a pack of %2 would write other bytes"),
                {counts, shown}) +
           "\n";
}

std::string summaryJson(const VerifySummary& s, std::uint64_t findings, bool againstFolder)
{
    std::string out = "{\"members\": " + std::to_string(s.members) + ", \"bytes\": " + std::to_string(s.bytes) +
                      ", \"findings\": " + std::to_string(findings) +
                      ", \"wouldUnpack\": " + (s.wouldUnpack ? "true" : "false");
    // Left out rather than written as false, so a reader can tell "not compared" from "differs".
    if (againstFolder) out += std::string(", \"sameAsPack\": ") + (s.sameAsPack ? "true" : "false");
    return out + "}";
}

} // namespace dromlet::cli
