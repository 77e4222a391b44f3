#!/usr/bin/env python3
"""The built wrt84-servokit-cli as a script uses it: exit codes, and JSON read with a JSON parser.

  cli_shell_test.py local CLI VERSION BASH_COMPLETION
      Usage, help and version, a missing printer, the shell completion: no printer and no
      network needed.
  cli_shell_test.py loopback CLI VIRTUAL_PRINTER
      As root: virtual printers on loopback addresses of their own (127.253.x.y, 127.254.x.y):
      status, id, margins round trip, page count, settings, a printer of another make, an open
      cover, an unanswered prompt on a terminal ended by --timeout, Ctrl+C during a cleaning.
  cli_shell_test.py lab CLI
      Inside tests/lab/netns-lab.sh with three family printers and one of another make:
      discovery by broadcast and multicast, status of a printer with an open cover, margins
      round trip, page count.

Exit 0 when every check held, 1 otherwise, 77 when the part that needs root cannot run.
"""

import json
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

FAILURES = []
SKIPPED = 77


def check(name, condition, detail=""):
    if not condition:
        FAILURES.append(name)
        print(f"FAIL {name}" + (f"\n    {detail}" if detail else ""), file=sys.stderr)
    else:
        print(f"ok   {name}")


CONFIG_HOME = tempfile.mkdtemp(prefix="wrt84-cli-config-")


def environment(language="C.UTF-8"):
    env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANG")}
    env["LANG"] = language
    # A settings folder of the test's own, never the one of the person who runs it.
    env["XDG_CONFIG_HOME"] = CONFIG_HOME
    return env


class Cli:
    def __init__(self, binary, workdir):
        self.binary = binary
        self.workdir = workdir

    def run(self, *args, language="C.UTF-8", input=None, timeout=120):
        return subprocess.run([self.binary, *args], cwd=self.workdir, env=environment(language), input=input,
                              stdin=None if input is not None else subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=timeout)

    def json(self, name, *args, code=0):
        """Runs with --json; checks the exit code and that standard output is one JSON document."""
        result = self.run(*args, "--json")
        check(f"{name}: exit {code}", result.returncode == code,
              f"exit {result.returncode}; stderr: {result.stderr.strip()}")
        try:
            document = json.loads(result.stdout)
        except json.JSONDecodeError as error:
            check(f"{name}: standard output is JSON", False, f"{error}: {result.stdout!r}")
            return {}
        if code != 0:
            error = document.get("error", {})
            check(f"{name}: error object", error.get("exit_code") == code and error.get("message"), document)
        return document


def local_without_printer(cli, version, completion):
    result = cli.run("--version")
    check("--version", result.returncode == 0 and result.stdout.startswith(f"wrt84-servokit-cli {version} "),
          result.stdout)
    for option in ("--json", "--compact"):
        result = cli.run("--version", option)
        try:
            document = json.loads(result.stdout)
        except json.JSONDecodeError:
            document = {}
        check(f"--version {option}: JSON", result.returncode == 0 and document.get("version") == version,
              result.stdout)
    check("--version --compact: one line", result.stdout.count("\n") == 1, result.stdout)

    result = cli.run("help", "bogus")
    check("help bogus: exit 2, unknown command", result.returncode == 2 and "bogus" in result.stderr
          and not result.stdout, result.stderr)
    german = cli.run("--lang", "de", "--help")
    check("--help in German under --lang de", german.returncode == 0 and german.stdout.startswith("Aufruf:"),
          german.stdout[:80])
    usage = cli.run("--help").stdout.split("\n\n")[0]
    for option in ("--yes", "--record", "--settings-dir", "-V", "--quiet", "--compact", "--timeout"):
        check(f"usage line names {option}", option in usage, usage)

    result = cli.run("--lan", "127.0.0.1", "send-job", "-", input="")
    check("send-job - reads standard input: an empty one is refused before any printer",
          result.returncode == 1 and "standard input" in result.stderr, result.stderr)

    # The completion offers exactly the commands the help lists.
    overview = cli.run("--help").stdout
    listed = overview.split("Commands:\n")[1].split("\n\n")[0]
    commands = {line.split()[0] for line in listed.splitlines() if line.startswith("  ") and not line.startswith("   ")}
    script = (f"source {completion}; COMP_WORDS=(wrt84-servokit-cli ''); COMP_CWORD=1; "
              "_wrt84_servokit_cli; printf '%s\\n' \"${COMPREPLY[@]}\"")
    completed = subprocess.run(["bash", "-c", script], capture_output=True, text=True)
    offered = set(completed.stdout.split()) - {"version"}
    check("bash completion: the commands of the help", offered == commands,
          f"help: {sorted(commands)}; completion: {sorted(offered)}; {completed.stderr}")
    script = (f"source {completion}; COMP_WORDS=(wrt84-servokit-cli --usb clean ''); COMP_CWORD=3; "
              "_wrt84_servokit_cli; echo ${COMPREPLY[@]}")
    completed = subprocess.run(["bash", "-c", script], capture_output=True, text=True)
    check("bash completion: a command's words", completed.stdout.split() == ["auto", "strong"], completed.stdout)
    for args in (["--help"], ["help", "align"], ["align", "--help"], ["settings", "set", "--help"]):
        result = cli.run(*args)
        check(f"{' '.join(args)}: usage on stdout", result.returncode == 0 and "Usage" in result.stdout)
    # The overview sends check and fleet to a help of their own.
    for args, usage in ((["check", "--help"], "check --lan ADDRESS"), (["fleet", "help"], "fleet add ")):
        result = cli.run(*args)
        check(f"{' '.join(args)}: the help the overview names", result.returncode == 0 and usage in result.stdout,
              result.stdout + result.stderr)

    usage_cases = [
        ([], "no command"),
        (["frobnicate"], "frobnicate"),
        (["margins", "set", "4.25", "1"], "4.25"),
        (["settings", "set", "--pps", "low", "--password", "x"], "never taken from the command line"),
        (["clean", "medium"], "auto|strong"),
        (["list", "--usb"], "--usb"),
    ]
    for args, mention in usage_cases:
        result = cli.run(*args)
        check(f"usage error {args}: exit 2", result.returncode == 2, f"exit {result.returncode}")
        check(f"usage error {args}: stderr names it", mention in result.stderr and not result.stdout, result.stderr)

    german = cli.run("clean", "medium", language="de_DE.UTF-8")
    check("German from the locale", german.returncode == 2 and "keine Auswahl" in german.stderr, german.stderr)
    english = cli.run("clean", "medium", "--lang", "en", language="de_DE.UTF-8")
    check("--lang over the locale", "not a choice" in english.stderr, english.stderr)

    document = cli.json("a usage error", "margins", "set", "1", code=2)
    check("a usage error: kind", document.get("error", {}).get("kind") == "usage", document)
    document = cli.json("no saved port", "status", code=2)
    check("no saved port: kind", document.get("error", {}).get("kind") == "usage", document)
    document = cli.json("absent USB path", "--usb", "/dev/usb/wrt84-test-none", "status", code=3)
    check("absent USB path: kind", document.get("error", {}).get("kind") == "not_found", document)
    compact = cli.run("--usb", "/dev/usb/wrt84-test-none", "status", "--compact")
    check("--compact: one document on one line", compact.returncode == 3 and compact.stdout.count("\n") == 1
          and json.loads(compact.stdout).get("error", {}).get("kind") == "not_found", compact.stdout)
    quiet = cli.run("--usb", "/dev/usb/wrt84-test-none", "status", "--quiet")
    check("--quiet: the error alone", quiet.returncode == 3 and quiet.stderr.count("\n") == 1, quiet.stderr)
    document = cli.json("list", "list")
    check("list: printers is a list", isinstance(document.get("printers"), list), document)
    result = cli.run("--lan", "127.0.0.1", "send-job", "/nonexistent/job.prn")
    check("send-job of a missing file: exit 1 before any printer", result.returncode == 1, result.stderr)


class VirtualPrinter:
    def __init__(self, binary, address, profile_lines, workdir):
        self.address = address
        self.log_path = os.path.join(workdir, f"printer-{address}.log")
        profile = os.path.join(workdir, f"printer-{address}.profile")
        with open(profile, "w") as f:
            f.write("\n".join(profile_lines) + "\n")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([binary, "--address", address, "--no-broadcast", "--profile", profile],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True)
        if not self.wait_for_log("serving TCP port"):
            self.stop()
            with open(self.log_path) as f:
                raise RuntimeError(f"the virtual printer at {address} did not start: {f.read().strip()}")

    def wait_for_log(self, text, limit=30.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            with open(self.log_path) as f:
                if text in f.read():
                    return True
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        return False

    def control(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.log.close()


def loopback_address(first):
    # Addresses of this run alone: the other loopback tests stay below 127.251.
    pid = os.getpid()
    return f"127.{first}.{(pid >> 8) & 255}.{max(1, pid & 255)}"


def local_with_printers(cli, printer_binary, workdir):
    if os.geteuid() != 0:
        print("skip: the loopback printers need root (SNMP port 161)")
        return SKIPPED
    family = VirtualPrinter(printer_binary, loopback_address(253),
                            ["serial = TV84SHELL001", "page-count = 4321", "time.strong-cleaning = 600000"], workdir)
    try:
        foreign = VirtualPrinter(printer_binary, loopback_address(254),
                                 ["manufacturer = Otherworks", "model = Box 9"], workdir)
    except RuntimeError:
        family.stop()
        raise
    try:
        lan = ["--lan", family.address]
        status = cli.json("status", *lan, "status")
        check("status: serial", status.get("printer", {}).get("serial") == "TV84SHELL001", status)
        check("status: idle", status.get("state", {}).get("idle") is True, status)
        check("status: four cartridges", len(status.get("cartridges", [])) == 4, status)

        ident = cli.json("id", *lan, "id")
        check("id: firmware and MAC", ident.get("firmware") and ident.get("mac") not in (None, "?"), ident)

        cli.json("margins set", *lan, "margins", "set", "4.2", "-4.9")
        margins = cli.json("margins get", *lan, "margins", "get")
        check("margins round trip", margins.get("left_mm") == 4.2 and margins.get("top_mm") == -4.9, margins)

        pages = cli.json("page-count", *lan, "page-count")
        check("page-count", pages.get("page_count") == 4321, pages)

        # The port the window saved, in the folder --settings-dir names.
        saved = os.path.join(workdir, "shop")
        os.makedirs(os.path.join(saved, "wRT84Ref"))
        with open(os.path.join(saved, "wRT84Ref", "PortSetting.txt"), "w") as f:
            f.write(f"ETH:{family.address}\r\n")
        status = cli.json("the saved port of --settings-dir", "--settings-dir", saved, "status")
        check("the saved port: the printer", status.get("printer", {}).get("serial") == "TV84SHELL001", status)

        with tempfile.NamedTemporaryFile("w", dir=workdir, delete=False) as pw:
            pw.write("wrt84admin\n")
        os.chmod(pw.name, 0o600)
        cli.json("settings set", *lan, "settings", "set", "--pps", "high", "--slow-edge", "on",
                 "--password-file", pw.name)
        settings = cli.json("settings get", *lan, "settings", "get")
        check("settings round trip", settings.get("pps") == "high" and settings.get("slow_edge_detection") is True,
              settings)
        wrong = cli.run(*lan, "settings", "set", "--pps", "low", "--password-file", "-", input="not-the-password\n")
        check("wrong password: exit 6", wrong.returncode == 6, wrong.stderr)

        # The protocol log over the LAN: the frames in their blocks, the replies, the SNMP reading,
        # and never the password; standard output stays one JSON document.
        traced = cli.run(*lan, "--trace", "--json", "settings", "set", "--pps", "high", "--password-file", pw.name)
        check("--trace: exit 0", traced.returncode == 0, traced.stderr)
        trace = [line for line in traced.stderr.splitlines() if line.startswith("[") and " ms] lan " in line]
        check("--trace: the device-ID reading", any(" ms] lan < id MFG:Tarvelin;" in line for line in trace),
              traced.stderr)
        check("--trace: a query as its frame in the block",
              any(" ms] lan > query \\x1B%P" in line and "udw.quit;\\x1BE\\x1B%-12345X (+" in line
                  for line in trace), traced.stderr)
        check("--trace: the settings written", any(" ms] lan > cmd \\x1B%Pfm.push_value 3;" in line
                                                   for line in trace), traced.stderr)
        check("--trace: the replies", any(" ms] lan < reply " in line for line in trace), traced.stderr)
        check("--trace: every line stamped", all(line.split(" ms]")[0].strip("[ ").isdigit() for line in trace),
              trace)
        check("--trace: no password", "wrt84admin" not in traced.stderr + traced.stdout)
        try:
            json.loads(traced.stdout)
            check("--trace: standard output is JSON", True)
        except json.JSONDecodeError as error:
            check("--trace: standard output is JSON", False, f"{error}: {traced.stdout!r}")

        other = cli.json("another make", "--lan", foreign.address, "status", code=3)
        check("another make: kind", other.get("error", {}).get("kind") == "other_make", other)

        family.control("open-cover")
        covered = cli.json("open cover: status still answers", *lan, "status")
        check("open cover: state 8", covered.get("state", {}).get("code") == 8, covered)
        check("open cover: explanation", len(covered.get("state", {}).get("explanation", [])) == 1, covered)
        busy = cli.json("open cover: margins refused", *lan, "margins", "get", code=4)
        check("open cover: kind busy", busy.get("error", {}).get("kind") == "busy", busy)
        family.control("close-cover")

        # A prompt on a terminal that nobody answers ends at the bound of --timeout, not never.
        controller, terminal = pty.openpty()
        started = time.monotonic()
        waiting = subprocess.Popen([cli.binary, *lan, "--timeout", "2", "align", "1"], cwd=workdir, env=environment(),
                                   stdin=terminal, stdout=subprocess.PIPE, stderr=terminal, text=True)
        os.close(terminal)
        try:
            waiting.wait(timeout=60)
        except subprocess.TimeoutExpired:
            waiting.kill()
            waiting.wait()
        told = b""
        while select.select([controller], [], [], 0)[0]:
            try:
                chunk = os.read(controller, 4096)
            except OSError:
                break
            if not chunk:
                break
            told += chunk
        os.close(controller)
        check("an unanswered prompt: exit 124 at the bound", waiting.returncode == 124
              and time.monotonic() - started < 30, f"exit {waiting.returncode}; {told[-300:]!r}")
        check("an unanswered prompt: it was asked", b"[y/N]" in told, told[-300:])

        # Ctrl+C once the printer has taken the cleaning request: the tool ends as cancelled.
        routine = subprocess.Popen([cli.binary, *lan, "clean", "strong"], cwd=workdir, env=environment(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        started = family.wait_for_log("fm.push_value 9;", limit=60)
        check("Ctrl+C: the cleaning was requested", started)
        routine.send_signal(signal.SIGINT)
        out, err = routine.communicate(timeout=120)
        check("Ctrl+C: exit 130", routine.returncode == 130, f"exit {routine.returncode}; {err}")
        check("Ctrl+C: told as the window tells a Cancel", "was cancelled" in err, err)
    finally:
        family.stop()
        foreign.stop()
    return 0


def lab(cli):
    serials = {os.environ[f"WRT84_LAB_SERIAL{i}"] for i in (1, 2, 3)}
    addresses = set(os.environ["WRT84_LAB_PRINTERS"].split())
    for probe in ([], ["--multicast"]):
        found = cli.json(f"discover {probe}", "discover", *probe)
        printers = found.get("printers", [])
        check(f"discover {probe}: exactly the three family printers",
              {p.get("serial") for p in printers} == serials and {p.get("address") for p in printers} == addresses
              and len(printers) == 3, found)

    first = ["--lan", os.environ["WRT84_LAB_PRINTER1"]]
    with open(os.path.join(os.environ["WRT84_LAB_DIR"], "printer1.ctl"), "w") as ctl:
        ctl.write("open-cover\n")
    status = {}
    for _ in range(100):  # the printer reads its control channel on its own
        status = cli.json("status with an open cover", *first, "status")
        if status.get("state", {}).get("code") == 8:
            break
        time.sleep(0.05)
    check("status: open cover is state 8", status.get("state", {}).get("code") == 8, status)
    check("status: not idle", status.get("state", {}).get("idle") is False, status)
    with open(os.path.join(os.environ["WRT84_LAB_DIR"], "printer1.ctl"), "w") as ctl:
        ctl.write("close-cover\n")

    second = ["--lan", os.environ["WRT84_LAB_PRINTER2"]]
    cli.json("margins set", *second, "margins", "set", "-2.5", "12.3")
    margins = cli.json("margins get", *second, "margins", "get")
    check("margins round trip", margins.get("left_mm") == -2.5 and margins.get("top_mm") == 12.3, margins)
    pages = cli.json("page-count", *second, "page-count")
    check("page-count is a number", isinstance(pages.get("page_count"), int), pages)
    return 0


def main():
    mode = sys.argv[1]
    with tempfile.TemporaryDirectory() as workdir:
        cli = Cli(os.path.abspath(sys.argv[2]), workdir)
        if mode == "local":
            local_without_printer(cli, sys.argv[3], os.path.abspath(sys.argv[4]))
            outcome = 0
        elif mode == "loopback":
            outcome = local_with_printers(cli, os.path.abspath(sys.argv[3]), workdir)
        else:
            outcome = lab(cli)
    if FAILURES:
        print(f"{len(FAILURES)} checks failed", file=sys.stderr)
        return 1
    return outcome


if __name__ == "__main__":
    try:
        status = main()
    finally:
        shutil.rmtree(CONFIG_HOME, ignore_errors=True)
    sys.exit(status)
