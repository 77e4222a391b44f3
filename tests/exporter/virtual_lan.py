"""What the exporter's script tests share: checks that count failures, free loopback ports and
addresses of this run, and a virtual printer process with its control channel and log."""

import os
import socket
import subprocess
import time
import urllib.error

failures = []


def check(name, condition, detail=""):
    print(("ok: " if condition else "FAIL: ") + name + ("" if condition else f" ({detail})"))
    if not condition:
        failures.append(name)


def outcome():
    """The exit status after the checks, with the count of those that failed."""
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def loopback(first):
    """An address of this run alone (the other loopback tests use other first bytes)."""
    pid = os.getpid()
    return f"127.{first}.{(pid >> 8) & 255}.{max(1, pid & 255)}"


def wait_for(what, probe, limit=60.0):
    end = time.monotonic() + limit
    last = None
    while time.monotonic() < end:
        try:
            last = probe()
            if last:
                return last
        except (OSError, urllib.error.URLError, ValueError, KeyError) as error:
            last = error
        time.sleep(0.25)
    raise RuntimeError(f"timed out waiting for {what}: {last}")


class Printer:
    """wrt84-virtual-printer at `address` with a profile of `key = value` lines; SNMP on
    `snmp_port` (None: 161, which needs root)."""

    def __init__(self, binary, address, profile, workdir, snmp_port=None):
        self.address = address
        self.log_path = os.path.join(workdir, f"printer-{address}.log")
        profile_path = os.path.join(workdir, f"printer-{address}.profile")
        with open(profile_path, "w") as f:
            f.write("\n".join(f"{k} = {v}" for k, v in profile.items()) + "\n")
        self.log = open(self.log_path, "w")
        command = [binary, "--address", address, "--no-broadcast", "--tcp-port", str(free_port()),
                   "--profile", profile_path]
        if snmp_port:
            command += ["--snmp-port", str(snmp_port)]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log,
                                        text=True)
        try:
            wait_for(f"the printer at {address}",
                     lambda: "serving TCP port" in self.read_log() or self.process.poll() is not None, 30)
        finally:
            if self.process.poll() is not None:
                self.log.close()
                raise RuntimeError(f"the virtual printer at {address} did not start: {self.read_log().strip()}")

    def read_log(self):
        with open(self.log_path) as f:
            return f.read()

    def snmp_lines(self):
        return sum(1 for line in self.read_log().splitlines() if " snmp " in line)

    def control(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.log.close()
