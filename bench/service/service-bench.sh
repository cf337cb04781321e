#!/usr/bin/env bash
# The service benchmark: our service against nginx serving a static file of
# the same size, with the same client (wrk) and settings; 2,000 keep-alive
# clients polling the chat every 3 s; a burst of 3,650 day backups from 64
# connections against SQLite's own insert rate. Everything runs on loopback
# in a temporary folder and stops by itself.
#   service-bench.sh SERVICE_PROGRAM LOAD_TOOL
set -euo pipefail
service=$1
load=$2
threads=${NM_BENCH_THREADS:-4}
wrk_seconds=${NM_BENCH_SECONDS:-10}
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }

# The service, with 50 messages in its chat.
mkdir -p "$work/service"
"$load" seed-chat "$work/service" 50
service_port=$(free_port)
"$service" --port "$service_port" --data-dir "$work/service" --threads "$threads" \
  --access-log off >/dev/null &
pids+=($!)
wait_port "$service_port"

# nginx serves the very bytes of that chat list reply, to POST as well (a
# static file answers POST with 405, which error_page turns back into the file).
mkdir -p "$work/nginx/root" "$work/nginx/tmp"
# nginx's workers drop to an unprivileged user, who must be able to read it.
chmod 755 "$work" "$work/nginx" "$work/nginx/root"
curl -s -d 4 "http://127.0.0.1:$service_port/HandlerGetCH.ashx" > "$work/nginx/root/HandlerGetCH.ashx"
chmod 644 "$work/nginx/root/HandlerGetCH.ashx"
reply_bytes=$(stat -c %s "$work/nginx/root/HandlerGetCH.ashx")
nginx_port=$(free_port)
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes $threads;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/tmp;
  proxy_temp_path $work/nginx/tmp;
  fastcgi_temp_path $work/nginx/tmp;
  uwsgi_temp_path $work/nginx/tmp;
  scgi_temp_path $work/nginx/tmp;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/nginx/root;
    default_type text/plain;
    location / { error_page 405 =200 \$uri; }
  }
}
CONF
"$nginx_bin" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" &
pids+=($!)
wait_port "$nginx_port"
nginx_bytes=$(curl -s -d 4 "http://127.0.0.1:$nginx_port/HandlerGetCH.ashx" | wc -c)
if [ "$nginx_bytes" -ne "$reply_bytes" ]; then
  echo "service-bench: nginx serves $nginx_bytes bytes, not the $reply_bytes of the reply" >&2
  exit 1
fi

cat > "$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "4"
LUA
# Requests per second and p99 in milliseconds from wrk's --latency output.
run_wrk() {
  local out
  out=$(wrk -t "$threads" -c 64 -d "${wrk_seconds}s" --latency -s "$work/post.lua" "$1")
  local rate p99
  rate=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; print v}' <<<"$out")
  echo "$rate $p99"
}

echo "== chat list: wrk -t$threads -c64 -d${wrk_seconds}s, POST body \"4\", reply $reply_bytes bytes (nginx: $nginx_bytes)"
read -r service_rate service_p99 < <(run_wrk "http://127.0.0.1:$service_port/HandlerGetCH.ashx")
read -r nginx_rate nginx_p99 < <(run_wrk "http://127.0.0.1:$nginx_port/HandlerGetCH.ashx")
printf 'ninemoons-service: %10.0f req/s  p99 %6.2f ms\n' "$service_rate" "$service_p99"
printf 'nginx static file: %10.0f req/s  p99 %6.2f ms\n' "$nginx_rate" "$nginx_p99"
awk -v a="$service_rate" -v b="$nginx_rate" -v c="$service_p99" -v d="$nginx_p99" \
  'BEGIN { printf "ratio: rate %.2fx nginx (goal >= 0.80), p99 %.2fx nginx (goal <= 2.00)\n", a/b, c/d }'

echo "== 2,000 keep-alive clients polling the chat every 3 s for 30 s"
"$load" poll "$service_port" 2000 30 3

echo "== a burst of 3,650 day backups from 64 connections"
"$load" burst "$service_port" 3650 64 | tee "$work/burst.txt"
mkdir -p "$work/raw"
"$load" raw-sqlite "$work/raw" 3650 | tee "$work/raw.txt"
burst_rate=$(sed -n 's/.*days_per_s=\([0-9]*\).*/\1/p' "$work/burst.txt")
raw_rate=$(sed -n 's/.*rows_per_s=\([0-9]*\).*/\1/p' "$work/raw.txt")
awk -v a="$burst_rate" -v b="$raw_rate" \
  'BEGIN { printf "ratio: service backups %.2fx SQLite raw synced inserts\n", a/b }'
