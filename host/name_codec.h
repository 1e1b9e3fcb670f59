#pragma once

// The bytes a container stores for a name, and the name they stand for.
//
// Inside the programs every name is UTF-8, on every host. A stored name is
// read as it was written: plain ASCII as it is; valid UTF-8 that is not
// plain ASCII as UTF-8 (as fir on Linux writes names, and as text of an
// 8-bit code page practically never is); any other as text of the code page
// for stored names. A pack writes names in that code page on Windows (as
// the firmware tool reads them) and, elsewhere, only when one was chosen;
// otherwise it writes the name's own UTF-8 bytes. ASCII names are the same
// bytes either way.
//
// The code page for stored names is chosen once, at the start of a program
// before any other thread runs: the one the user gave, or the host's
// default (Windows: the system's ANSI code page; elsewhere the Windows ANSI
// code page of the language of the locale's character type, 1251 where the
// locale names no language).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dromlet::host {

// Chooses the code page for stored names for the rest of the run: a
// Windows code page number (1251, 1252, 65001 for UTF-8, ...), or 0 for the
// host's default. False, choosing nothing, for a code page this host cannot
// convert.
bool chooseNameCodePage(int codePage);

// The code page a command line's value names: a number from 1 to 65535 in
// decimal digits only; nothing for anything else.
std::optional<int> codePageNumber(std::string_view value);

// The code page stored names are read in (and on Windows, or when one was
// chosen, written in).
int nameCodePage();

// The Windows ANSI code page of a language ("ru", "de", ...; lower case):
// 1251 for the Cyrillic languages, 1250 Central European, 1253 Greek, 1254
// Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 1252 for
// every other.
int ansiCodePageOf(std::string_view language);

// The default code page for stored names where the host has none of its
// own: ansiCodePageOf the language of the locale's character type (the
// first set of LC_ALL, LC_CTYPE, LANG, as `variable` gives them; LANGUAGE,
// which picks the messages' language only, never counts), 1251 where that
// is C, POSIX, C.* or nothing.
int codePageOfLocale(const std::function<const char*(const char*)>& variable);

// `bytes`, text of the code page `codePage`, as UTF-8; nothing when a byte
// is not a character there (or stands for a C1 control, which no ANSI code
// page holds as a character), or the UTF-8 does not convert back to exactly
// `bytes`.
std::optional<std::string> fromCodePage(std::string_view bytes, int codePage);

// `name`, UTF-8, as text of the code page `codePage`; nothing when the code
// page cannot hold a character of it exactly (never a look-alike: "é" is
// never taken for "e") or `name` is not valid UTF-8.
std::optional<std::string> toCodePage(std::string_view name, int codePage);

// The name a stored name stands for, as described above; nothing when it
// is text of the code page for stored names that holds a byte the code page
// does not define as a character.
std::optional<std::string> readStoredName(std::string_view stored);

// The stored name as it is shown: the name readStoredName gives, or, where
// it gives none, the bytes with each one that is not ASCII as "\xHH".
std::string shownStoredName(std::string_view stored);

// A record's text field (`Kind`, `Ident`) as it is read: one that fills its
// `width` bytes and is valid UTF-8 but for a last character the field's end
// cut off (a long UTF-8 name), without that cut character; any other as it
// is. Only what is shown; the stored bytes stay.
std::string_view withoutCutCharacter(std::string_view field, std::size_t width);

// The bytes a pack stores for `name`; nothing when the code page names are
// written in cannot hold it exactly, or the bytes would not read back
// (readStoredName) as this very name: on a host whose names are bytes, a
// name that is not UTF-8.
std::optional<std::string> storedNameBytes(std::string_view name);

// The code page storedNameBytes writes names that are not ASCII in; 0 where
// it keeps their UTF-8 bytes (a host whose names are bytes, with no code
// page chosen).
int writtenNameCodePage();

// A name (or path) from the file system as it is shown: as it is when it is
// UTF-8, else with each byte that is not ASCII as "\xHH".
std::string shownNameBytes(std::string_view name);

// Text of the system's own 8-bit files (config.txt) as UTF-8, and back: on
// Windows text of the ANSI code page (never the chosen one; a character it
// cannot hold is written as "?", never as a look-alike), elsewhere UTF-8
// kept as it is. Nothing (or, read, no text) when the system cannot
// convert it at all.
std::string fromSystemText(std::string_view bytes);
std::optional<std::string> toSystemText(std::string_view text);

} // namespace dromlet::host
