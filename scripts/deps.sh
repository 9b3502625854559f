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

clickpass_build() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" "$@"
    cmake --build "$dir" -j"$(nproc)"
}
