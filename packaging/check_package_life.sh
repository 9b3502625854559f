#!/usr/bin/env bash
# A till's life with the plugin package, in a fresh dpkg root of its own
# (dpkg --root, the maintainer scripts run with DPKG_ROOT): a plugin folder
# that the host's user made is refused with nothing unpacked; an earlier
# package that made no journal folder (this one repacked with a lower version
# and no maintainer scripts) is installed and a till configured for the
# host's user; the upgrade makes the journal's folder; a payment killed while
# it waits for its confirmation is reversed by the next payment. Then, with a
# payment left in the journal, a downgrade, a remove and a purge each say
# which payment is left, and the journal survives them all. The till is
# driven by the devkit's pos-host, run as the host's user, against the
# devkit's sandbox.
# Usage: check_package_life.sh PLUGIN_DEB DEVKIT_TREE, DEVKIT_TREE being the
# devkit package unpacked. Needs root.
set -euo pipefail
# journal_records: what the journal holds, read as the maintainer scripts read it.
# shellcheck source=packaging/maintainer/journal-records.sh
. "$(dirname "$0")/maintainer/journal-records.sh"
plugin_deb="$1"
host_user=65534

# The host's user must reach the programs and the till, and the build tree
# may lie in a folder of root's alone (/root in a fresh root): both go to a
# folder of their own that anyone may pass through.
work="$(mktemp -d /tmp/clickpass-life.XXXXXX)"
sandbox_pid=""
finish() {
    [ -z "$sandbox_pid" ] || kill "$sandbox_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
# A user namespace that maps root alone has no host's user to hand files to.
if [ "$(id -u)" -ne 0 ] || ! chown "$host_user:$host_user" "$work" 2>/dev/null; then
    echo "skipped: dpkg and the host's user need root"
    exit 77
fi
chown 0:0 "$work"
chmod 0755 "$work"
cp -a "$2" "$work/devkit"
devkit="$work/devkit"

# True when the journal holds payment ID.
journal_holds() {
    journal_records "$journal/journal" | grep -q "^$1 "
}

# What failed, with what dpkg, the sandbox and the host last said.
fail() {
    local log
    echo "FAIL: $*"
    for log in dpkg sandbox killed next; do
        [ ! -s "$work/$log.out" ] || sed "s/^/  $log: /" "$work/$log.out"
    done
    exit 1
}

root="$work/root"
till="$root/tillstore/cash/paysystems/clickpass"
journal="$till/journal"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"

# dpkg on the fresh root; its output in dpkg.out. The root holds nothing
# of what the package depends on.
on_root() {
    dpkg --root="$root" --force-script-chrootless --force-depends --force-architecture \
        --log=/dev/null "$@" \
        >"$work/dpkg.out" 2>&1 || fail "dpkg $* failed"
}
said() {
    grep -qF -- "$1" "$work/dpkg.out"
}

# The earlier package: this one with a lower version and no maintainer scripts.
version="$(dpkg-deb --field "$plugin_deb" Version)"
earlier=1.0.0
dpkg --compare-versions "$earlier" lt "$version" || fail "$version is not later than $earlier"
dpkg-deb --raw-extract "$plugin_deb" "$work/earlier"
rm -f "$work/earlier/DEBIAN/preinst" "$work/earlier/DEBIAN/postinst" "$work/earlier/DEBIAN/postrm"
sed -i "s/^Version: .*/Version: $earlier/" "$work/earlier/DEBIAN/control"
dpkg-deb --root-owner-group --build "$work/earlier" "$work/earlier.deb" >/dev/null

# The sandbox, and the till's settings for it, owned by the host's user.
"$devkit/opt/clickpass-devkit/bin/clickpass-sandbox" --listen 127.0.0.1:0 --secret-key life-key \
    >"$work/sandbox.out" 2>&1 &
sandbox_pid=$!
for _ in $(seq 100); do
    service="$(sed -n 's/^listening on //p' "$work/sandbox.out")"
    [ -z "$service" ] || break
    sleep 0.1
done
[ -n "$service" ] || fail "the sandbox did not start: $(cat "$work/sandbox.out")"
control="${service%/v2/merchant/}/_sandbox"
http() {
    python3 -c '
import sys, urllib.request
data = sys.argv[3].encode() if len(sys.argv) > 3 else None
request = urllib.request.Request(sys.argv[2], data=data, method=sys.argv[1],
                                 headers={"Content-Type": "application/json"})
print(urllib.request.urlopen(request, timeout=10).read().decode())' "$@"
}
# Field KEY of payment INDEX of the sandbox's ledger ("" when there is none).
ledger() {
    http GET "$control/ledger" | python3 -c '
import json, sys
payments = json.load(sys.stdin)["payments"]
index = int(sys.argv[1])
print(payments[index][sys.argv[2]] if index < len(payments) else "")' "$@"
}

as_host_user=(setpriv --reuid="$host_user" --regid="$host_user" --clear-groups --
    "$devkit/opt/clickpass-devkit/bin/pos-host" --root "$root")
pos_host() {
    "${as_host_user[@]}" "$@"
}
# A payment, the INDEXth of the ledger, that the host's process does not
# live to see the end of: killed while the service holds its confirmation.
payment_killed_in_confirmation() {
    local token="$1" index="$2" pid
    http POST "$control/fault" '{"request": "payment_confirm", "fault": "hang", "count": 1}' >/dev/null
    # Not through a function, which would be a shell of its own: the pid is pos-host's.
    "${as_host_user[@]}" pay --sum 100 --token "$token" --cashbox CASH-01 >"$work/killed.out" 2>&1 &
    pid=$!
    for _ in $(seq 200); do
        [ "$(ledger "$index" state)" != pending ] || break
        sleep 0.1
    done
    [ "$(ledger "$index" state)" = pending ] || fail "payment $token never reached its confirmation"
    # The confirmation is on its way: the service holds it.
    sleep 1
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
}

# 0. A plugin folder that the host's user made first: dpkg unpacks nothing.
mkdir -p "$till"
chown "$host_user:$host_user" "$till"
if dpkg --root="$root" --force-script-chrootless --force-depends --force-architecture \
    --log=/dev/null --install "$plugin_deb" >"$work/dpkg.out" 2>&1; then
    fail "the package went into a folder of the host's user"
fi
said "clickpass-plugin: not installed: /tillstore/cash/paysystems/clickpass belongs to user $host_user" ||
    fail "the refusal does not name the folder"
[ -z "$(ls -A "$till")" ] || fail "dpkg unpacked into the refused folder: $(ls -A "$till")"
rm -r "$root/tillstore"
on_root --purge clickpass-plugin
echo "ok: a plugin folder of the host's user was refused, nothing unpacked"

# 1. The earlier package, a till configured on it.
on_root --install "$work/earlier.deb"
if [ ! -d "$till" ] || [ -e "$journal" ]; then
    fail "the earlier package did not leave a till without journal"
fi
printf '[Main]\nurl=%s\nsecretKey=life-key\nmerchantUserId=1001\nserviceId=77\ntimeout=30\n' "$service" \
    >"$till/clickpass.conf"
chown "$host_user:$host_user" "$till/clickpass.conf"
chmod 0600 "$till/clickpass.conf"

# 2. The upgrade makes the journal's folder for the host's user.
on_root --install "$plugin_deb"
said "clickpass-plugin: payment journal folder /tillstore/cash/paysystems/clickpass/journal made for user" ||
    fail "the upgrade did not say it made the journal folder"
[ "$(stat -c '%u %a' "$journal")" = "$host_user 700" ] || fail "the journal folder is $(stat -c '%u %a' "$journal")"
echo "ok: the upgrade from $earlier to $version made the journal's folder"

# 3. A payment killed in its confirmation is reversed by the next payment.
payment_killed_in_confirmation life-0001 0
left="$(ledger 0 id)"
journal_holds "$left" || fail "the killed payment $left is not in the journal"
pos_host pay --sum 250 --token life-0002 --cashbox CASH-01 >"$work/next.out" 2>&1 ||
    fail "the next payment failed: $(cat "$work/next.out")"
[ "$(ledger 0 state)" = reversed ] || fail "the left payment $left is $(ledger 0 state), not reversed"
[ "$(ledger 1 state)" = confirmed ] || fail "the next payment is $(ledger 1 state)"
echo "ok: the payment left by a killed host ($left) was reversed by the next one"

# 4. With a payment left: downgrade, upgrade again, remove, purge.
payment_killed_in_confirmation life-0003 2
left="$(ledger 2 id)"
listed="clickpass-plugin: the payment journal /tillstore/cash/paysystems/clickpass/journal holds 1 payment(s) whose end the host was not told: $left (1.00)"
on_root --install "$work/earlier.deb"
said "$listed" || fail "the downgrade did not name the payment left"
said "clickpass-plugin: version $earlier is older than $version and may not read the journal" ||
    fail "the downgrade did not say the journal is kept"
journal_holds "$left" || fail "the downgrade lost the journal"
echo "ok: the downgrade named the payment left and kept it"
on_root --install "$plugin_deb"
on_root --remove clickpass-plugin
if ! said "$listed" || ! said "clickpass-plugin: removed; the payments are kept in the journal"; then
    fail "remove did not name the payment left"
fi
journal_holds "$left" || fail "remove lost the journal"
on_root --purge clickpass-plugin
if ! said "$listed" || ! said "clickpass-plugin: purged, but the journal is kept"; then
    fail "purge did not name the payment left"
fi
journal_holds "$left" || fail "purge lost the journal"
[ -f "$till/clickpass.conf" ] || fail "purge took the settings away"
echo "ok: remove and purge named the payment left and kept the journal"
