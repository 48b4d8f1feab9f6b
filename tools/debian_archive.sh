# debian_archive.sh -- sourced by the scripts that fetch from Debian: `archive` prints the archive
# this machine's apt sources take Debian from (one-line or deb822 form); `archive security`, the
# one they take its security updates from.
archive() {
  local codename suite uri fallback=http://deb.debian.org/debian${1:+-$1}
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  suite=$codename${1:+-$1}
  uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    sed 's/\[[^]]*\]//' | awk -v c="$suite" '
      /^URIs:/ { u = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == c && u != "") { print u; exit } }
      /^[[:space:]]*$/ { u = "" }
      $1 == "deb" && $3 == c { print $2; exit }')
  echo "${uri:-$fallback}"
}
