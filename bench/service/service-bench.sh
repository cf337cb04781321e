#!/usr/bin/env bash
# The service benchmark. Our service and nginx, tuned as a user would tune it
# (sendfile, tcp_nopush, open_file_cache), serve the same chat-list bytes
# with the same worker count and keep-alive settings; wrk measures each in
# turn, interleaved over several rounds so that the machine's load falls on
# both alike. Then, each round: chat posts; a 3,650-day backup from 8
# connections against SQLite inserting the same rows eight to a synced
# transaction; sign-ins against argon2id's own rate on one core. It prints
# each round and the medians with their ratios. Loopback only, a temporary
# folder, everything stops by itself.
#   service-bench.sh SERVICE_PROGRAM LOAD_TOOL
# Environment: NM_BENCH_THREADS (workers of each server, default 2),
# NM_BENCH_SECONDS (each wrk run, default 5), NM_BENCH_ROUNDS (default 3).
set -euo pipefail
service=$1
load=$2
threads=${NM_BENCH_THREADS:-2}
wrk_seconds=${NM_BENCH_SECONDS:-5}
rounds=${NM_BENCH_ROUNDS:-3}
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
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

echo "machine: $(nproc) cores; servers on $threads workers each; wrk -t2 -c64 -d${wrk_seconds}s; $rounds rounds"

# The service, with 50 messages in its chat; loopback is its trusted proxy so
# that the post and sign-in loads can come from many client addresses.
mkdir -p "$work/service"
"$load" seed-chat "$work/service" 50
service_port=$(free_port)
"$service" --port "$service_port" --data-dir "$work/service" --threads "$threads" \
  --trusted-proxy 127.0.0.1 --access-log off >/dev/null &
pids+=($!)
wait_port "$service_port"

# nginx serves the very bytes of that chat list reply, to POST as well (a
# static file answers POST with 405, which error_page turns back into the file).
mkdir -p "$work/nginx/root" "$work/nginx/tmp"
chmod 755 "$work" "$work/nginx" "$work/nginx/root"  # nginx's workers drop privileges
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
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  open_file_cache max=1000 inactive=60s;
  open_file_cache_valid 60s;
  keepalive_timeout 75s;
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

cat > "$work/list.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "4"
LUA
# Each post from an address of its own (the limit is per address), through
# the trusted proxy's header.
cat > "$work/post.lua" <<'LUA'
local n = 0
request = function()
  n = n + 1
  local address = string.format("10.%d.%d.%d", math.floor(n / 65536) % 256, math.floor(n / 256) % 256, n % 256)
  return wrk.format("POST", nil, {["X-Forwarded-For"] = address}, "4|Bench|message " .. n)
end
LUA
cat > "$work/signin.lua" <<'LUA'
local n = 0
request = function()
  n = n + 1
  local address = string.format("10.%d.%d.%d", math.floor(n / 65536) % 256, math.floor(n / 256) % 256, n % 256)
  return wrk.format("POST", nil, {["X-Forwarded-For"] = address}, "4,bench@example.org,benchpw")
end
LUA
# Until the service has nothing left under way: a load that stops leaves
# the requests its connections had sent (sign-ins queued for argon2id),
# which would otherwise run during the next round's chat list and load the
# machine for ours alone. At most 20 s.
wait_idle() {
  for _ in $(seq 400); do
    if curl -s "http://127.0.0.1:$service_port/metrics" |
        awk '/^ninemoons_(store|hashing)_pool_depth / {busy += $2} END {exit busy > 0}'; then
      return 0
    fi
    sleep 0.05
  done
}

# "rate p99_ms non2xx" from wrk's --latency output.
run_wrk() {
  local script=$1 url=$2 connections=${3:-64} out
  out=$(wrk -t 2 -c "$connections" -d "${wrk_seconds}s" --latency -s "$script" "$url")
  awk '/Requests\/sec/ {rate=$2}
       $1 == "99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v/=1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v*=1000}; p99=v}
       /Non-2xx/ {bad=$NF}
       /Socket errors/ {bad += 1}
       END {printf "%s %s %d\n", rate, p99, bad}' <<<"$out"
}

"$load" sign-up "$service_port" bench@example.org benchpw
hash_rate=$("$load" hash-rate 3 | sed -n 's/.*per_s=\([0-9.]*\).*/\1/p')
echo "argon2id on one core: $hash_rate verifications/s"

: > "$work/figures"
for round in $(seq "$rounds"); do
  # Interleaved: the one that goes first alternates from round to round.
  if [ $((round % 2)) -eq 1 ]; then order="service nginx"; else order="nginx service"; fi
  for who in $order; do
    if [ "$who" = service ]; then
      read -r s_rate s_p99 s_bad < <(run_wrk "$work/list.lua" "http://127.0.0.1:$service_port/HandlerGetCH.ashx")
    else
      read -r n_rate n_p99 n_bad < <(run_wrk "$work/list.lua" "http://127.0.0.1:$nginx_port/HandlerGetCH.ashx")
    fi
  done
  # The backup and its floor side by side, before the loads that leave work
  # behind (queued argon2id hashes, a long write-ahead log).
  burst=$("$load" burst "$service_port" 3650 8)
  burst_s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$burst")
  burst_ok=$(grep -c 'stored=3650 restored_equal=3650' <<<"$burst" || true)
  rm -rf "$work/raw"; mkdir -p "$work/raw"
  raw_s=$("$load" raw-sqlite "$work/raw" 3650 8 | sed -n 's/.*seconds=\([0-9.]*\).*/\1/p')
  rm -rf "$work/raw"; mkdir -p "$work/raw"
  single=$("$load" raw-sqlite "$work/raw" 500 1 | sed -n 's/.*rows_per_s=\([0-9.]*\).*/\1/p')
  read -r post_rate post_p99 post_bad < <(run_wrk "$work/post.lua" "http://127.0.0.1:$service_port/SendChat.ashx")
  read -r sign_rate sign_p99 sign_bad < <(run_wrk "$work/signin.lua" "http://127.0.0.1:$service_port/UserLogin.ashx" 16)
  wait_idle
  printf 'round %d: chat list %8.0f/s p99 %6.2f ms (nginx %8.0f/s p99 %6.2f ms); posts %6.0f/s (SQLite 1/tx %5.0f/s); sign-ins %5.1f/s; backup %.2f s (SQLite 8/tx %.2f s); errors %d\n' \
    "$round" "$s_rate" "$s_p99" "$n_rate" "$n_p99" "$post_rate" "$single" "$sign_rate" "$burst_s" "$raw_s" \
    $((s_bad + n_bad + post_bad + sign_bad + 1 - burst_ok))
  # The ratios of each pair, taken in the same minute of the machine's load.
  awk -v a="$s_rate" -v b="$n_rate" -v c="$s_p99" -v d="$n_p99" -v p="$post_rate" -v q="$single" \
      -v s="$sign_rate" -v h="$hash_rate" -v bs="$burst_s" -v rs="$raw_s" \
      'BEGIN { print a/b, c/d, p/q, s/h, rs/bs, a, b, c, d, p, s, bs, rs }' >> "$work/figures"
done

col() { awk -v c="$1" '{print $c}' "$work/figures" | median; }
echo "== medians over $rounds rounds of each round's ratio ($(nproc) cores, $threads workers each)"
printf 'chat list:  rate %.2fx tuned nginx (goal >= 1.0; medians %.0f vs %.0f req/s), p99 %.2fx (goal <= 1.2; %.2f vs %.2f ms)\n' \
  "$(col 1)" "$(col 6)" "$(col 7)" "$(col 2)" "$(col 8)" "$(col 9)"
printf 'chat posts: %.2fx SQLite inserting one row a synced transaction (%.0f posts/s)\n' "$(col 3)" "$(col 10)"
printf 'backup:     %.2fx the rate of SQLite inserting the rows 8 to a transaction (goal >= 0.5; 3,650 days from 8 clients in %.2f s vs %.2f s)\n' \
  "$(col 5)" "$(col 12)" "$(col 13)"
printf 'sign-in:    %.2fx argon2id on one core (%.1f sign-ins/s on %d hashing threads vs %.1f hashes/s)\n' \
  "$(col 4)" "$(col 11)" "$(( $(nproc) / 4 > 0 ? $(nproc) / 4 : 1 ))" "$hash_rate"
