# shellcheck shell=bash
# Debian roots made with debootstrap, to build and test on another release or
# for another architecture without changing this machine's own system.
# Sourced by scripts/test-debian and scripts/test-arch; needs root.
#
# Every mount a root needs (/proc, /sys, /dev) lives in a mount namespace of
# its own that ends with the command run in it, so nothing stays mounted when
# a run is stopped; clickpass_remove_root checks for strays all the same
# before it deletes anything.

# The Debian mirror that apt uses on this machine.
clickpass_debian_mirror() {
    local uri
    uri="$({
        grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{ for (i = 2; i <= NF; i++) print $i }'
        grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
            sed 's/\[[^]]*\]//' | awk '{ print $2 }'
    } | grep -E '/debian/?$' | head -n 1)"
    echo "${uri:-http://deb.debian.org/debian}"
}

clickpass_need_host_tools() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "making a Debian root needs root (debootstrap, chroot, mounts)" >&2
        return 1
    fi
    if ! command -v debootstrap >/dev/null; then
        echo "Installing: debootstrap"
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap
    fi
}

# Makes a minimal root of Debian SUITE (bookworm, trixie, ...) in DIR.
clickpass_make_root() {
    local suite="$1" dir="$2"
    mkdir -p "$dir"
    unshare --mount --propagation private -- \
        debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$dir" \
        "$(clickpass_debian_mirror)"
}

# Runs COMMAND... as root inside the root DIR, with a clean environment.
clickpass_in_root() {
    local dir="$1"
    shift
    # shellcheck disable=SC2016 # the script in quotes expands them itself
    unshare --mount --propagation private -- bash -c '
        root="$1"
        shift
        mount -t proc proc "$root/proc" &&
            mount -t sysfs sysfs "$root/sys" &&
            mount --rbind /dev "$root/dev" || exit 1
        exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    ' clickpass-root "$dir" "$@"
}

# Puts a clean clone of this checkout's HEAD into DEST (a path on this machine).
clickpass_clone_head() {
    local dest="$1"
    rm -rf "$dest"
    git init -q "$dest"
    git -C "$dest" fetch -q "$PWD" HEAD
    git -C "$dest" checkout -q --detach FETCH_HEAD
}

# Prints the mount points at DIR or below it, each ended by a NUL, the
# deepest first. /proc/self/mountinfo writes a space, tab, newline or
# backslash in a mount point as a backslash and three octal digits.
clickpass_mounts_at_or_below() {
    local dir="$1" line target
    local -a fields
    while IFS= read -r line; do
        read -r -a fields <<<"$line"
        printf -v target '%b' "${fields[4]//\\/\\0}"
        if [ "$target" = "$dir" ] || [[ "$target" == "$dir"/* ]]; then
            printf '%s\0' "$target"
        fi
    done </proc/self/mountinfo | sort -rz
}

# Deletes DIR after unmounting whatever is still mounted at or below it.
clickpass_remove_root() {
    local dir="$1" mount_point
    local -a mounted
    [ -d "$dir" ] || return 0
    dir="$(realpath "$dir")"
    if [ "$dir" = / ]; then
        echo "not a root of ours to remove: /" >&2
        return 1
    fi
    mapfile -d '' -t mounted < <(clickpass_mounts_at_or_below "$dir")
    if [ ${#mounted[@]} -gt 0 ]; then
        echo "unmounting what was left below $dir"
        for mount_point in "${mounted[@]}"; do
            umount -l -- "$mount_point"
        done
    fi
    rm -rf --one-file-system "$dir"
}

# Runs COMMAND... inside the root DIR as root of a user namespace of its own.
# A non-empty ENTRY is registered, from inside the root, with a binfmt_misc
# of that namespace (Linux 6.7 or later): it serves this run alone, none of
# the machine's.
clickpass_in_root_namespace() {
    local dir="$1" entry="$2"
    shift 2
    # shellcheck disable=SC2016 # the script in quotes expands them itself
    unshare --user --map-root-user --mount --pid --fork --propagation private -- bash -c '
        root="$1"
        shift
        mount -t proc proc "$root/proc" &&
            mount --rbind /sys "$root/sys" &&
            mount --rbind /dev "$root/dev" || exit 1
        if [ -n "$1" ]; then
            mkdir -p "$root/run/binfmt"
            if ! mount -t binfmt_misc binfmt_misc "$root/run/binfmt"; then
                echo "no binfmt_misc of a user namespace here (it needs Linux 6.7 or later)" >&2
                exit 1
            fi
        fi
        exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            bash -c "[ -z \"\$1\" ] || printf %s \"\$1\" >/run/binfmt/register || exit 1; shift; exec \"\$@\"" \
            register "$@"
    ' clickpass-root "$dir" "$entry" "$@"
}
