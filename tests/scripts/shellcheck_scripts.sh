#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck: those of scripts/, .ci/,
# tests/scripts/ and packaging/, told apart by their first line (a #! line
# naming sh or bash, or for a sourced file a "# shellcheck shell=" directive),
# and the maintainer scripts as the packages carry them.
# Usage: shellcheck_scripts.sh SHELLCHECK SOURCE_DIR MAINTAINER_SCRIPTS_DIR
set -euo pipefail
shellcheck="$1"
source_dir="$2"
maintainer_dir="$3"
cd "$source_dir"

status=0
scripts=()
for file in scripts/* .ci/* tests/scripts/* packaging/*.sh; do
    [ -f "$file" ] || continue
    first_line="$(head -n 1 "$file")"
    case "$first_line" in
    '#!'*[/\ ]sh | '#!'*[/\ ]sh\ * | '#!'*[/\ ]bash | '#!'*[/\ ]bash\ * | '# shellcheck shell='*)
        scripts+=("$file")
        ;;
    '#!'*) ;; # another language
    *)
        if [[ "$file" == *.sh ]]; then
            echo "$file: neither a #! line nor a '# shellcheck shell=' directive on its first line"
            status=1
        fi
        ;;
    esac
done
maintainer_scripts=("$maintainer_dir"/*/preinst "$maintainer_dir"/*/postinst "$maintainer_dir"/*/postrm)

# Run from the tree's top, where the scripts' own ". scripts/deps.sh" finds
# what they source.
"$shellcheck" --external-sources "${scripts[@]}" || status=1
# Debian's policy lets a maintainer script use local beside POSIX sh (dash,
# Debian's /bin/sh, has it); the scripts stay as the packages carry them.
"$shellcheck" --exclude=SC3043 "${maintainer_scripts[@]}" || status=1
echo "$("$shellcheck" --version | sed -n 's/^version: /shellcheck /p'):" \
    "${#scripts[@]} scripts and ${#maintainer_scripts[@]} maintainer scripts"
exit "$status"
