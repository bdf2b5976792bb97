#!/usr/bin/env python3
"""Records which functions of our shipped binaries run until the login window is shown and idle,
and writes them as link orders under cmake/startup_order/, run by hand after changes that move
the start-up's code much:

    scripts/record_startup_order.py [build folder, default build]

The build folder is a plain build with the benchmarks (scripts/build.sh). Valgrind names only
the functions in a binary's .text section, so the script first links the ordered binaries
without their orders (-DTALVO_STARTUP_ORDER=OFF: only their links change), records, and links
them again with the new orders.

The program runs under Valgrind's callgrind (Debian package: valgrind), headless, with the window
probe of the end-to-end tests preloaded, twice: in a fresh home and data folder (a first start)
and in one with a remembered login (a returning user's, written by the benchmarks' program
remembered_login), whose window is filled from the login records. Once the probe has reported
the login window and the program has settled, callgrind dumps what has run so far; the functions
of each listed binary that ran in either start go into its order, sorted by name so that a new
recording shows as a readable diff.

talvo_shipped_link (cmake/TalvoHelpers.cmake) hands a binary's order to the linker. The code is
compiled with one section per function, and the order gathers the listed ones at the start of
the code, so the pages the start-up faults in (and the 64 to 128 KiB the kernel maps around each
fault) hold start-up code instead of the room window's. A stale order breaks nothing: a name no
longer built matches no section, and code that is new to the start-up lands in the rest of the
code as it would without an order.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ORDER_DIR = ROOT / "cmake" / "startup_order"
# The binaries ordered: file name in the program folder -> CMake target.
ORDERED = {"talvo": "talvo", "libnim.so": "nim", "libnim_ruzerazo.so": "nim_ruzerazo"}
SHOWN_TIMEOUT_S = 600  # callgrind runs the program some 50 times slower
SETTLE_TIMEOUT_S = 180
SETTLE_WINDOW_S = 2.0
SETTLED_CPU_SHARE = 0.15  # busy below this share of one core over a window: settled
SECTION_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.$]*$")


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for(condition, timeout_s, what):
    deadline = time.monotonic() + timeout_s
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"record_startup_order: timed out waiting for {what}")
        time.sleep(0.2)


def run_program(bin_dir, work, remembered):
    work.mkdir()
    for sub in ("home", "data", "run"):
        (work / sub).mkdir(mode=0o700)
    shown = work / "shown"
    folders = dict(os.environ, HOME=str(work / "home"), XDG_DATA_HOME=str(work / "data"),
                   XDG_RUNTIME_DIR=str(work / "run"))
    if remembered:
        subprocess.run([str(bin_dir / "remembered_login")], env=folders, check=True)
    env = dict(folders, QT_QPA_PLATFORM="offscreen", TALVO_PROBE_SHOWN_FILE=str(shown),
               LD_PRELOAD=str(bin_dir / "libtalvo_window_probe.so"))
    out = open(work / "out.txt", "w")
    valgrind = subprocess.Popen(
        ["valgrind", "--tool=callgrind", "--demangle=no",
         f"--callgrind-out-file={work}/callgrind.%p", str(bin_dir / "talvo")],
        env=env, stdout=out, stderr=subprocess.STDOUT)
    try:
        wait_for(lambda: (shown.exists() and shown.stat().st_size > 0) or valgrind.poll() is not None,
                 SHOWN_TIMEOUT_S, "the login window")
        if valgrind.poll() is not None:
            sys.exit(f"record_startup_order: the program ended early, see {work}/out.txt")
        # Settled: the program's own work after the window (the IM SDK's start, the form's
        # fill) is done when it stays near idle for a window of time.
        deadline = time.monotonic() + SETTLE_TIMEOUT_S
        before = cpu_seconds(valgrind.pid)
        while True:
            time.sleep(SETTLE_WINDOW_S)
            now = cpu_seconds(valgrind.pid)
            if now - before < SETTLE_WINDOW_S * SETTLED_CPU_SHARE:
                break
            if time.monotonic() > deadline:
                sys.exit("record_startup_order: the program did not settle after the window")
            before = now
        dump = work / f"callgrind.{valgrind.pid}.1"
        subprocess.run(["callgrind_control", "--dump", str(valgrind.pid)], check=True,
                       stdout=subprocess.DEVNULL)
        wait_for(lambda: dump.exists() and "\ntotals:" in dump.read_text(errors="replace"),
                 60, "callgrind's dump")
        return dump
    finally:
        if valgrind.poll() is None:
            valgrind.send_signal(signal.SIGTERM)
            valgrind.wait(timeout=120)


def functions_by_object(dump):
    """The functions with cost in each object, as callgrind names them (mangled)."""
    objects, names = {}, {}
    found = {}
    current_object = None

    def resolve(rest, table):
        m = re.match(r"\((\d+)\)(?: (.*))?$", rest)
        if not m:
            return rest
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table.get(m.group(1))

    for line in dump.read_text(errors="replace").splitlines():
        if line.startswith("ob="):
            current_object = resolve(line[3:], objects)
        elif line.startswith("cob="):
            resolve(line[4:], objects)
        elif line.startswith("cfn="):
            resolve(line[4:], names)
        elif line.startswith("fn="):
            name = resolve(line[3:], names)
            if current_object and name:
                # callgrind marks recursion levels as name'2.
                found.setdefault(current_object, set()).add(re.sub(r"'\d+$", "", name))
    return found


def with_aliases(binary, names):
    """The names with every other name of the same code: a constructor or destructor whose
    complete and base object versions are one body has its section under one of the names,
    and callgrind may report the other."""
    by_address, address_of = {}, {}
    listing = subprocess.run(["nm", "--defined-only", str(binary)], check=True,
                             capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            by_address.setdefault(fields[0], set()).add(fields[2])
            address_of[fields[2]] = fields[0]
    result = set(names)
    for name in names:
        result |= by_address.get(address_of.get(name), set())
    return result


def write_order(target, names):
    path = ORDER_DIR / f"{target}.ld"
    lines = [
        f"/* Start-up order of {target}: the functions that ran until the login window was shown",
        "   and the program idle, at a first start and at a returning user's, written by",
        "   scripts/record_startup_order.py. The linker adds it to its default script",
        "   (cmake/TalvoHelpers.cmake, talvo_shipped_link). */",
        "SECTIONS",
        "{",
        "  .text.startup_order :",
        "  {",
    ]
    lines += [f'    *(".text.{name}")' for name in sorted(names)]
    lines += ["  }", "}", "INSERT BEFORE .text;", ""]
    path.write_text("\n".join(lines))
    print(f"{path.relative_to(ROOT)}: {len(names)} functions")


def link(build_dir, ordered):
    subprocess.run(["cmake", f"-DTALVO_STARTUP_ORDER={'ON' if ordered else 'OFF'}", str(build_dir)],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "talvo", "remembered_login",
                    "talvo_window_probe"], check=True, stdout=subprocess.DEVNULL)


def record(bin_dir):
    """The functions of each object that ran in either start."""
    if b".text.startup_order" in subprocess.run(["readelf", "-SW", str(bin_dir / "talvo")],
                                                check=True, capture_output=True).stdout:
        sys.exit("record_startup_order: the program was linked with an order")
    found = {}
    with tempfile.TemporaryDirectory(prefix="talvo_startup_order_") as tmp:
        for start, remembered in (("first", False), ("returning", True)):
            dump = run_program(bin_dir, Path(tmp) / start, remembered)
            for object_path, names in functions_by_object(dump).items():
                found.setdefault(object_path, set()).update(names)
    return found


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
    bin_dir = build_dir / "bin"
    for tool in ("valgrind", "callgrind_control"):
        if subprocess.run(["which", tool], stdout=subprocess.DEVNULL).returncode:
            sys.exit(f"record_startup_order: {tool} is needed (Debian package: valgrind)")
    ORDER_DIR.mkdir(exist_ok=True)
    link(build_dir, ordered=False)
    try:
        for object_path, names in sorted(record(bin_dir).items()):
            target = ORDERED.get(Path(object_path).name)
            if target and Path(object_path).parent == bin_dir:
                names = with_aliases(object_path, names)
                write_order(target, {n for n in names if SECTION_NAME.match(n)})
    finally:
        link(build_dir, ordered=True)


if __name__ == "__main__":
    main()
