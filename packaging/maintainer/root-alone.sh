# True when PATH is owned by root and nobody else can write it, or it is a
# sticky folder such as /tmp, where nobody else can take away or rename what
# root owns. A symbolic link never counts: its target may be anyone's.
owned_by_root_alone() {
    local owner_mode mode
    [ ! -L "$1" ] && [ -e "$1" ] || return 1
    owner_mode="$(stat -c '%u %a' -- "$1")" || return 1
    mode=$((0${owner_mode#* }))
    [ "${owner_mode% *}" = 0 ] || return 1
    [ $((mode & 022)) -eq 0 ] || { [ -d "$1" ] && [ $((mode & 01000)) -ne 0 ]; }
}

# True when nobody but root can change what the absolute PATH names: it and
# every folder on the way to it are owned by root alone. Then nothing can be
# swapped in between a check here and what root does there.
only_root_can_change() {
    local folder=/ rest="${1#/}"
    case "$1" in /*) ;; *) return 1 ;; esac
    while [ -n "$rest" ]; do
        [ -d "$folder" ] && owned_by_root_alone "$folder" || return 1
        folder="${folder%/}/${rest%%/*}"
        case "$rest" in
        */*) rest="${rest#*/}" ;;
        *) rest="" ;;
        esac
    done
    owned_by_root_alone "$folder"
}

# Why root must not install into the absolute FOLDER, where it exists: it,
# or a folder on the way to it, is a link, no folder, or owned or writable
# by others than root. Prints the reason and the command that puts it
# right, and returns 1; prints nothing for a folder that is missing (dpkg
# makes it root's) or root's alone. The folders above the root of DPKG_ROOT
# are not the package's to judge.
folder_refused() {
    local path="${DPKG_ROOT:-}" rest="${1#/}" part owner mode
    while [ -n "$rest" ]; do
        part="${rest%%/*}"
        path="$path/$part"
        case "$rest" in
        */*) rest="${rest#*/}" ;;
        *) rest="" ;;
        esac
        [ -e "$path" ] || [ -L "$path" ] || return 0
        if [ -L "$path" ]; then
            echo "${path#"${DPKG_ROOT:-}"} is a symbolic link; put a folder of root's in its place"
            return 1
        fi
        if [ ! -d "$path" ]; then
            echo "${path#"${DPKG_ROOT:-}"} is not a folder"
            return 1
        fi
        owner="$(stat -c %u -- "$path")"
        mode="$(stat -c %a -- "$path")"
        if [ "$owner" != 0 ]; then
            echo "${path#"${DPKG_ROOT:-}"} belongs to user $owner, not to root; check what it holds, then: chown root:root ${path#"${DPKG_ROOT:-}"}"
            return 1
        fi
        if [ $((0$mode & 022)) -ne 0 ]; then
            echo "others than root can write ${path#"${DPKG_ROOT:-}"} (mode $mode); check what it holds, then: chmod go-w ${path#"${DPKG_ROOT:-}"}"
            return 1
        fi
    done
    return 0
}
