# Debian packages that building, testing and the demo need.
# Sourced by the other scripts; installs only what is missing.
CLICKPASS_PACKAGES=(
    cmake make g++ pkg-config ca-certificates openssl
    qtbase5-dev qtbase5-dev-tools qttools5-dev-tools
    libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libqrencode-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev clang-format git
    fonts-dejavu-core dpkg-dev python3 binutils file lintian
)

clickpass_install_deps() {
    local missing=()
    local pkg
    for pkg in "${CLICKPASS_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

# Runs one stage of a script with its output appended to LOG: one line says
# what runs and where its output goes; when it fails, the log's tail follows.
clickpass_stage() {
    local what="$1" log="$2"
    shift 2
    echo "== $what (output in $log)"
    if ! "$@" >>"$log" 2>&1; then
        echo "== $what failed; the end of $log:" >&2
        tail -n 40 "$log" >&2
        return 1
    fi
}

# Configures and builds the tree of a preset of CMakePresets.json; the output
# of both goes to build.log in that tree.
clickpass_build() {
    local preset="$1"
    local dir
    dir="$(clickpass_tree "$preset")"
    mkdir -p "$dir"
    local log="$dir/build.log"
    : >"$log"
    clickpass_stage "configure ($preset)" "$log" cmake --preset "$preset"
    clickpass_stage "build ($preset)" "$log" cmake --build --preset "$preset" -j"$(nproc)"
}

# The folder a preset builds into, as CMakePresets.json names it.
clickpass_tree() {
    python3 - "$1" <<'PYTHON'
import json
import sys

presets = json.load(open("CMakePresets.json"))["configurePresets"]
tree = next(p["binaryDir"] for p in presets if p["name"] == sys.argv[1])
print(tree.replace("${sourceDir}/", ""))
PYTHON
}
