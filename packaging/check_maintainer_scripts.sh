#!/usr/bin/env bash
# Runs both packages' preinst and postrm, as dpkg does, on roots of their own
# (DPKG_ROOT) into which what a user of the till could plant has been put: a
# link swapped in for a folder that postrm makes (as a race would, but every
# time), a link put in place of a folder beforehand, a dangling link, lines
# added to the note, a state folder that others can write, a folder that was
# a link at install. Around every script it compares owner, mode, size and
# link target of everything outside the package's own paths: nothing may
# change there, and install, remove and purge must all succeed. Then the
# plugin's preinst on trees that it must refuse, and on two it must take;
# its postinst making the journal's folder; its postrm telling, on
# downgrade, remove and purge, what the journal still holds.
# Usage: check_maintainer_scripts.sh SCRIPTS_DIR WORK_DIR, where SCRIPTS_DIR
# holds plugin/ and devkit/ with the configured scripts. Needs root.
set -euo pipefail
scripts="$1"
work="$2"

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
touch "$work/probe"
if [ "$(id -u)" -ne 0 ] || ! chown 65534:65534 "$work/probe" 2>/dev/null; then
    echo "skipped: the maintainer scripts run as root, and handing a folder to another user needs root"
    exit 77
fi

host_user=65534:65534
declare -A own_folders=(
    [plugin]="/tillstore /tillstore/cash /tillstore/cash/paysystems /tillstore/cash/paysystems/clickpass
              /usr/share/lintian /usr/share/lintian/overrides /usr/share/doc/clickpass-plugin"
    [devkit]="/opt /opt/clickpass-devkit /opt/clickpass-devkit/bin /opt/clickpass-devkit/lib
              /usr/share/lintian /usr/share/lintian/overrides /usr/share/doc/clickpass-devkit"
)
failures=0

fail() {
    echo "FAIL $case_name: $*"
    failures=$((failures + 1))
}

# Owner, mode, size and link target of everything in the case's folder but
# the package's own folders and its state.
outside_the_package() {
    local entry path own
    (cd "$case_dir" && find . -type d -printf '%p %U:%G %m d\n' -o -printf '%p %U:%G %m %y %s %l\n') |
        while read -r path entry; do
            path="${path#./root}"
            own=0
            for folder in ${own_folders[$package]} "/var/lib/clickpass-$package"; do
                [ "$path" = "$folder" ] && own=1
            done
            case "$path" in "/var/lib/clickpass-$package/"*) own=1 ;; esac
            [ "$own" = 1 ] || echo "$path $entry"
        done | sort
}

# Runs one maintainer script on the case's root as dpkg would; PATH_FIRST is
# put ahead of PATH.
run_script() {
    local script="$1" action="$2" before after status=0
    before="$(outside_the_package)"
    PATH="${path_first:+$path_first:}$PATH" DPKG_ROOT="$root" \
        sh "$scripts/$package/$script" "$action" >"$work/output" 2>&1 || status=$?
    after="$(outside_the_package)"
    if [ "$status" -ne 0 ]; then
        fail "$script $action failed ($status): $(cat "$work/output")"
    fi
    if [ "$before" != "$after" ]; then
        fail "$script $action changed what is not the package's:
$(diff <(echo "$before") <(echo "$after") || true)"
    fi
}

# What dpkg does around the scripts: unpacking makes the package's folders
# that are missing; removing takes away those of them that are then empty.
unpack() {
    local folder
    for folder in ${own_folders[$package]}; do
        mkdir -p "$root$folder"
    done
}
remove_empty_folders() {
    local folder
    # shellcheck disable=SC2086 # the list splits into its folders, as in the loops above
    for folder in $(printf '%s\n' ${own_folders[$package]} | sort -r); do
        rmdir "$root$folder" 2>/dev/null || true
    done
}

# A host's tree, root's when the package goes in (or it is refused), whose
# cash folder is handed to the host's user later; and a file of root's
# elsewhere that a link can point to.
host_tree() {
    mkdir -p "$root/tillstore/cash/paysystems"
    touch "$root/tillstore/cash/host.db"
}
hand_host_tree_to_user() {
    chown -R "$host_user" "$root/tillstore/cash"
}
secret_of_root() {
    mkdir -p "$case_dir/elsewhere"
    echo secret >"$case_dir/elsewhere/secret"
    chmod 0600 "$case_dir/elsewhere/secret"
}

# The cases: what is there before the install, what is planted after dpkg
# took the package's files away, and what must hold after postrm remove.
before_install_put_back_only_what_was_there() {
    mkdir -p "$root/tillstore" "$root/opt"
    chmod 0750 "$root/tillstore"
}
expect_put_back_only_what_was_there() {
    [ "$(stat -c '%a %u' "$root/tillstore")" = "750 0" ] || fail "/tillstore is not back as it was"
    [ ! -e "$root/tillstore/cash" ] || fail "postrm made /tillstore/cash, which was not there"
    [ ! -e "$root/usr/share/lintian" ] || fail "postrm made /usr/share/lintian, which was not there"
}

before_install_link_swapped_in_while_put_back() { host_tree && secret_of_root; }
planted_link_swapped_in_while_put_back() {
    # The host's user, as fast as can be: each folder that postrm makes in
    # the host's cash folder is a link to root's file before postrm goes on.
    local shim="$work/shim-$case_name"
    mkdir -p "$shim"
    cat >"$shim/mkdir" <<EOF
#!/bin/sh
/bin/mkdir "\$@" || exit
for made; do :; done
case "\$made" in
"$root/tillstore/cash/"*) rmdir "\$made" && ln -s "$case_dir/elsewhere/secret" "\$made" ;;
esac
EOF
    chmod +x "$shim/mkdir"
    path_first="$shim"
    hand_host_tree_to_user
}

before_install_link_put_in_beforehand() { host_tree && secret_of_root; }
planted_link_put_in_beforehand() {
    hand_host_tree_to_user
    ln -s "$case_dir/elsewhere/secret" "$root/tillstore/cash/paysystems"
}

before_install_dangling_link_in_host_tree() { host_tree; }
planted_dangling_link_in_host_tree() {
    hand_host_tree_to_user
    ln -s "$root/nowhere" "$root/tillstore/cash/paysystems"
}

before_install_dangling_link_in_root_tree() { mkdir -p "$root/opt"; }
planted_dangling_link_in_root_tree() {
    ln -s "$root/nowhere" "$root/opt"
}
expect_dangling_link_in_root_tree() {
    [ -L "$root/opt" ] || fail "the dangling link at /opt is gone"
}

before_install_lines_planted_in_open_state_folder() { mkdir -p "$root/tillstore"; }
planted_lines_planted_in_open_state_folder() {
    chmod 0777 "$root/var/lib/clickpass-$package"
    echo "4777 65534 65534 /../planted" >>"$root/var/lib/clickpass-$package/folders-kept"
    echo "0777 65534 65534 /tillstore" >>"$root/var/lib/clickpass-$package/folders-kept"
}
expect_lines_planted_in_open_state_folder() {
    [ ! -e "$root/tillstore" ] || fail "postrm acted on a note that others can write"
}

before_install_foreign_lines_in_note() { mkdir -p "$root/tillstore"; }
planted_foreign_lines_in_note() {
    printf '%s\n' "4777 65534 65534 /../planted" "0777 0 0 /etc/planted" "0777 x 0 /tillstore/cash" \
        "0777 0 0 /tillstore/cash/paysystems/clickpass/../../planted" \
        >>"$root/var/lib/clickpass-$package/folders-kept"
}
expect_foreign_lines_in_note() {
    [ -d "$root/tillstore" ] || fail "/tillstore, which the note names too, is not back"
    for planted in tillstore/cash etc/planted tillstore/planted; do
        [ ! -e "$root/$planted" ] || fail "postrm made /$planted"
    done
}

before_install_link_at_new_note_in_open_state_folder() {
    secret_of_root
    mkdir -p "$root/var/lib/clickpass-$package"
    chmod 0777 "$root/var/lib/clickpass-$package"
    ln -s "$case_dir/elsewhere/secret" "$root/var/lib/clickpass-$package/folders-kept.new"
}
expect_after_install_link_at_new_note_in_open_state_folder() {
    local state="$root/var/lib/clickpass-$package"
    [ "$(stat -c '%a %u %F' "$state")" = "755 0 directory" ] || fail "the state folder is open to others"
    # shellcheck disable=SC2015 # fails when any of the three is not so
    [ -f "$state/folders-kept" ] && [ ! -L "$state/folders-kept" ] &&
        [ "$(stat -c '%a %u' "$state/folders-kept")" = "644 0" ] ||
        fail "the note is not root's own file"
    [ "$(cat "$case_dir/elsewhere/secret")" = secret ] || fail "root's file elsewhere was written"
}

before_install_folder_that_was_a_link() {
    mkdir -p "$case_dir/elsewhere/opt"
    ln -s "$case_dir/elsewhere/opt" "$root/opt"
}
planted_folder_that_was_a_link() {
    rm "$root/opt"
}
expect_folder_that_was_a_link() {
    [ ! -e "$root/opt" ] || fail "postrm made a folder of /opt, which was a link"
}

# name, package
cases=(
    "put_back_only_what_was_there plugin"
    "put_back_only_what_was_there devkit"
    "link_swapped_in_while_put_back plugin"
    "link_put_in_beforehand plugin"
    "dangling_link_in_host_tree plugin"
    "dangling_link_in_root_tree devkit"
    "lines_planted_in_open_state_folder plugin"
    "foreign_lines_in_note plugin"
    "link_at_new_note_in_open_state_folder devkit"
    "folder_that_was_a_link devkit"
)

call_if_defined() {
    if declare -F "$1" >/dev/null; then "$1"; fi
}

for entry in "${cases[@]}"; do
    read -r case_name package <<<"$entry"
    failures_before=$failures
    case_dir="$work/$case_name-$package"
    root="$case_dir/root"
    path_first=""
    mkdir -p "$root/var/lib" "$root/usr/share"
    chmod 0755 "$case_dir" "$root" "$root/var" "$root/var/lib" "$root/usr" "$root/usr/share"
    call_if_defined "before_install_$case_name"
    run_script preinst install
    call_if_defined "expect_after_install_$case_name"
    unpack
    remove_empty_folders
    call_if_defined "planted_$case_name"
    run_script postrm remove
    path_first=""
    call_if_defined "expect_$case_name"
    run_script postrm purge
    [ ! -e "$root/var/lib/clickpass-$package" ] || fail "purge left /var/lib/clickpass-$package"
    [ "$failures" -ne "$failures_before" ] || echo "ok: $case_name ($package)"
done

# The plugin's preinst before anything is unpacked: a folder of the
# package's in the host's tree that is a link, no folder, or another user's
# to change is refused with a line that names it, and nothing at all
# changes; the till's own files in a sound tree do not stand in the way.
till=tillstore/cash/paysystems/clickpass
made_by_host_user() {
    mkdir -p "$root/$till"
    chown "$host_user" "$root/$till"
}
cash_of_host_user() {
    mkdir -p "$root/tillstore/cash/paysystems"
    chown -R "$host_user" "$root/tillstore/cash"
}
plugin_folder_a_link_to_root_folder() {
    mkdir -p "$root/tillstore/cash/paysystems" "$case_dir/elsewhere"
    chmod 0700 "$case_dir/elsewhere"
    ln -s "$case_dir/elsewhere" "$root/$till"
}
paysystems_a_link() {
    mkdir -p "$root/tillstore/cash" "$case_dir/elsewhere/paysystems"
    ln -s "$case_dir/elsewhere/paysystems" "$root/tillstore/cash/paysystems"
}
cash_group_writable() {
    mkdir -p "$root/tillstore/cash"
    chmod 0775 "$root/tillstore/cash"
}
tillstore_open_and_sticky() {
    mkdir -p "$root/tillstore"
    chmod 1777 "$root/tillstore"
}
plugin_folder_a_file() {
    mkdir -p "$root/tillstore/cash/paysystems"
    touch "$root/$till"
}
sound_tree_with_the_tills_files() {
    mkdir -p "$root/$till/journal"
    touch "$root/$till/clickpass.conf" "$root/$till/journal/journal"
    chown -R "$host_user" "$root/$till/clickpass.conf" "$root/$till/journal"
    chmod 0700 "$root/$till/journal"
}
no_tree_yet() { :; }

whole_case() {
    (cd "$case_dir" && find . -printf '%p %U:%G %m %y %s %l\n' | sort)
}

# name, action, expected status, folder the refusal names (- for none)
refusals=(
    "made_by_host_user install 1 /$till"
    "made_by_host_user upgrade 1 /$till"
    "cash_of_host_user install 1 /tillstore/cash"
    "plugin_folder_a_link_to_root_folder install 1 /$till"
    "paysystems_a_link upgrade 1 /tillstore/cash/paysystems"
    "cash_group_writable install 1 /tillstore/cash"
    "tillstore_open_and_sticky install 1 /tillstore"
    "plugin_folder_a_file install 1 /$till"
    "sound_tree_with_the_tills_files upgrade 0 -"
    "no_tree_yet install 0 -"
)
package=plugin
for entry in "${refusals[@]}"; do
    read -r case_name action expected_status named <<<"$entry"
    failures_before=$failures
    case_dir="$work/refusal-$case_name-$action"
    root="$case_dir/root"
    mkdir -p "$root/var/lib"
    chmod 0755 "$case_dir" "$root" "$root/var" "$root/var/lib"
    "$case_name"
    before="$(whole_case)"
    status=0
    DPKG_ROOT="$root" sh "$scripts/plugin/preinst" "$action" 1.0.0 >"$work/output" 2>&1 || status=$?
    output="$(cat "$work/output")"
    if [ "$status" -ne "$expected_status" ]; then
        fail "preinst $action ended with $status, not $expected_status: $output"
    fi
    if [ "$named" = - ]; then
        [ -z "$output" ] || fail "preinst $action said: $output"
    else
        case "$output" in
        "clickpass-plugin: not installed: $named "* | "clickpass-plugin: not installed: others than root can write $named "*) ;;
        *) fail "preinst $action does not refuse $named in one line of its own: $output" ;;
        esac
        [ "$(echo "$output" | wc -l)" = 1 ] || fail "one fault is told more than once: $output"
        [ "$before" = "$(whole_case)" ] || fail "preinst $action changed something while refusing:
$(diff <(echo "$before") <(whole_case) || true)"
    fi
    [ "$failures" -ne "$failures_before" ] || echo "ok: preinst $action refuses or takes: $case_name"
done

# The plugin's postinst makes the journal's folder for the owner of a
# regular clickpass.conf, and says in one line what to do where it cannot.
settings="$till/clickpass.conf"
settings_of_host_user() {
    mkdir -p "$root/$till"
    touch "$root/$settings"
    chown "$host_user" "$root/$settings"
}
settings_of_root() {
    mkdir -p "$root/$till"
    touch "$root/$settings"
}
no_settings_yet() { mkdir -p "$root/$till"; }
settings_a_link_to_a_file_of_host_user() {
    mkdir -p "$root/$till" "$case_dir/elsewhere"
    touch "$case_dir/elsewhere/conf"
    chown "$host_user" "$case_dir/elsewhere/conf"
    ln -s "$case_dir/elsewhere/conf" "$root/$settings"
}
journal_a_link() {
    settings_of_host_user
    mkdir -p "$case_dir/elsewhere"
    ln -s "$case_dir/elsewhere" "$root/$till/journal"
}
journal_made_before() {
    settings_of_host_user
    mkdir -m 0750 "$root/$till/journal"
}

# name, owner:mode of the journal folder after (- for none), start of what it says
folder_cases=(
    "settings_of_host_user 65534:700 clickpass-plugin: payment journal folder /$till/journal made for user nobody"
    "settings_of_root 0:700 clickpass-plugin: payment journal folder /$till/journal made for user root"
    "no_settings_yet - clickpass-plugin: no payment journal folder made: the host's user is told by the owner of /$settings"
    "settings_a_link_to_a_file_of_host_user - clickpass-plugin: no payment journal folder made:"
    "journal_a_link link clickpass-plugin: no payment journal: /$till/journal is not a folder"
    "journal_made_before 0:750 -"
)
for entry in "${folder_cases[@]}"; do
    read -r case_name expected told <<<"$entry"
    failures_before=$failures
    case_dir="$work/journal-folder-$case_name"
    root="$case_dir/root"
    mkdir -p "$root/var/lib"
    chmod 0755 "$case_dir" "$root" "$root/var" "$root/var/lib"
    "$case_name"
    status=0
    DPKG_ROOT="$root" sh "$scripts/plugin/postinst" configure 1.0.0 >"$work/output" 2>&1 || status=$?
    output="$(cat "$work/output")"
    [ "$status" = 0 ] || fail "postinst failed ($status): $output"
    journal="$root/$till/journal"
    if [ -L "$journal" ]; then
        made="link"
    elif [ -d "$journal" ]; then
        made="$(stat -c '%u:%a' "$journal")"
    else
        made=-
    fi
    [ "$made" = "$expected" ] || fail "the journal folder is $made, not $expected"
    if [ "$told" = - ]; then
        [ -z "$output" ] || fail "postinst said: $output"
    else
        case "$output" in "$told"*) ;; *) fail "postinst said: $output" ;; esac
        [ "$(echo "$output" | wc -l)" = 1 ] || fail "more than one line: $output"
    fi
    [ "$failures" -ne "$failures_before" ] || echo "ok: postinst with $case_name"
done

# Downgrade, remove and purge with journals built here: what is left is
# named with its id and sum, and purge keeps the journal while it holds any.
journal_header="clickpass-journal 2"
two_left() {
    printf '%s\n' "$journal_header" \
        'ids {"ids":["1234560"],"service":"77"}' \
        'payment {"cashbox":"K1","n":1,"service":"77","sum":12345,"time":1767225600000,"url":"http://s/"}' \
        'id {"id":"1234567","n":1}' \
        'payment {"cashbox":"K3","n":3,"service":"77","sum":900,"time":1767225600000,"url":"http://s/"}' \
        'id {"id":"1234569","n":3}' \
        'payment {"cashbox":"K2","n":2,"service":"77","sum":500,"time":1767225600000,"url":"http://s/"}' \
        'end {"n":3}'
}
# Written anew: records carry their ids and the remembered ids their own line.
rewritten_left() {
    printf '%s\n' "$journal_header" \
        'ids {"ids":["1234567","1234568"],"service":"77"}' \
        'payment {"cashbox":"K1","id":"1234567","n":4,"service":"77","sum":12345,"time":1,"unknown":true,"url":"http://s/"}'
}
none_left() {
    printf '%s\n' "$journal_header" 'ids {"ids":["1234567","1234568"],"service":"77"}' \
        'payment {"cashbox":"K1","n":1,"service":"77","sum":100,"time":1,"url":"http://s/"}' \
        'id {"id":"1234567","n":1}' 'end {"n":1}'
}
# The cashbox code may hold what looks like an id or a step; the last line is torn.
lookalike_and_torn() {
    printf '%s\n' "$journal_header" \
        'payment {"cashbox":"\"id\":\"999\",\"n\":7","n":1,"service":"77","sum":7,"time":1,"url":"u"}' \
        'id {"id":"42","n":1}'
    printf '%s' 'end {"n":1}'
}
# A journal of the earlier form, which the plugin carries over at its first open.
earlier_form() {
    printf '%s\n' "clickpass-journal 1" \
        'payment {"cashbox":"K1","id":"1234567","sum":12345,"time":1767225600000}' \
        'id 1234567' \
        'payment {"cashbox":"K2","id":"","sum":500,"time":1767225600000}'
}
other_form() { printf '%s\n' "clickpass-journal 9" 'payment {"cashbox":"K","id":"42","n":1,"sum":7,"time":1}'; }
no_journal_file() { :; }

# name, script action (and version), expected list ("" for nothing said), journal kept after
journal_cases=(
    "two_left|upgrade 1.0.0|1234567 (123.45), one not yet given an id (5.00)|kept"
    "two_left|upgrade 99.0|-|kept"
    "two_left|remove|1234567 (123.45), one not yet given an id (5.00)|kept"
    "two_left|purge|1234567 (123.45), one not yet given an id (5.00)|kept"
    "rewritten_left|remove|1234567 (123.45)|kept"
    "earlier_form|remove|1234567 (123.45), one not yet given an id (5.00)|kept"
    "lookalike_and_torn|remove|42 (0.07)|kept"
    "other_form|remove|-|kept"
    "none_left|remove|-|kept"
    "none_left|purge|-|gone"
    "no_journal_file|purge|-|gone"
)
for entry in "${journal_cases[@]}"; do
    IFS='|' read -r content action listed kept <<<"$entry"
    case_name="$content-${action%% *}"
    failures_before=$failures
    case_dir="$work/journal-$case_name-${action#* }"
    root="$case_dir/root"
    journal="$root/$till/journal"
    mkdir -p "$root/var/lib" "$journal"
    chmod 0755 "$case_dir" "$root" "$root/var" "$root/var/lib"
    chmod 0700 "$journal"
    [ "$content" = no_journal_file ] || "$content" >"$journal/journal"
    touch "$journal/journal.lock"
    chown -R "$host_user" "$journal"
    status=0
    # shellcheck disable=SC2086 # the action splits into its words
    DPKG_ROOT="$root" sh "$scripts/plugin/postrm" $action >"$work/output" 2>&1 || status=$?
    output="$(cat "$work/output")"
    [ "$status" = 0 ] || fail "postrm $action failed ($status): $output"
    if [ "$listed" = - ]; then
        [ -z "$output" ] || fail "postrm $action said: $output"
    else
        count="$(echo "$listed" | awk -F', ' '{ print NF }')"
        expected_first="clickpass-plugin: the payment journal /$till/journal holds $count payment(s) whose end the host was not told: $listed"
        [ "$(echo "$output" | head -n 1)" = "$expected_first" ] || fail "postrm $action said: $output"
        [ "$(echo "$output" | wc -l)" = 2 ] || fail "postrm $action said not two lines: $output"
        case "${action%% *}:$(echo "$output" | tail -n 1)" in
        "upgrade:clickpass-plugin: version 1.0.0 is older than "*"kept in it for the next version that does"*) ;;
        "remove:clickpass-plugin: removed; the payments are kept in the journal"*) ;;
        "purge:clickpass-plugin: purged, but the journal is kept"*) ;;
        *) fail "postrm $action does not say what becomes of them: $output" ;;
        esac
    fi
    if [ "$kept" = kept ]; then
        if [ ! -d "$journal" ] || { [ "$content" != no_journal_file ] && [ ! -s "$journal/journal" ]; }; then
            fail "postrm $action did not keep the journal"
        fi
    else
        [ ! -e "$journal" ] || fail "postrm $action left an empty journal: $(ls -a "$journal")"
    fi
    [ "$failures" -ne "$failures_before" ] || echo "ok: postrm $action with $content"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
