#!/usr/bin/env python3
"""The exporter scraped by a real Prometheus.

    prometheus_test.py EXPORTER VIRTUAL_PRINTER SEED_FLEET SOURCE_DIR

Three virtual printers on loopback addresses of this run (a non-privileged SNMP port, so no
root is needed) are in the fleet database; a fourth is in no configuration and must never be
asked. Prometheus runs with the shipped example configuration, pointed at them, on a free
loopback port with its storage in a temporary folder. The values read back through its HTTP API
are compared with the printers' profiles, also after one printer is switched off. Bad requests
get a 4xx and reach no printer. Exits 77 when prometheus or promtool is missing.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

from virtual_lan import Printer, check, failures, free_port, loopback, outcome, wait_for


def http(url, method="GET", headers=None, data=None, timeout=10):
    request = urllib.request.Request(url, method=method, headers=headers or {}, data=data)
    try:
        with urllib.request.urlopen(request, timeout=timeout) as response:
            return response.status, response.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode()


def raw_request(port, data):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(data)
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    return reply.decode(errors="replace")


def main():
    exporter, printer_binary, seed, source = sys.argv[1:5]
    prometheus, promtool = shutil.which("prometheus"), shutil.which("promtool")
    if not prometheus or not promtool:
        print("skip: prometheus and promtool are needed (scripts/install-deps.sh test)")
        return 77
    monitoring = os.path.join(source, "packaging", "monitoring")
    workdir = tempfile.mkdtemp(prefix="wrt84-exporter-test-")
    processes, printers = [], []
    try:
        snmp_port = free_port(socket.SOCK_DGRAM)
        profiles = {
            loopback(241): {"serial": "TV84PROM001", "ink.K": 80, "ink.C": 5, "ink.M": 60, "ink.Y": 100},
            loopback(242): {"serial": "TV84PROM002", "ink.K": 30, "ink.C": 40, "ink.M": 50, "ink.Y": 60},
            loopback(243): {"serial": "TV84PROM003", "ink.K": 12, "ink.C": 34, "ink.M": 56, "ink.Y": 78},
        }
        for address, profile in profiles.items():
            printers.append(Printer(printer_binary, address, profile, workdir, snmp_port))
        outsider = Printer(printer_binary, loopback(244), {"serial": "TV84PROM404"}, workdir, snmp_port)
        printers.append(outsider)
        by_serial = {p["serial"]: a for a, p in profiles.items()}
        jammed, switched_off = printers[1], printers[2]
        jammed.control("jam")

        database = os.path.join(workdir, "fleet.db")
        subprocess.run([seed, database, *profiles.keys()], check=True)
        exporter_port = free_port()
        exporter_log = open(os.path.join(workdir, "exporter.log"), "w")
        processes.append(subprocess.Popen(
            [exporter, "--listen", f"127.0.0.1:{exporter_port}", "--fleet-db", database, "--interval", "5",
             "--snmp-port", str(snmp_port)], stdout=exporter_log, stderr=subprocess.STDOUT))
        base = f"http://127.0.0.1:{exporter_port}"
        wait_for("the exporter's first round",
                 lambda: 'wrt84_poll_rounds_total 1' in http(base + "/metrics")[1] or
                 'wrt84_poll_rounds_total 2' in http(base + "/metrics")[1])

        # The shipped example, pointed at this run's exporter, printers and rule file.
        with open(os.path.join(monitoring, "prometheus.yml")) as f:
            config = f.read()
        targets = ", ".join(f'"{a}"' for a in profiles)
        for old, new in [("127.0.0.1:9184", f"127.0.0.1:{exporter_port}"),
                         ('["192.168.1.84", "192.168.1.85"]', f"[{targets}]"),
                         ("/usr/share/wrt84-servokit/monitoring/wrt84-alerts.yml",
                          os.path.join(monitoring, "wrt84-alerts.yml")),
                         ("60s", "2s"), ("scrape_timeout: 5s", "scrape_timeout: 2s")]:
            check(f"the example configuration holds {old}", old in config)
            config = config.replace(old, new)
        config_path = os.path.join(workdir, "prometheus.yml")
        with open(config_path, "w") as f:
            f.write(config)
        result = subprocess.run([promtool, "check", "config", config_path], capture_output=True, text=True)
        check("promtool check config", result.returncode == 0, result.stdout + result.stderr)

        prometheus_port = free_port()
        prometheus_log = open(os.path.join(workdir, "prometheus.log"), "w")
        processes.append(subprocess.Popen(
            [prometheus, f"--config.file={config_path}", f"--storage.tsdb.path={workdir}/tsdb",
             f"--web.listen-address=127.0.0.1:{prometheus_port}"], stdout=prometheus_log,
            stderr=subprocess.STDOUT))
        api = f"http://127.0.0.1:{prometheus_port}/api/v1/query?query="

        def query(expression):
            status, body = http(api + urllib.parse.quote(expression))
            document = json.loads(body)
            if document.get("status") != "success":
                raise ValueError(body)
            return document["data"]["result"]

        def values(expression, key):
            return {tuple(r["metric"].get(k, "") for k in key): float(r["value"][1]) for r in query(expression)}

        wait_for("Prometheus' first scrapes",
                 lambda: len(query('wrt84_printer_reachable{job="wrt84-fleet"} == 1')) == 3 and
                 len(query('wrt84_probe_success{job="wrt84-probe"} == 1')) == 3, 90)

        levels = values('wrt84_cartridge_level_ratio{job="wrt84-fleet"}', ("serial", "colour"))
        expected = {(p["serial"], c): p[f"ink.{c}"] / 100 for p in profiles.values() for c in "KCMY"}
        check("fleet: every cartridge level as the printers report it", levels == expected, levels)
        states = values('wrt84_machine_state_code{job="wrt84-fleet"}', ("serial",))
        check("fleet: the jammed printer in state 14, the others idle",
              states == {("TV84PROM001",): 0, ("TV84PROM002",): 14, ("TV84PROM003",): 0}, states)
        errors = values('wrt84_machine_state_error{job="wrt84-fleet"}', ("serial",))
        check("fleet: the jam is an error state", errors.get(("TV84PROM002",)) == 1 and
              errors.get(("TV84PROM001",)) == 0, errors)
        info = {r["metric"]["serial"]: r["metric"] for r in query('wrt84_printer_info{job="wrt84-fleet"}')}
        check("fleet: info names each printer's address and model",
              all(info.get(s, {}).get("address") == a and info[s].get("model") == "wRT84"
                  for s, a in by_serial.items()), info)
        probed = values('wrt84_cartridge_level_ratio{job="wrt84-probe"}', ("instance", "serial", "colour"))
        check("probe: the same levels, by the printer's address as instance",
              probed == {(by_serial[s], s, c): v for (s, c), v in expected.items()}, probed)
        # The shipped rules on these values: the cyan cartridge at 5 % alerts, no other does.
        low = 'ALERTS{alertname="Wrt84CartridgeLow",job="wrt84-fleet",alertstate="firing"}'
        wait_for("the cartridge-low alert", lambda: query(low), 30)
        alerts = values(low, ("serial", "colour"))
        check("the cartridge-low alert fires for the cyan cartridge at 5 % alone",
              alerts == {("TV84PROM001", "C"): 1.0}, alerts)

        # Switched off: unreachable at the next round, its last-known values kept.
        switched_off.control("power-off")
        wait_for("the switched-off printer to be unreachable",
                 lambda: query('wrt84_printer_reachable{job="wrt84-fleet",serial="TV84PROM003"} == 0'), 60)
        kept = values('wrt84_cartridge_level_ratio{job="wrt84-fleet",serial="TV84PROM003"}', ("colour",))
        check("switched off: last-known levels kept",
              kept == {(c,): profiles[switched_off.address][f"ink.{c}"] / 100 for c in "KCMY"}, kept)
        seen = values('wrt84_last_seen_timestamp_seconds{job="wrt84-fleet",serial="TV84PROM003"}', ("serial",))
        check("switched off: last seen stays in the past", seen and list(seen.values())[0] < time.time() - 1, seen)
        wait_for("the probe of the switched-off printer to fail",
                 lambda: query(f'wrt84_probe_success{{instance="{switched_off.address}"}} == 0'), 60)
        still = values(f'wrt84_printer_reachable{{job="wrt84-probe",instance="{switched_off.address}"}}',
                       ("serial",))
        check("probe of the switched-off printer: reachable 0 under its known serial",
              still == {("TV84PROM003",): 0}, still)
        for name, expression in [
            ("reachable", 'wrt84_printer_reachable{job="wrt84-fleet"}'),
            ("state", 'wrt84_machine_state_code{job="wrt84-fleet"}'),
            ("levels", 'wrt84_cartridge_level_ratio{job="wrt84-fleet"}'),
            ("probe", 'wrt84_probe_success{job="wrt84-probe"}'),
            ("poll", 'wrt84_poll_printers{job="wrt84-fleet"}')]:
            print(f"query {expression}:")
            for r in sorted(query(expression), key=lambda r: sorted(r["metric"].items())):
                labels = {k: v for k, v in r["metric"].items() if k not in ("__name__", "job")}
                print(f"  {labels} {r['value'][1]}")

        for path in ("/metrics", f"/probe?target={printers[0].address}"):
            status, text = http(base + path)
            result = subprocess.run([promtool, "check", "metrics"], input=text, capture_output=True, text=True)
            check(f"promtool check metrics on {path}", status == 200 and result.returncode == 0,
                  result.stdout + result.stderr)

        # Bad requests: a 4xx each, and the printer in no configuration hears nothing.
        before = outsider.snmp_lines()
        a = outsider.address
        big = "GET /probe?target=" + a + " HTTP/1.1\r\nHost: x\r\nX-Big: " + "a" * (1024 * 1024) + "\r\n\r\n"
        for name, (status, body) in [
            ("another path", http(base + "/probe/" + a)),
            ("the root", http(base + "/")),
            ("a POST", http(base + "/probe?target=" + a, method="POST", data=b"x")),
            ("a HEAD", http(base + "/metrics", method="HEAD")),
            ("an address with a port", http(base + f"/probe?target={a}:161")),
            ("a host name", http(base + "/probe?target=localhost")),
            ("a URL", http(base + "/probe?target=" + urllib.parse.quote(f"http://{a}/"))),
            ("the broadcast address", http(base + "/probe?target=255.255.255.255")),
            ("two targets", http(base + f"/probe?target={a}&target={a}")),
            ("no target", http(base + "/probe")),
            ("a bad scrape timeout", http(base + f"/probe?target={a}",
                                          headers={"X-Prometheus-Scrape-Timeout-Seconds": "soon"})),
        ]:
            check(f"bad request, {name}: 4xx with a reason", 400 <= status < 500 and
                  (name == "a HEAD" or ": " in body), f"{status} {body!r}")
        reply = raw_request(exporter_port, big.encode())
        check("bad request, a 1 MB header: 431", reply.startswith("HTTP/1.1 431 "), reply[:120])
        time.sleep(0.5)
        check("no bad request reached a printer", outsider.snmp_lines() == before,
              f"{outsider.snmp_lines() - before} SNMP lines in {outsider.log_path}")
        status, _ = http(base + "/metrics")
        check("the exporter serves on after them", status == 200)

        exporter_process = processes[0]
        exporter_process.terminate()
        try:
            code = exporter_process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            code = None
        check("the exporter ends with status 0 at SIGTERM", code == 0, f"status {code}")
    finally:
        for process in processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    process.kill()
        for printer in printers:
            printer.stop()
        if failures:
            for name in ("exporter.log", "prometheus.log"):
                path = os.path.join(workdir, name)
                if os.path.exists(path):
                    print(f"== {name}")
                    with open(path) as f:
                        print(f.read()[-4000:])
        shutil.rmtree(workdir, ignore_errors=True)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
