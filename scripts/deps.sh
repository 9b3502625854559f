# shellcheck shell=bash
# Debian packages that building, testing and the demo need, on Debian 12 and 13.
# clang, libclang-rt-dev and clang-format stand for the release's own version.
# Sourced by the other scripts; installs only what is missing.

# The libraries the tree builds on, of the architecture built for.
CLICKPASS_LIBRARY_PACKAGES=(
    qtbase5-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libqrencode-dev
    libgtest-dev libgmock-dev libbenchmark-dev
)
# The tools, of the machine's own architecture.
CLICKPASS_TOOL_PACKAGES=(
    cmake make pkg-config ca-certificates openssl qtbase5-dev-tools qttools5-dev-tools
    clang-format git fonts-dejavu-core dpkg-dev python3 binutils file lintian shellcheck
)
CLICKPASS_PACKAGES=(
    g++ clang libclang-rt-dev "${CLICKPASS_TOOL_PACKAGES[@]}" "${CLICKPASS_LIBRARY_PACKAGES[@]}"
)

# The packages of the list that are not installed, one a line.
clickpass_missing_packages() {
    local pkg
    for pkg in "${CLICKPASS_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$pkg"
        fi
    done
}

# Installs the missing packages, apt's output appended to LOG.
clickpass_install_deps() {
    local log="$1"
    local missing
    mapfile -t missing < <(clickpass_missing_packages)
    if [ ${#missing[@]} -eq 0 ]; then
        echo "== packages: all ${#CLICKPASS_PACKAGES[@]} installed"
        return 0
    fi
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    clickpass_stage "packages: installing ${missing[*]}" "$log" \
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive bash -c \
        'apt-get update && apt-get install -y --no-install-recommends "$@"' apt "${missing[@]}"
}

# Runs one stage of a script with its output appended to LOG: one line says
# what runs and where its output goes, and ends with the seconds it took;
# when it fails, the log's tail follows.
clickpass_stage() {
    local what="$1" log="$2" started=$SECONDS
    shift 2
    printf '== %s (output in %s)' "$what" "$log"
    if ! "$@" >>"$log" 2>&1; then
        echo " failed after $((SECONDS - started)) s; the end of $log:"
        tail -n 40 "$log" >&2
        return 1
    fi
    echo " $((SECONDS - started)) s"
}

# Installs what is missing, then configures and builds the tree of a preset of
# CMakePresets.json; the output of all three goes to build.log in that tree.
clickpass_build() {
    local preset="$1"
    local dir
    dir="$(clickpass_tree "$preset")"
    mkdir -p "$dir"
    local log="$dir/build.log"
    : >"$log"
    clickpass_install_deps "$log"
    clickpass_stage "configure ($preset)" "$log" cmake --preset "$preset"
    clickpass_stage "build ($preset)" "$log" cmake --build --preset "$preset" -j"$(nproc)"
}

# The folder a preset builds into, as CMakePresets.json names it (read
# without python3, which a new system may not have yet).
clickpass_tree() {
    awk -v name="$1" '
        /"name":/ { wanted = index($0, "\"name\": \"" name "\"") > 0 }
        wanted && /"binaryDir":/ {
            sub(/.*"\$\{sourceDir\}\//, "")
            sub(/".*/, "")
            print
            exit
        }' CMakePresets.json
}
