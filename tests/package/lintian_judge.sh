#!/usr/bin/env bash
# lintian's judgement of a .deb, as every check of the package asks for it
# (package.lintian, package.release, scripts/packages.sh): no error,
# warning, information or pedantic note (those that are meant so are
# overridden in cmake/lintian-overrides, each with its reason). Silent when
# it has nothing to say; otherwise prints what it said, and its status, on
# standard error and exits 1. As root lintian says it would rather not be;
# that is all it may say.
#
#   lintian_judge.sh <lintian> <deb>
set -euo pipefail
lintian="$1" deb="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
"$lintian" --display-info --pedantic --fail-on error,warning,info,pedantic "$deb" \
  >"$work/said" 2>"$work/stderr" || status=$?
grep -v '^running with root privileges is not recommended!$' "$work/stderr" >>"$work/said" || true
if [ "$status" -ne 0 ] || [ -s "$work/said" ]; then
  cat "$work/said" >&2
  echo "lintian (status $status) has something to say of $(basename "$deb")" >&2
  exit 1
fi
