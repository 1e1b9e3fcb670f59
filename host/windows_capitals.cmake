# Writes the table of the capitals Windows compares file names by, for every
# character of the Basic Multilingual Plane, from the Unicode character
# database:
#
#   cmake -DUNICODE_DATA=/usr/share/unicode/UnicodeData.txt -DOUTPUT=windows_capitals.inc
#         -P windows_capitals.cmake
#
# Run by CMake itself, so it runs on the build machine for every build, the
# cross builds for Windows too.
#
# Windows compares names one UTF-16 unit at a time, each by its capital in
# the system's upcase table (the table NTFS keeps in $UpCase). That table is
# the simple uppercase mapping of UnicodeData.txt with one rule: a letter
# takes a capital only where that capital's own small letter is the letter
# again. Where the mapping does not go both ways the letter is its own
# capital: the final sigma (Σ's small letter is σ), the dotless i and the
# long s (I and S have i and s), the micro sign, the title-case digraphs
# (ǅ, ǈ, ǋ, ǲ), the Greek symbol forms (ϐ, ϑ, ϕ, ϖ, ϰ, ϱ, ϵ), the iota
# subscript (U+0345, U+1FBE), the long s with dot (U+1E9B) and the Cyrillic
# historic letter forms U+1C80 to U+1C88. Every letter dropped this way is
# listed in the comment the table starts with. A character beyond the BMP is
# two units, neither of them a letter: it is its own capital.
#
# The table: kCapitalBlockOf[c >> 7] picks a block of 128 entries, and
# (c + block[c & 127]) mod 0x10000 is the capital of c. Blocks without a
# letter share block 0, all zeros; equal blocks are kept once.

if (NOT UNICODE_DATA OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DUNICODE_DATA=UnicodeData.txt -DOUTPUT=FILE -P windows_capitals.cmake")
endif()

set(shift 7)
math(EXPR block_size "1 << ${shift}")
math(EXPR last_in_block "${block_size} - 1")
math(EXPR blocks "0x10000 >> ${shift}")

# UnicodeData.txt: code;name;10 fields;uppercase;lowercase;titlecase. The
# characters of the BMP with a simple uppercase mapping, then those with a
# simple lowercase one.
set(hex "[0-9A-F]")
string(REPEAT "[^;]*;" 10 middle)
set(upper_rule "^(${hex}${hex}${hex}${hex});([^;]*);${middle}(${hex}+);")
set(lower_rule "^(${hex}${hex}${hex}${hex});[^;]*;${middle}${hex}*;(${hex}+);")
file(STRINGS "${UNICODE_DATA}" upper_lines REGEX "${upper_rule}")
file(STRINGS "${UNICODE_DATA}" lower_lines REGEX "${lower_rule}")
if (NOT upper_lines OR NOT lower_lines)
    message(FATAL_ERROR "windows_capitals: no case mappings read from ${UNICODE_DATA}")
endif()

set(codes)
foreach (line IN LISTS upper_lines)
    string(REGEX MATCH "${upper_rule}" line "${line}")
    set(code ${CMAKE_MATCH_1})
    set(name_${code} "${CMAKE_MATCH_2}")
    set(upper_${code} ${CMAKE_MATCH_3})
    list(APPEND codes ${code})
endforeach()
foreach (line IN LISTS lower_lines)
    string(REGEX MATCH "${lower_rule}" line "${line}")
    set(lower_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()

set(used_blocks)
set(dropped)
set(kept 0)
foreach (code IN LISTS codes)
    set(upper ${upper_${code}})
    if (NOT DEFINED lower_${upper} OR NOT lower_${upper} STREQUAL code)
        string(APPEND dropped "//   U+${code} ${name_${code}} (not U+${upper})\n")
        continue()
    endif()
    math(EXPR value "0x${code}")
    math(EXPR delta "(0x${upper} - ${value} + 0x10000) % 0x10000")
    set(delta_${value} ${delta})
    math(EXPR block "${value} >> ${shift}")
    list(APPEND used_blocks ${block})
    math(EXPR kept "${kept} + 1")
endforeach()
list(REMOVE_DUPLICATES used_blocks)
list(SORT used_blocks COMPARE NATURAL)

# Block 0 is all zeros; each other block is written once, whichever parts of
# the plane share it.
string(REPEAT "0, " ${block_size} zeros)
set(block_texts "${zeros}")
set(block_count 1)
foreach (block IN LISTS used_blocks)
    set(text "")
    math(EXPR first "${block} << ${shift}")
    foreach (offset RANGE ${last_in_block})
        math(EXPR value "${first} + ${offset}")
        if (DEFINED delta_${value})
            string(APPEND text "${delta_${value}}, ")
        else()
            string(APPEND text "0, ")
        endif()
    endforeach()
    list(FIND block_texts "${text}" index)
    if (index EQUAL -1)
        list(APPEND block_texts "${text}")
        set(index ${block_count})
        math(EXPR block_count "${block_count} + 1")
    endif()
    set(block_index_${block} ${index})
endforeach()

set(index_text "")
math(EXPR last_block "${blocks} - 1")
foreach (block RANGE ${last_block})
    if (DEFINED block_index_${block})
        string(APPEND index_text "${block_index_${block}},")
    else()
        string(APPEND index_text "0,")
    endif()
    math(EXPR column "(${block} + 1) % 32")
    if (column EQUAL 0)
        string(APPEND index_text "\n    ")
    else()
        string(APPEND index_text " ")
    endif()
endforeach()
string(STRIP "${index_text}" index_text)

set(blocks_text "")
foreach (text IN LISTS block_texts)
    string(STRIP "${text}" text)
    string(APPEND blocks_text "    {${text}},\n")
endforeach()

set(content "// Written by host/windows_capitals.cmake from ${UNICODE_DATA}: do not edit.
// ${kept} small letters of the BMP take a capital. Mapped to themselves, as
// their mapping does not go both ways:
${dropped}
constexpr int kCapitalShift = ${shift};

constexpr std::uint8_t kCapitalBlockOf[${blocks}] = {
    ${index_text}
};

constexpr std::uint16_t kCapitalBlocks[${block_count}][${block_size}] = {
${blocks_text}};
")

# Rewritten only when it changed, so that a new run rebuilds nothing else.
file(WRITE "${OUTPUT}.new" "${content}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
