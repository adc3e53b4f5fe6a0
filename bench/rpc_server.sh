#!/usr/bin/env bash
# Load figures of the RPC server, as ratios against nginx on the same machine.
#
#   bench/rpc_server.sh [path/to/dero-mobile]
#
# 1. EchoString over HTTP keep-alive, 64 connections (wrk), side by side with
#    nginx serving a small static file with the same connection count.
#    Each wrk thread keeps one session (Pragma dssession), as a handheld does.
#    Then a call queued on the worker pool (MudaSQL), for the hand-off cost.
# 2. Resident memory of the server with 1,000 idle sessions (each with its
#    server module and database connection), per session.
#
# Installs wrk and nginx-light (Debian) when missing; this script is the only
# place that needs them.
set -euo pipefail

binary=${1:-build/src/dero-mobile}
binary=$(readlink -f "$binary")
duration=${DURATION:-10s}
connections=${CONNECTIONS:-64}
threads=${THREADS:-4}

need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx-light)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench/rpc_server.sh: needs ${need[*]}; run as root once to install them" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >/dev/null
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d)
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

http_port=$(free_port)
tcp_port=$(free_port)
nginx_port=$(free_port)

cat > "$work/Zozuzuz32.dll" <<INI
[CONEXAO]
USUARIO=demo
PASS=demo
SERVER=sqlite:$work/bench.db
[SINCRONISMO]
PORTA_SINCRONISMO=$http_port
PORTA_TCP=$tcp_port
[SERVIDOR_MOBILE]
ENDERECO=127.0.0.1
MAXIMO_SESSOES=5000
TENTATIVAS_CONEXAO=1
INI

mkdir -p "$work/system"
DERO_MOBILE_SYSTEM_DIR="$work/system" "$binary" serve --dir "$work" >"$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 200); do
  curl -s -o /dev/null "http://127.0.0.1:$http_port/health" && break
  sleep 0.05
done

# nginx with a small static file, one worker per core, keep-alive.
mkdir -p "$work/nginx/html" "$work/nginx/logs"
printf '{"result":["abc"]}' > "$work/nginx/html/echo.json"
# nginx's workers read the file as an unprivileged user.
chmod 755 "$work" "$work/nginx" "$work/nginx/html"
chmod 644 "$work/nginx/html/echo.json"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/html;
  }
}
CONF
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
sleep 0.5
code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$nginx_port/echo.json")
[ "$code" = 200 ] || { echo "nginx answers $code for the static file" >&2; exit 1; }
code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$http_port/datasnap/rest/TServerMethods1/EchoString/abc")
[ "$code" = 200 ] || { echo "the server answers $code to EchoString" >&2; exit 1; }

# One session per wrk thread.
cat > "$work/session.lua" <<'LUA'
local session = nil
request = function()
  if session then
    return wrk.format("GET", nil, {["Pragma"] = "dssession=" .. session})
  end
  return wrk.format("GET")
end
response = function(status, headers, body)
  if not session then
    local p = headers["Pragma"] or headers["pragma"]
    if p then session = string.match(p, "dssession=([^,]+)") end
  end
end
LUA

rps() { grep 'Requests/sec' | awk '{print $2}'; }

echo "== EchoString over HTTP keep-alive, $connections connections, $duration"
dero=$(wrk -t"$threads" -c"$connections" -d"$duration" -s "$work/session.lua" \
  "http://127.0.0.1:$http_port/datasnap/rest/TServerMethods1/EchoString/abc" | tee "$work/wrk-dero.txt" | rps)
cat "$work/wrk-dero.txt"
echo "== nginx static file, $connections connections, $duration"
ngx=$(wrk -t"$threads" -c"$connections" -d"$duration" "http://127.0.0.1:$nginx_port/echo.json" | tee "$work/wrk-nginx.txt" | rps)
cat "$work/wrk-nginx.txt"
python3 - "$dero" "$ngx" <<'PY'
import sys
d, n = float(sys.argv[1]), float(sys.argv[2])
print(f"EchoString {d:.0f} req/s, nginx {n:.0f} req/s, ratio {d/n:.2f} (goal >= 0.5)")
PY

# The same load on a method that is queued on the worker pool (it does no
# work): what the hand-off to the workers and back costs per call.
echo "== MudaSQL (runs on a worker) over HTTP keep-alive, $connections connections, $duration"
queued=$(wrk -t"$threads" -c"$connections" -d"$duration" -s "$work/session.lua" \
  "http://127.0.0.1:$http_port/datasnap/rest/TServerMethods1/MudaSQL/a/b" | tee "$work/wrk-queued.txt" | rps)
cat "$work/wrk-queued.txt"
python3 - "$queued" "$ngx" <<'PY'
import sys
q, n = float(sys.argv[1]), float(sys.argv[2])
print(f"MudaSQL {q:.0f} req/s on the worker pool, ratio {q/n:.2f} to nginx")
PY

echo "== Resident memory with 1,000 idle sessions"
rss() { awk '/VmRSS/ {print $2}' "/proc/$server_pid/status"; }
before=$(rss)
python3 - "$http_port" <<'PY'
import http.client, sys
port = int(sys.argv[1])
c = http.client.HTTPConnection("127.0.0.1", port)
for i in range(1000):
    c.request("GET", "/datasnap/rest/TServerMethods1/EchoString/x")
    r = c.getresponse(); r.read()
    assert r.status == 200, r.status
PY
sleep 1
after=$(rss)
sessions=$(curl -s "http://127.0.0.1:$http_port/metrics" | awk '/^dero_server_modules /{print $2}')
python3 - "$before" "$after" "$sessions" <<'PY'
import sys
b, a, s = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
print(f"RSS {b} KiB before, {a} KiB with {s} sessions: {(a-b)/max(s,1):.1f} KiB per session (goal <= 2048)")
PY
