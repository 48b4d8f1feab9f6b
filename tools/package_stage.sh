# package_stage.sh -- sourced by the download scripts (tools/windows/package.sh, tools/web/package.sh)
# once $src, $out and die() are set: SOURCE_DATE_EPOCH (by default the commit's time, so the same
# commit gives the same bytes) exported, $out made and absolute, and $stage, a folder removed at exit.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct) || die "no SOURCE_DATE_EPOCH and no git history"
fi
export SOURCE_DATE_EPOCH

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/vestigon-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
