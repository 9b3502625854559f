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
