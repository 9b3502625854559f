# The plugin's payment journal, as the maintainer scripts see it. Its folder
# belongs to the host's user, who can change what is in it: a link or a pipe
# there is never followed, and nothing there is removed but the journal's
# own files.
journal_folder="@journal_folder@"
journal_path="${DPKG_ROOT:-}$journal_folder"
settings_path="${DPKG_ROOT:-}@settings_file@"

# The records left, "ID (SUM)" joined by ", ", in journal_list, and their
# number in journal_count.
read_journal() {
    local records
    journal_count=0
    journal_list=""
    [ -d "$journal_path" ] && [ ! -L "$journal_path" ] || return 0
    [ -f "$journal_path/journal" ] && [ ! -L "$journal_path/journal" ] || return 0
    records="$(journal_records "$journal_path/journal")"
    [ -n "$records" ] || return 0
    journal_count="$(printf '%s\n' "$records" | wc -l)"
    journal_list="$(printf '%s\n' "$records" | awk '
        {
            sum = ($2 < 0) ? -$2 : $2
            sign = ($2 < 0) ? "-" : ""
            name = ($1 == "-") ? "one not yet given an id" : $1
            printf "%s%s (%s%d.%02d)", (NR > 1) ? ", " : "", name, sign, int(sum / 100), sum % 100
        }')"
}

# Says which payments are left, when some are, and what becomes of them.
tell_journal() {
    local kept="$1"
    read_journal
    [ "$journal_count" -gt 0 ] || return 0
    echo "@package@: the payment journal $journal_folder holds $journal_count payment(s) whose end the host was not told: $journal_list" >&2
    echo "@package@: $kept" >&2
}

# On install and upgrade: the journal's folder for the host's user, who is
# the owner of clickpass.conf when that is a regular file; its folder is
# root's alone, so neither can be swapped while this runs.
make_journal_folder() {
    local owner
    local todo="as root: mkdir -m 700 $journal_folder && chown HOSTUSER: $journal_folder (HOSTUSER: the user the host runs as)"
    if [ -d "$journal_path" ] && [ ! -L "$journal_path" ]; then
        return 0
    fi
    if [ -e "$journal_path" ] || [ -L "$journal_path" ]; then
        echo "@package@: no payment journal: $journal_folder is not a folder; take it away, then $todo" >&2
        return 0
    fi
    if ! only_root_can_change "${journal_path%/*}"; then
        echo "@package@: no payment journal folder made: others than root can change ${journal_folder%/*}; $todo" >&2
        return 0
    fi
    if [ ! -f "$settings_path" ] || [ -L "$settings_path" ]; then
        echo "@package@: no payment journal folder made: the host's user is told by the owner of @settings_file@, which is not written yet; write it, then $todo" >&2
        return 0
    fi
    owner="$(stat -c '%u:%g' -- "$settings_path")"
    if mkdir -m 0700 "$journal_path" && chown -h "$owner" "$journal_path"; then
        echo "@package@: payment journal folder $journal_folder made for user $(stat -c %U -- "$journal_path"), the owner of clickpass.conf"
    else
        rmdir "$journal_path" 2>/dev/null || true
        echo "@package@: the payment journal folder could not be made; $todo" >&2
    fi
}

# On purge: an empty journal goes with its folder; one that holds records
# stays, and so does whatever is not the journal's.
purge_journal() {
    read_journal
    if [ "$journal_count" -gt 0 ]; then
        tell_journal "purged, but the journal is kept: install a version that reads it to have them settled, or settle them with the Click Pass service before deleting $journal_folder"
        return 0
    fi
    [ -d "$journal_path" ] && [ ! -L "$journal_path" ] || return 0
    rm -f -- "$journal_path/journal" "$journal_path/journal.lock" "$journal_path/journal.tmp"
    rmdir -- "$journal_path" 2>/dev/null ||
        echo "@package@: $journal_folder is kept: it holds files that are not the journal's (journal.bad.1 to journal.bad.4 are files the plugin set aside)" >&2
}
