// Lists arbitrary bytes as a container, as `fir list` does, and checks every
// record it reports against the bytes, and that the texts it prints stay
// safe for a terminal and valid as JSON.

#include "cli/text_format.h"
#include "container/listing.h"
#include "container/messages.h"
#include "fuzz/container_model.h"
#include "fuzz/sandbox.h"
#include "host/name_display.h"
#include "host/utf8.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace dromlet;

namespace {

// Whether `text` holds, as UTF-8, a C1 control, a direction control (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) or a line or paragraph
// separator (U+2028, U+2029). Those lead bytes never continue a sequence,
// so each pattern found is that character.
bool holdsHiddenCharacter(const std::string& text)
{
    // Past the end this gives 0, which matches no pattern below, so a sequence cut off by the end
    // of the text needs no bounds check of its own.
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned second = at(i + 1);
        const unsigned third = at(i + 2);
        switch (at(i)) {
        case 0xC2:
            if (second >= 0x80 && second <= 0x9F) return true;
            break;
        case 0xD8:
            if (second == 0x9C) return true;
            break;
        case 0xE2:
            // The last byte carries the low six bits of the code point: E2 80 8E is U+200E, and E2
            // 80 A8 to E2 80 AE run from U+2028 to U+202E, so the separators and the direction
            // controls share one range.
            if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xA8 && third <= 0xAE))) return true;
            if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return true;
            break;
        default: break;
        }
    }
    return false;
}

// Whether `text` holds, as UTF-8, a character that shows nothing.
bool holdsInvisibleCharacter(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto character = host::decodeUtf8(text, i);
        if (character && host::isInvisibleCharacter(character->code)) return true;
        // Bytes that do not decode are stepped over one at a time, so a character behind a broken
        // sequence is still found.
        i += character ? character->length : 1;
    }
    return false;
}

// Holds the output of cli::escapeControls to three rules: no byte below 0x20 and no 0x7F, so a raw
// tab or line break counts too, and none of the characters the two helpers above look for.
void checkTerminalText(const std::string& text)
{
    const std::string shown = cli::escapeControls(text);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) fuzz::finding("a control byte reaches the terminal");
    }
    if (holdsHiddenCharacter(shown)) fuzz::finding("a C1 or direction control reaches the terminal");
    if (holdsInvisibleCharacter(shown)) fuzz::finding("a character that shows nothing reaches the terminal");
}

// A JSON string literal: quoted, no raw control bytes, escapes that JSON
// knows, and valid UTF-8 throughout.
void checkJsonString(const std::string& text)
{
    const std::string json = cli::jsonString(text);
    if (holdsHiddenCharacter(json)) fuzz::finding("a C1 or direction control unescaped in a JSON string");
    // The size is tested first because a lone quote would pass as both the opening and the closing
    // one.
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') fuzz::finding("JSON string not quoted");
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        const auto byte = static_cast<unsigned char>(json[i]);
        if (byte < 0x20) fuzz::finding("raw control byte in a JSON string");
        if (byte == '"') fuzz::finding("unescaped quote in a JSON string");
        if (byte == '\\') {
            ++i;
            // An escape has to end before the closing quote: in the three bytes "\" the backslash
            // takes that quote as its own, i + 1 reaches 3 and the literal is never closed.
            if (i + 1 >= json.size()) fuzz::finding("escape at the end of a JSON string");
            const char e = json[i];
            if (e == 'u') {
                for (int k = 0; k < 4; ++k)
                    if (++i + 1 >= json.size() || !std::isxdigit(static_cast<unsigned char>(json[i])))
                        fuzz::finding("bad \\u escape in a JSON string");
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                fuzz::finding("unknown escape in a JSON string");
            }
            continue;
        }
        if (byte < 0x80) continue;
        int follow = 0;
        std::uint32_t point = 0;
        // C0 and C1 could start only overlong forms, and F5 upward only points above U+10FFFF, so
        // they end in the finding. The mask keeps the payload of the lead byte: C3 A9 gives 3,
        // then (3 << 6) | 0x29, which is U+00E9.
        if (byte >= 0xC2 && byte <= 0xDF) follow = 1, point = byte & 0x1F;
        else if (byte >= 0xE0 && byte <= 0xEF) follow = 2, point = byte & 0x0F;
        else if (byte >= 0xF0 && byte <= 0xF4) follow = 3, point = byte & 0x07;
        else fuzz::finding("invalid UTF-8 lead byte in a JSON string");
        for (int k = 0; k < follow; ++k) {
            if (++i + 1 >= json.size()) fuzz::finding("cut UTF-8 sequence in a JSON string");
            const auto next = static_cast<unsigned char>(json[i]);
            if ((next & 0xC0) != 0x80) fuzz::finding("invalid UTF-8 continuation in a JSON string");
            point = (point << 6) | (next & 0x3F);
        }
        // Two-byte forms need no test, since a lead of C2 or more gives at least 0x80. Of the
        // longer ones, E0 80 80 comes to 0 and is overlong, and ED A0 80 comes to 0xD800, a
        // surrogate.
        if ((follow == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
            (follow == 3 && (point < 0x10000 || point > 0x10FFFF)))
            fuzz::finding("overlong, surrogate or out-of-range UTF-8 in a JSON string");
    }
}

} // namespace

// The input itself becomes the container file. The listing reads it from disk while the model
// walks the same bytes in memory, and both must agree on the records, the outcome and the message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::Sandbox sandbox;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    sandbox.reset(bytes);

    std::vector<RecordInfo> listed;
    const Result result =
        listRecords(sandbox.container(), [&](const RecordInfo& record) { listed.push_back(record); });

    const fuzz::ModelWalk walk = fuzz::walkRecords(bytes);
    // Records ahead of a damaged place count too, so the listing must report them before it fails.
    // finding() does not return, which keeps walk.records[i] below in range.
    if (listed.size() != walk.records.size()) fuzz::finding("wrong number of records listed");
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const RecordInfo& got = listed[i];
        const fuzz::ModelRecord& want = walk.records[i];
        if (got.offset != want.offset || got.size != want.size || got.kind != want.kind || got.ident != want.ident ||
            got.fileName != want.fileName)
            fuzz::finding("record " + std::to_string(i) + " listed wrongly");
        for (const std::string* text : {&got.kind, &got.ident, &got.fileName}) {
            checkTerminalText(*text);
            checkJsonString(*text);
        }
    }
    // An empty input is Whole and must end as done with no records; one of 10 bytes is too short
    // for a record and must end with the damage message.
    Result ending = Result::done();
    if (walk.end == fuzz::ModelEnd::Damaged) ending = Result::failed(messages::kDamaged);
    if (walk.end == fuzz::ModelEnd::DataShort) ending = Result::failed(messages::kReadError);
    if (result.outcome != ending.outcome || result.message != ending.message)
        fuzz::finding("wrong ending of the listing");
    if (fuzz::readWhole(sandbox.container()) != bytes) fuzz::finding("listing changed the container");
    return 0;
}
