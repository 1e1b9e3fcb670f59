#!/usr/bin/env bash
# fir's bash completion, sourced into bash with bash-completion's helpers:
# it offers the commands, the options the command on the line takes (an
# option's value: the language codes there are), and folders or files where
# the command takes them.
#
#   completion_test.sh COMPLETION BASH_COMPLETION
set -euo pipefail
completion=$1
bash_completion=$2
[ -f "$completion" ] || { echo "no completion script at $completion (built with fir)" >&2; exit 1; }
[ -f "$bash_completion" ] || { echo "no $bash_completion (package bash-completion)" >&2; exit 1; }
completion=$(realpath "$completion")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
: >"$work/file.fir"

# The candidates for the words "$@" after "fir", the last one being typed,
# sorted on one line. _fir is called directly, not by bash's completion, so
# compopt has nothing to set.
complete_fir() {
    (
        cd "$work" &&
            bash -c 'source "$1"; source "$2"; shift 2
                     compopt() { :; }  # works only inside completion itself
                     COMP_WORDS=(fir "$@"); COMP_CWORD=$#; COMP_LINE="fir $*"; COMP_POINT=${#COMP_LINE}
                     _fir; printf "%s\n" "${COMPREPLY[@]}"' \
                bash "$bash_completion" "$completion" "$@" | sed '/^$/d' | LC_ALL=C sort | paste -sd' '
    )
}

failed=0
# The words typed, "|", the candidates offered.
while IFS='|' read -r words expected; do
    read -r -a typed <<<"$words"
    # What is being typed: the last word, or a new one after a blank.
    if [[ $words == *" " || -z $words ]]; then typed+=(""); fi
    got=$(complete_fir "${typed[@]}")
    if [ "$got" != "$expected" ]; then
        echo "fir ${words}<Tab> offers [$got], not [$expected]" >&2
        failed=1
    fi
done <<'CASES'
|list pack unpack verify
l|list
pack |folder
pack folder |file.fir folder
pack folder file.fir |
unpack |file.fir folder
unpack file.fir |folder
unpack file.fir folder |
list |file.fir folder
list file.fir |
verify |file.fir folder
verify file.fir |folder
-v unpack |file.fir folder
-|--code-page= --dry-run --help --json --keep-newer-files --keep-old-files --language= --no-sync --skip-old-files --verbose --version -h -k -v
pack -|--code-page= --dry-run --help --language= --no-sync --verbose --version -h -v
unpack file.fir --v|--verbose --version
unpack --k|--keep-newer-files --keep-old-files
unpack file.fir out -|--code-page= --help --keep-newer-files --keep-old-files --language= --no-sync --skip-old-files --verbose --version -h -k -v
list -|--code-page= --help --json --language= --version -h
verify --j|--json
list -- -|
-- |list pack unpack verify
--l|--language=
--language=|en ru
--language=e|en
list --language=r|ru
--code-page=|
--language=en |list pack unpack verify
--language=en pack |folder
--language |en ru
--language e|en
list --language |en ru
--language en |list pack unpack verify
--language en pack |folder
list --code-page |
list --code-page 1251 |file.fir folder
list -- --language |
CASES
exit "$failed"
