#!/usr/bin/env python3
"""wrt84-servokit-cli check against virtual printers on loopback addresses of this run.

    check_test.py CLI VIRTUAL_PRINTER

The single-printer query asks port 161, so the printers need root (else 77). Each case sets the
printer's state through its control channel, runs the check and compares the exit status and
the status line's start; the performance data must hold every cartridge and the state.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from virtual_lan import Printer, check, loopback, outcome


def main():
    cli, printer_binary = sys.argv[1:3]
    if os.geteuid() != 0:
        print("skip: the loopback printers need root (SNMP port 161)")
        return 77
    workdir = tempfile.mkdtemp(prefix="wrt84-check-test-")
    family = Printer(printer_binary, loopback(245), {"serial": "TV84CHECK01"}, workdir)
    foreign = Printer(printer_binary, loopback(246), {"manufacturer": "Otherworks", "model": "Box 9"}, workdir)
    try:
        def run(*arguments):
            result = subprocess.run([cli, *arguments], capture_output=True, text=True, timeout=60,
                                    env={**os.environ, "HOME": workdir, "XDG_CONFIG_HOME": workdir})
            return result.returncode, result.stdout

        lan = ["--lan", family.address]
        cases = [
            ("idle", [], 0, "WRT84 OK - TV84CHECK01 at " + family.address + ": IDLE"),
            ("cyan low", ["set ink.C 15"], 1, "WRT84 WARNING - TV84CHECK01"),
            ("cyan low, a stricter warning", ["set ink.C 15"], 0, "WRT84 OK", ["--warning", "15"]),
            ("cyan nearly empty", ["set ink.C 4"], 2, "WRT84 CRITICAL - TV84CHECK01"),
            ("jammed", ["set ink.C 80", "jam"], 2, "WRT84 CRITICAL - TV84CHECK01 at " + family.address +
             ": MEDIA JAM (state 14)"),
            ("switched off", ["clear-jam", "power-off"], 3, "WRT84 UNKNOWN - " + family.address +
             " does not answer"),
        ]
        for name, commands, status, start, *extra in cases:
            for command in commands:
                family.control(command)
            code, out = run("check", *lan, *(extra[0] if extra else []))
            lines = out.splitlines()
            check(f"{name}: exit {status}", code == status, f"exit {code}: {out!r}")
            check(f"{name}: one line", len(lines) == 1, out)
            check(f"{name}: {start!r}", out.startswith(start), out)
            if status != 3:
                performance = out.split(" | ", 1)[1] if " | " in out else ""
                check(f"{name}: performance data of every cartridge and the state",
                      all(re.search(rf"\bink_{c}=(\d+%|U);", performance) for c in "KCMY") and
                      re.search(r"\bstate=\d+;", performance), performance)
        code, out = run("check", "--lan", foreign.address)
        check("another make: UNKNOWN", code == 3 and out.startswith("WRT84 UNKNOWN - ") and "not a printer" in out,
              f"exit {code}: {out!r}")
        code, out = run("--lan", foreign.address, "check", "--warning", "5", "--critical", "10")
        check("a wrong command line: UNKNOWN", code == 3 and out.startswith("WRT84 UNKNOWN - check: "),
              f"exit {code}: {out!r}")
    finally:
        family.stop()
        foreign.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
