#!/usr/bin/env bash
# The shipped nginx front must load: nginx -t on deploy/nginx/pelluvia.conf inside an http block,
# with its log folder moved to a scratch one (a duplicate location or a bad directive fails here,
# not on the operator's server).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v nginx >/dev/null || { echo "nginx is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -e "s#/var/log/nginx#$work#g" "$here/deploy/nginx/pelluvia.conf" >"$work/site.conf"
cat >"$work/nginx.conf" <<CONF
pid $work/nginx.pid;
error_log $work/error.log;
events {}
http { include /etc/nginx/mime.types; include $work/site.conf; }
CONF
nginx -e "$work/error.log" -p "$work" -t -c "$work/nginx.conf" 2>&1
