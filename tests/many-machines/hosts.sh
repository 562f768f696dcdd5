# SPDX-License-Identifier: GPL-3.0-or-later
# Two render hosts and a client, each in a network namespace of its own, for
# tests that run GNU parallel over ssh. Sourced, not run.
#
#   client (namespace $NS_CLIENT)     render1 ($NS_H1)      render2 ($NS_H2)
#   10.77.1.1 ---- veth ------------- 10.77.1.2
#   10.77.2.1 ---- veth ------------------------------------ 10.77.2.2
#
# Every address lives inside a namespace made here, so nothing of the machine's
# own network is touched and no outside address is ever reached. Each host runs
# an sshd of its own (key-only, our config, our host key) in a mount namespace
# where /root is a folder of its own (its home: what parallel transfers lands
# there) and /run a fresh tmpfs. The client's ssh reads only our ssh_config.
#
# hosts_up WORK  makes all of it; hosts_down removes it (also after a failure:
# call it from an EXIT trap). on_client CMD... runs a command on the client.

HOSTS_TAG="rv$$"
NS_CLIENT="${HOSTS_TAG}c"
NS_H1="${HOSTS_TAG}h1"
NS_H2="${HOSTS_TAG}h2"
HOSTS_WORK=""

hosts_can_run() {
    [ "$(id -u)" -eq 0 ] || { echo "needs root (network namespaces)"; return 1; }
    local tool
    for tool in ip sshd ssh ssh-keygen rsync parallel unshare jq; do
        command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || { echo "needs $tool"; return 1; }
    done
    ip netns add "${HOSTS_TAG}probe" 2>/dev/null || { echo "cannot make a network namespace here"; return 1; }
    # ip netns exec makes / a slave mount and each host mounts its own /root
    # and /run: refused where / is no mount point (a chroot) or mounts are not
    # allowed (a container).
    local why
    why=$(ip netns exec "${HOSTS_TAG}probe" unshare --mount --propagation private \
        sh -c 'mount -t tmpfs tmpfs /run' 2>&1)
    local status=$?
    ip netns del "${HOSTS_TAG}probe"
    [ $status -eq 0 ] || { echo "cannot make the hosts' mounts here: $(echo "$why" | head -1)"; return 1; }
}

# One host: namespace, its end of a veth pair, sshd.
_host_up() {
    local ns=$1 index=$2 name=$3
    local dir="$HOSTS_WORK/$name"
    mkdir -p "$dir/home/.ssh" "$dir/etc"
    ip netns add "$ns"
    ip link add "${HOSTS_TAG}v$index" type veth peer name "${HOSTS_TAG}p$index"
    ip link set "${HOSTS_TAG}v$index" netns "$NS_CLIENT"
    ip link set "${HOSTS_TAG}p$index" netns "$ns"
    ip -n "$NS_CLIENT" addr add "10.77.$index.1/24" dev "${HOSTS_TAG}v$index"
    ip -n "$NS_CLIENT" link set "${HOSTS_TAG}v$index" up
    ip -n "$ns" link set "${HOSTS_TAG}p$index" name eth0
    ip -n "$ns" addr add "10.77.$index.2/24" dev eth0
    ip -n "$ns" link set eth0 up
    ip -n "$ns" link set lo up

    ssh-keygen -q -t ed25519 -N '' -f "$dir/etc/host_key"
    cat > "$dir/etc/sshd_config" <<EOF
ListenAddress 10.77.$index.2
Port 22
HostKey $dir/etc/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $HOSTS_WORK/client/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
PrintMotd no
AcceptEnv LANG LC_*
SetEnv PATH=$HOSTS_WORK/bin:/usr/local/bin:/usr/bin:/bin
Subsystem sftp internal-sftp
MaxStartups 100
MaxSessions 100
EOF
    echo "render$index,10.77.$index.2 $(cut -d' ' -f1,2 "$dir/etc/host_key.pub")" >> "$HOSTS_WORK/client/known_hosts"
    # The host's own /root and /run, seen by its sshd and every session it starts.
    ip netns exec "$ns" unshare --mount --propagation private sh -c '
        mount --bind "$1/home" /root && mount -t tmpfs -o mode=755 tmpfs /run && mkdir -m 755 /run/sshd &&
        exec /usr/sbin/sshd -f "$1/etc/sshd_config" -E "$1/sshd.log"' sh "$dir"
    local tries=0
    until [ -s "$dir/sshd.pid" ]; do
        tries=$((tries + 1))
        [ $tries -le 100 ] || { echo "sshd of $name did not start:"; cat "$dir/sshd.log"; return 1; }
        sleep 0.1
    done
}

hosts_up() {
    HOSTS_WORK=$1
    mkdir -p "$HOSTS_WORK/client" "$HOSTS_WORK/bin"
    ssh-keygen -q -t ed25519 -N '' -f "$HOSTS_WORK/client/id"
    cp "$HOSTS_WORK/client/id.pub" "$HOSTS_WORK/client/authorized_keys"
    : > "$HOSTS_WORK/client/known_hosts"
    cat > "$HOSTS_WORK/client/ssh_config" <<EOF
Host render1
    HostName 10.77.1.2
Host render2
    HostName 10.77.2.2
Host *
    User root
    IdentityFile $HOSTS_WORK/client/id
    IdentitiesOnly yes
    IdentityAgent none
    BatchMode yes
    StrictHostKeyChecking yes
    UserKnownHostsFile $HOSTS_WORK/client/known_hosts
    GlobalKnownHostsFile /dev/null
    ControlMaster no
    ConnectTimeout 5
    # A host cut off is given up after about 10 s.
    ServerAliveInterval 1
    ServerAliveCountMax 10
    SendEnv LANG LC_*
EOF
    # parallel, rsync and the recipes' own ssh all use this one.
    printf '#!/bin/sh\nexec /usr/bin/ssh -F %s "$@"\n' "$HOSTS_WORK/client/ssh_config" > "$HOSTS_WORK/bin/ssh"
    chmod +x "$HOSTS_WORK/bin/ssh"
    ip netns add "$NS_CLIENT"
    ip -n "$NS_CLIENT" link set lo up
    _host_up "$NS_H1" 1 render1 || return 1
    _host_up "$NS_H2" 2 render2 || return 1
}

# Runs on the client, with our ssh first on PATH.
on_client() {
    ip netns exec "$NS_CLIENT" env PATH="$HOSTS_WORK/bin:$PATH" PARALLEL_SSH="$HOSTS_WORK/bin/ssh" "$@"
}

# Cuts a host off the network (its sessions stay, unreachable), and back.
host_cut() { ip -n "$NS_CLIENT" link set "${HOSTS_TAG}v$1" down; }
host_mend() { ip -n "$NS_CLIENT" link set "${HOSTS_TAG}v$1" up; }

hosts_down() {
    local name pid ns
    for name in render1 render2; do
        if [ -n "$HOSTS_WORK" ] && [ -s "$HOSTS_WORK/$name/sshd.pid" ]; then
            pid=$(cat "$HOSTS_WORK/$name/sshd.pid")
        fi
    done
    # Whatever still runs in a host's namespace (a session of a cut-off host).
    for ns in "$NS_H1" "$NS_H2" "$NS_CLIENT"; do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null
        done
    done
    sleep 0.2
    for ns in "$NS_H1" "$NS_H2" "$NS_CLIENT"; do
        ip netns del "$ns" 2>/dev/null # the veths go with their namespaces
    done
    return 0
}
