#!/usr/bin/env bash
# Starts or stops the private MariaDB server of the test suite (the ctest fixture "mariadb").
#   mariadb-test-server.sh start <folder>   initialise <folder>/data, start the server on 127.0.0.1 on a free
#                                           port with its own socket, create the test users, write
#                                           <folder>/server.env for the tests
#   mariadb-test-server.sh stop <folder>    stop the server by its pid and remove its data
#   mariadb-test-server.sh halt <folder>    stop the server by its pid, keeping its data and address (a server
#                                           that went away under its clients)
#   mariadb-test-server.sh resume <folder>  start a halted server again on the same port with the same data
set -euo pipefail
. "$(dirname "$0")/test-server-common.sh"
action=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"
# Its own temporary folder: a temporary table of the system-table set-up went missing from the shared /tmp once
# while the suite ran in parallel.
tmp="$dir/tmp"
sock="$dir/mariadbd.sock"
pidfile="$dir/mariadbd.pid"
envfile="$dir/server.env"
user=$(id -un)

stop_server() {
  rm -f "$envfile"
  stop_pid "$pidfile" 300
  rm -rf "$data" "$tmp" "$sock"
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Starts the server on the data folder and port, detached with its own session and no inherited output so
# that ctest does not wait for it, and waits until it answers.
start_daemon() {
  setsid mariadbd --no-defaults --datadir="$data" --tmpdir="$tmp" --socket="$sock" --port="$1" --bind-address=127.0.0.1 \
    --pid-file="$pidfile" --user="$user" --skip-name-resolve --log-error="$dir/error.log" \
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=2 \
    --max-connections=500 --skip-log-bin --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    </dev/null >"$dir/server.out" 2>&1 &
  for _ in $(seq 1 600); do
    if mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  mariadb-admin --no-defaults --socket="$sock" -uroot ping >/dev/null 2>&1 || { cat "$dir/error.log" >&2; exit 1; }
}

case "$action" in
stop)
  stop_server
  ;;
start)
  stop_server # a server left over from an interrupted run
  mkdir -p "$tmp"
  mariadb-install-db --no-defaults --datadir="$data" --tmpdir="$tmp" --user="$user" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 ||
    { cat "$dir/install.log"; exit 1; }
  port=""
  # Below the kernel's range of ephemeral ports: a port there may be free to a connect test yet held by one of
  # the many local connections the parallel tests make, and the server's bind then fails.
  ephemeral=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
  [ "$ephemeral" -gt 21000 ] 2>/dev/null || ephemeral=32768
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % (ephemeral - 20000)))
    if port_free "$p"; then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  start_daemon "$port"
  # The test user's password holds ";" and braces: connection strings must quote it to work at all.
  pw="Rs;t{e}st$RANDOM$RANDOM"
  admin_pw="admin$RANDOM$RANDOM"
  mariadb --no-defaults --socket="$sock" -uroot <<SQL
CREATE USER 'rs_test'@'%' IDENTIFIED BY '$pw';
CREATE USER 'rs_test'@'localhost' IDENTIFIED BY '$pw';
CREATE USER 'rs_admin'@'%' IDENTIFIED BY '$admin_pw';
CREATE USER 'rs_admin'@'localhost' IDENTIFIED BY '$admin_pw';
GRANT ALL PRIVILEGES ON *.* TO 'rs_admin'@'%' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'rs_admin'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  {
    echo "HOST=127.0.0.1"
    echo "PORT=$port"
    echo "SOCKET=$sock"
    echo "USER=rs_test"
    echo "PASSWORD=$pw"
    echo "ADMIN_USER=rs_admin"
    echo "ADMIN_PASSWORD=$admin_pw"
  } >"$envfile.tmp"
  mv "$envfile.tmp" "$envfile"
  echo "MariaDB test server on 127.0.0.1:$port (pid $(cat "$pidfile"))"
  ;;
halt)
  stop_pid "$pidfile" 300
  ;;
resume)
  port=$(sed -n 's/^PORT=//p' "$envfile")
  [ -n "$port" ] || { echo "no halted server in $dir" >&2; exit 1; }
  start_daemon "$port"
  ;;
*)
  echo "usage: $0 start|stop|halt|resume <folder>" >&2
  exit 2
  ;;
esac
