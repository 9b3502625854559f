#!/usr/bin/env bash
# The scripts that run as root touch only roots of their own: a release or an
# architecture that is not one of theirs is refused before anything is made
# or deleted, and removing a root unmounts only what is mounted at that root
# or below it, whatever its name holds. Usage: check_root_scripts.sh
# SOURCE_DIR WORK_DIR. The unmounting needs root.
set -euo pipefail
source_dir="$1"
work="$2"
failures=0
rm -rf "$work"

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# Should a script go on all the same, it finds no debootstrap or apt-get to
# make a root with.
mkdir -p "$work/no-tools"
trap 'rm -rf "$work"' EXIT
for tool in debootstrap apt-get; do
    printf '#!/bin/sh\nexit 1\n' >"$work/no-tools/$tool"
    chmod +x "$work/no-tools/$tool"
done

refused() {
    local before after status=0
    before="$(ls -a "$source_dir")"
    PATH="$work/no-tools:$PATH" "$source_dir/scripts/$1" "$2" >/dev/null 2>&1 </dev/null || status=$?
    after="$(ls -a "$source_dir")"
    [ "$status" -eq 2 ] || fail "scripts/$1 '$2' ended with $status, not 2 (usage)"
    [ "$before" = "$after" ] || fail "scripts/$1 '$2' made something in the tree"
}
for suite in x/../../clickpass-no-such-folder ../clickpass-no-such-folder trixie/../x sid -rf; do
    refused test-debian "$suite"
done
for arch in amd64 i386/../x ../arm64 ''; do
    refused test-arch "$arch"
done

if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
    echo "unmounting not checked: it needs root and a mount namespace of its own"
else
    # In a mount namespace of the check's own: the root itself, a mount in
    # it, and two that only look alike: a sibling whose name begins with the
    # root's, and one whose path holds the root's path further on.
    # shellcheck disable=SC2016 # the script in quotes expands them itself
    unshare --mount --propagation private -- bash -c '
        set -euo pipefail
        . "$1/scripts/debian-root.sh"
        work="$2"
        root="$work/a root"
        sibling="$work/a root-sibling"
        lookalike="$work/copy$root/proc"
        mkdir -p "$root" "$sibling" "$lookalike"
        mount -t tmpfs check-root "$root"
        mkdir "$root/proc"
        mount -t tmpfs check-proc "$root/proc"
        mount -t tmpfs check-sibling "$sibling"
        mount -t tmpfs check-lookalike "$lookalike"
        clickpass_remove_root "$root" >/dev/null
        mounted="$(findmnt -rn -o SOURCE,TARGET)"
        status=0
        for kept in sibling lookalike; do
            grep -q "^check-$kept " <<<"$mounted" || { echo "FAIL the $kept mount was unmounted"; status=1; }
        done
        for gone in root proc; do
            ! grep -q "^check-$gone " <<<"$mounted" || { echo "FAIL the $gone mount is still there"; status=1; }
        done
        [ ! -e "$root" ] || { echo "FAIL the root is still there"; status=1; }
        umount "$sibling" "$lookalike"
        exit "$status"
    ' check "$source_dir" "$work" || failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
