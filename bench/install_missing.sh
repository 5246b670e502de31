# Sourced by the benchmark scripts: install_missing PACKAGE... installs Debian's packages of the
# given names (those of the tools the script found missing), as root or through sudo.
install_missing() {
  (($#)) || return 0
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  echo "installing $*" >&2
  "${sudo[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$@" >&2
}
