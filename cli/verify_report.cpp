#include "cli/verify_report.h"

#include "cli/text_format.h"

namespace dromlet::cli {
namespace {

using Kind = VerifyFinding::Kind;

const char* reasonText(host::NameRefusal refusal)
{
    switch (refusal) {
    case host::NameRefusal::Empty: return "no name at all";
    case host::NameRefusal::TrailingSeparator: return "ends in a separator, naming no file";
    case host::NameRefusal::ParentStep: return "a \"..\" step leads out of the folder";
    case host::NameRefusal::CurrentStep: return "a \".\" step names no file or folder of its own";
    case host::NameRefusal::DrivePrefix: return "a drive prefix leads out of the folder";
    case host::NameRefusal::Stream: return "a \":\" names a data stream of another file";
    case host::NameRefusal::DeviceName: return "names a device";
    case host::NameRefusal::ReservedCharacter: return "holds a character Windows refuses in a name";
    case host::NameRefusal::DotsOnly: return "a step of dots and blanks only leaves no name";
    case host::NameRefusal::FolderNameEnd: return "a folder ending in a blank or in two dots cannot be made";
    case host::NameRefusal::UndefinedByte: return "holds a byte its code page does not define";
    }
    return "";
}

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

std::string count(std::uint64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

Text findingText(const VerifyFinding& f)
{
    const Text name = Text::name(escapeControls(f.name));
    const std::string offset = std::to_string(f.offset);
    switch (f.kind) {
    case Kind::Damaged:
        return Text("damaged at byte " + offset) + (f.name.empty() ? Text() : " (" + name + ")") + ": " + f.message +
               "\n";
    case Kind::RefusedName:
        return std::string("refused name") + (f.windowsOnly ? " on Windows" : "") + " at byte " + offset + ": " +
               name + ": " + reasonText(f.refusal) + "\n";
    case Kind::NeedsFolder:
        return "file and folder at once: " + name + " (records at bytes " + std::to_string(f.earlierOffset) +
               " and " + offset + ")\n";
    case Kind::WrittenTwice:
        return "written twice: " + name + " (records at bytes " + std::to_string(f.earlierOffset) + " and " + offset +
               ")\n";
    case Kind::PackStops: return "pack stops: " + engineMessage(escapeControls(f.message)) + "\n";
    case Kind::Changed: return "changed: " + name + "\n";
    case Kind::RecordDiffers: return "record differs: " + name + "\n";
    case Kind::OnlyInContainer: return "only in container: " + name + "\n";
    case Kind::OnlyInFolder: return "only in folder: " + name + "\n";
    case Kind::OrderDiffers: return "order differs\n";
    }
    return {};
}

std::string findingJson(const VerifyFinding& f)
{
    std::string out = std::string("{\"finding\": \"") + kindKey(f.kind) + "\"";
    if (f.kind != Kind::OrderDiffers && f.kind != Kind::PackStops && !(f.kind == Kind::Damaged && f.name.empty()))
        out += ", " + jsonMember("name", f.name);
    if (f.kind == Kind::WrittenTwice || f.kind == Kind::NeedsFolder)
        out += ", \"earlierOffset\": " + std::to_string(f.earlierOffset);
    if (f.hasOffset) out += ", \"offset\": " + std::to_string(f.offset);
    if (!f.message.empty()) out += ", " + jsonMember("message", f.message);
    if (f.kind == Kind::RefusedName) {
        out += std::string(", \"reason\": \"") + reasonKey(f.refusal) + "\"";
        out += std::string(", \"windowsOnly\": ") + (f.windowsOnly ? "true" : "false");
    }
    return out + "}";
}

Text summaryText(const VerifySummary& s, std::uint64_t findings, const std::string& folder)
{
    std::string out = count(s.members, "member", "members") + ", " + byteCount(s.bytes);
    if (findings != 0) out += "; " + count(findings, "finding", "findings");
    if (folder.empty()) return out + (s.wouldUnpack ? ": would unpack\n" : ": would not unpack\n");
    const Text shown = Text::name(escapeControls(displayPath(folder)));
    return out + ": a pack of " + shown + (s.sameAsPack ? " would write the same bytes\n" : " would write other bytes\n");
}

std::string summaryJson(const VerifySummary& s, std::uint64_t findings, bool againstFolder)
{
    std::string out = "{\"members\": " + std::to_string(s.members) + ", \"bytes\": " + std::to_string(s.bytes) +
                      ", \"findings\": " + std::to_string(findings) +
                      ", \"wouldUnpack\": " + (s.wouldUnpack ? "true" : "false");
    if (againstFolder) out += std::string(", \"sameAsPack\": ") + (s.sameAsPack ? "true" : "false");
    return out + "}";
}

} // namespace dromlet::cli
