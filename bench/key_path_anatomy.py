#!/usr/bin/env python3
"""The anatomy of one switch, from what bench/key_path_anatomy.sh recorded.

    bench/key_path_anatomy.py RESULTS_DIR [--timeline N]

RESULTS_DIR holds perf.txt (perf script of the X servers', the window
managers', winhop's and the minimal switchers' system calls and scheduling),
switches.tsv (the probe's samples, variants named "DESKTOP: VARIANT", and
their CLOCK_MONOTONIC stamps), sockets (ss -xp, to tell whose connection each
of the X server's descriptors is) and per desktop DESKTOP.info (its pids) and
DESKTOP.trace (winhop's own marks). For every sample it finds the same
landmarks, prints the median and 10th-90th percentile of each step per
desktop and variant, and with --timeline N prints sample N of each event by
event. It measures and judges nothing.
"""
import bisect
import collections
import re
import statistics
import sys

SYSCALLS = {0: "read", 1: "write", 3: "close", 7: "poll", 20: "writev", 46: "sendmsg",
            47: "recvmsg", 202: "futex", 232: "epoll_wait", 257: "openat", 262: "newfstatat",
            271: "ppoll", 281: "epoll_pwait", 290: "eventfd2", 45: "recvfrom", 44: "sendto"}
READS = {"read", "recvmsg", "recvfrom"}
WRITES = {"write", "writev", "sendmsg", "sendto"}
WAITS = {"poll", "ppoll", "epoll_wait", "epoll_pwait", "select", "pselect6"}


class Call:
    __slots__ = ("tid", "name", "args", "enter", "exit", "ret")

    def __init__(self, tid, name, args, enter):
        self.tid, self.name, self.args, self.enter = tid, name, args, enter
        self.exit, self.ret = None, None

    def fd(self):
        return int(self.args[0], 16) if self.args else -1


def load_perf(path):
    """System calls (entered and left) and scheduler events, by thread."""
    calls = collections.defaultdict(list)
    open_calls = {}
    wakeups = []   # (time, waker tid, woken tid, woken comm)
    switches = []  # (time, previous tid, next tid)
    line_re = re.compile(r"\s*(\d+)\s+(\d+)\.(\d+):\s+(\S+):\s*(.*)")
    for line in open(path, errors="replace"):
        m = line_re.match(line)
        if not m:
            continue
        tid, t = int(m.group(1)), int(m.group(2)) * 10**9 + int(m.group(3).ljust(9, "0")[:9])
        event, rest = m.group(4), m.group(5)
        if event == "raw_syscalls:sys_enter":
            n = re.match(r"NR (\d+) \(([^)]*)\)", rest)
            if not n:
                continue
            name = SYSCALLS.get(int(n.group(1)), "nr" + n.group(1))
            call = Call(tid, name, [a.strip() for a in n.group(2).split(",")], t)
            open_calls[tid] = call
            calls[tid].append(call)
        elif event == "raw_syscalls:sys_exit":
            call = open_calls.pop(tid, None)
            n = re.match(r"NR (\d+) = (-?\d+)", rest)
            if call and n:
                call.exit, call.ret = t, int(n.group(2))
        elif event == "sched:sched_wakeup":
            n = re.search(r"comm=(.*?) pid=(\d+)", rest)
            if n:
                wakeups.append((t, tid, int(n.group(2)), n.group(1)))
        elif event == "sched:sched_switch":
            n = re.search(r"prev_pid=(\d+).*next_pid=(\d+)", rest)
            if n:
                switches.append((t, int(n.group(1)), int(n.group(2))))
    for tid in calls:
        calls[tid] = [c for c in calls[tid] if c.exit is not None]
    return calls, wakeups, switches


def load_marks(path):
    marks = []
    try:
        for line in open(path):
            t, tid, what, value = line.split()
            marks.append((int(t), int(tid), what, int(value)))
    except FileNotFoundError:
        pass
    marks.sort()
    return marks


def load_sockets(path, xvfb):
    """(the program's descriptor, the X server's) of each program's X connections, lowest first."""
    owner = {}
    for line in open(path):
        m = re.search(r"\s(\d+)\s+\*\s+(\d+)\s+users:\(\(\"([^\"]+)\",pid=(\d+),fd=(\d+)\)", line)
        if m:
            owner[int(m.group(1))] = (int(m.group(4)), int(m.group(5)), int(m.group(2)))
    server = {}
    for inode, (pid, fd, peer) in owner.items():
        if pid != xvfb or peer not in owner:
            continue
        peer_pid, peer_fd, _ = owner[peer]
        server.setdefault(peer_pid, []).append((peer_fd, fd))
    return {pid: sorted(fds) for pid, fds in server.items()}


class Timeline:
    def __init__(self, calls):
        self.calls = calls
        self.starts = {tid: [c.enter for c in cs] for tid, cs in calls.items()}

    def after(self, tid, t, test, limit=None):
        """The first call of `tid` entered at or after t that passes `test`."""
        cs = self.calls.get(tid, [])
        i = bisect.bisect_left(self.starts.get(tid, []), t)
        for c in cs[i:]:
            if limit is not None and c.enter > limit:
                return None
            if test(c):
                return c
        return None

    def left_after(self, tid, t, test, limit=None):
        """The first call of `tid` left at or after t that passes `test`."""
        cs = self.calls.get(tid, [])
        i = max(0, bisect.bisect_left(self.starts.get(tid, []), t) - 1)
        for c in cs[i:]:
            if limit is not None and c.enter > limit:
                return None
            if c.exit >= t and test(c):
                return c
        return None

    def between(self, tid, a, b):
        cs = self.calls.get(tid, [])
        i = bisect.bisect_left(self.starts.get(tid, []), a)
        return [c for c in cs[i:] if c.enter < b]


def first_mark(marks, times, t, what, tid=None, limit=None):
    i = bisect.bisect_left(times, t)
    for m in marks[i:]:
        if limit is not None and m[0] > limit:
            return None
        if m[2] == what and (tid is None or m[1] == tid):
            return m[0]
    return None


def landmarks(tl, marks, mark_times, wakeups, wake_times, pids, fds, variant, start, done):
    """Times of the steps of one sample, None where a step was not found."""
    xvfb, wm = pids["xvfb"], pids["wm"]
    wm_fds = {server for _, server in fds.get(wm, [])}
    L = collections.OrderedDict()
    L["probe sends the key"] = start
    if variant == "wm-request":
        read = tl.left_after(xvfb, start, lambda c: c.name in READS and c.ret > 0, done)
        L["server reads the request"] = read and read.exit
        request_read = read
    else:
        switcher = pids["winhop" if variant == "winhop" else "minimal"]
        if variant == "winhop":
            marks, mark_times = marks[switcher], mark_times[switcher]
        # The first connection a program opens: winhop's own, before Qt's.
        client_fd, server_fd = fds.get(switcher, [(None, None)])[0]
        read = tl.left_after(xvfb, start, lambda c: c.name in READS and c.ret > 0, done)
        L["server reads the key"] = read and read.exit
        if not read:
            return L
        key = tl.after(xvfb, read.exit, lambda c: c.name in WRITES and c.fd() == server_fd, done)
        L["key event leaves the server"] = key and key.enter
        if not key:
            return L
        woken = tl.left_after(switcher, key.enter, lambda c: c.name in WAITS, done)
        L["switcher's poll returns"] = woken and woken.exit
        if variant == "winhop" and woken:
            for what, label in (("socket-readable", "Qt dispatches the socket notifier"),
                                ("key-press", "key event in hand (read, dispatched)"),
                                ("logic", "logic called"),
                                ("logic-done", "logic returns")):
                L[label] = first_mark(marks, mark_times, woken.exit, what, switcher, done)
        got = tl.left_after(switcher, key.enter, lambda c: c.name in READS and c.ret > 0, done)
        L["event read from the socket"] = got and got.exit
        request = tl.after(switcher, key.enter, lambda c: c.name in WRITES and c.fd() == client_fd and c.ret >= 44, done)
        L["activation request leaves the switcher"] = request and request.enter
        if request:
            L["its write returns"] = request.exit
        if variant == "winhop":
            answered = first_mark(marks, mark_times, key.enter, "key-answered", switcher, done)
            L["AllowEvents written (key answered)"] = answered
        if not request:
            return L
        request_read = tl.left_after(xvfb, request.enter,
                                     lambda c: c.name in READS and c.fd() == server_fd and c.ret > 0, done)
        L["server reads the request"] = request_read and request_read.exit
    if not request_read:
        return L
    forward = tl.after(xvfb, request_read.exit, lambda c: c.name in WRITES and c.fd() in wm_fds, done)
    L["server tells the window manager"] = forward and forward.enter
    if forward:
        wm_read = tl.left_after(wm, forward.enter, lambda c: c.name in READS and c.ret > 0, done)
        L["window manager reads it"] = wm_read and wm_read.exit
    L["probe sees _NET_ACTIVE_WINDOW"] = done
    return L


# Each step, timed from the landmark named beside it; a landmark a variant
# lacks is skipped.
STEPS = [
    ("server reads the key", "probe sends the key"),
    ("key event leaves the server", "server reads the key"),
    ("switcher's poll returns", "key event leaves the server"),
    ("Qt dispatches the socket notifier", "switcher's poll returns"),
    ("event read from the socket", "switcher's poll returns"),
    ("key event in hand (read, dispatched)", "Qt dispatches the socket notifier"),
    ("logic called", "key event in hand (read, dispatched)"),
    ("activation request leaves the switcher", "logic called"),
    ("activation request leaves the switcher", "event read from the socket"),
    ("its write returns", "activation request leaves the switcher"),
    ("logic returns", "its write returns"),
    ("logic returns", "logic called"),
    ("AllowEvents written (key answered)", "logic returns"),
    ("server reads the request", "its write returns"),
    ("server reads the request", "probe sends the key"),
    ("server tells the window manager", "server reads the request"),
    ("window manager reads it", "server tells the window manager"),
    ("probe sees _NET_ACTIVE_WINDOW", "window manager reads it"),
]


def percentile(values, p):
    values = sorted(values)
    return values[int(p * (len(values) - 1))]


def load_info(path):
    info = {}
    for line in open(path):
        for word in line.split():
            if "=" in word:
                k, v = word.split("=", 1)
                info[k] = v
    return {"xvfb": int(info["xvfb_pid"]), "wm": int(info["wm_pid"]), "winhop": int(info["winhop_pid"]),
            "minimal": int(info["minimal_pid"])}


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    d = sys.argv[1]
    timeline_at = None
    if "--timeline" in sys.argv:
        timeline_at = int(sys.argv[sys.argv.index("--timeline") + 1])
    stamps = collections.OrderedDict()
    for line in open(d + "/switches.tsv"):
        f = line.rstrip("\n").split("\t")
        if f[0] == "stamp":
            desktop, variant = f[1].split(": ", 1)
            stamps.setdefault((desktop, variant), []).append((int(f[2]), int(f[3])))
    desktops = {desktop: load_info(f"{d}/{desktop}.info") for desktop, _ in stamps}
    calls, wakeups, switches = load_perf(d + "/perf.txt")
    tl = Timeline(calls)
    wake_times = [w[0] for w in wakeups]
    names, marks, mark_times, fds = {}, {}, {}, {}
    for desktop, pids in desktops.items():
        fds[desktop] = load_sockets(d + "/sockets", pids["xvfb"])
        m = load_marks(f"{d}/{desktop}.trace")
        marks[pids["winhop"]], mark_times[pids["winhop"]] = m, [x[0] for x in m]
        names.update({pids["xvfb"]: f"{desktop} X server", pids["wm"]: f"{desktop} window manager",
                      pids["winhop"]: f"{desktop} winhop", pids["minimal"]: f"{desktop} minimal switcher"})

    print("Steps of one switch: median (10th-90th percentile) in microseconds, each step from the landmark")
    print("beside it in the same sample, and the median time from the key leaving the server.\n")
    for (desktop, variant), samples in stamps.items():
        pids = desktops[desktop]
        steps = collections.OrderedDict()
        sums = collections.defaultdict(list)
        extra = collections.defaultdict(list)
        sources = {}
        for start, done in samples:
            L = landmarks(tl, marks, mark_times, wakeups, wake_times, pids, fds[desktop], variant, start, done)
            key_left = L.get("key event leaves the server")
            done_steps = set()
            for label, since in STEPS:
                t, t0 = L.get(label), L.get(since)
                if label in done_steps or t is None or t0 is None or t < t0:
                    continue
                done_steps.add(label)
                steps.setdefault(label, []).append((t - t0) / 1000)
                sources.setdefault(label, since)
            for label, t in L.items():
                if key_left is not None and t is not None and t >= key_left and label != "key event leaves the server":
                    sums[label].append((t - key_left) / 1000)
            switcher = {"winhop": pids["winhop"], "minimal-switcher": pids["minimal"]}.get(variant)
            request_left = L.get("activation request leaves the switcher")
            woken = L.get("switcher's poll returns")
            if woken and request_left and request_left > woken:
                extra["the switcher's own time: its poll returns to the request (µs)"].append(
                    (request_left - woken) / 1000)
            if switcher and key_left and request_left:
                between = tl.between(switcher, key_left, request_left)
                extra["system calls of the switcher's thread, key to request"].append(len(between))
                extra["of them writes (flushes)"].append(sum(c.name in WRITES for c in between))
                others = [w for w in wakeups[bisect.bisect_left(wake_times, key_left):
                                             bisect.bisect_left(wake_times, request_left)]
                          if w[2] in calls and w[2] != switcher and w[2] not in names]
                extra["other threads of the switcher woken meanwhile"].append(len(others))
        print(f"### {desktop}: {variant} (n = {len(samples)})\n")
        print("| step | from | step time | since the key left the server |")
        print("|---|---|---|---|")
        order = sorted(steps, key=lambda label: statistics.median(sums[label]) if sums.get(label) else -1)
        for label in order:
            values = steps[label]
            since = sums.get(label)
            s = f"{statistics.median(since):.1f}" if since else ""
            print(f"| {label} | {sources[label]} | {statistics.median(values):.1f} ({percentile(values, .1):.1f}-"
                  f"{percentile(values, .9):.1f}) | {s} |")
        for label, values in extra.items():
            print(f"| {label} | | {statistics.median(values):.4g} (max {max(values):.4g}) | |")
        print()
        if timeline_at is not None and timeline_at < len(samples):
            start, done = samples[timeline_at]
            print(f"Sample {timeline_at}, event by event (µs from the probe's key):\n")
            events = []
            for tid in calls:
                for c in tl.between(tid, start - 20000, done + 1):
                    events.append((c.enter, f"{names.get(tid, tid)} {c.name}({', '.join(c.args[:1])}) "
                                            f"= {c.ret}, {(c.exit - c.enter) / 1000:.1f} µs"))
            m, mt = marks[pids["winhop"]], mark_times[pids["winhop"]]
            for t, tid, what, value in m[bisect.bisect_left(mt, start - 20000):bisect.bisect_left(mt, done + 1)]:
                events.append((t, f"{names.get(tid, tid)} mark {what} {value}"))
            for t, waker, woken, comm in wakeups[bisect.bisect_left(wake_times, start - 20000):
                                                 bisect.bisect_left(wake_times, done + 1)]:
                events.append((t, f"{names.get(waker, waker)} wakes {comm} {woken}"))
            for t, text in sorted(events):
                print(f"    {(t - start) / 1000:8.1f}  {text}")
            print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
