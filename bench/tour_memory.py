#!/usr/bin/env python3
"""Peak memory of each sample tour (scenarios/*-tour.json): every tour in a headless player
process of its own, against a development gateway on loopback, its peak resident size read from
the operating system when it ends. Writes {"tours": {name: kilobytes}} to OUT.

    bench/tour_memory.py BUILD_DIR OUT.json

BUILD_DIR holds orvex-player, orvex-devgateway and the sample content (the orvex_sample_content
target). The tours' content addresses name the configuration's gateway port; they are pointed at
the port this gateway was given."""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONFIG_PORT = "18443"


def main():
    build, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryDirectory(prefix="orvex-tour-memory") as tmp:
        tmp = pathlib.Path(tmp)
        certs = tmp / "certs"
        subprocess.run(["bash", str(ROOT / "scripts/devgateway-certs"), str(certs)], check=True,
                       stdout=subprocess.DEVNULL)
        gateway = subprocess.Popen(
            [str(build / "devgateway/orvex-devgateway"), "--config", str(ROOT / "config/development.json"),
             "--port", "0", "--db", str(tmp / "gateway.sqlite"), "--cert", str(certs / "server.pem"),
             "--key", str(certs / "server.key"), "--content-dir", str(build / "content")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            line = gateway.stdout.readline()
            match = re.match(r"listening https://[^:]+:(\d+)", line)
            if not match:
                sys.exit(f"tour_memory: the development gateway did not start ({line.strip()!r})")
            port = match.group(1)
            config = tmp / "config.json"
            config.write_text((ROOT / "config/development.json").read_text().replace(CONFIG_PORT, port))
            tours = {}
            for scenario in sorted((ROOT / "scenarios").glob("*-tour.json")):
                name = scenario.stem
                copy = tmp / scenario.name
                copy.write_text(scenario.read_text().replace(CONFIG_PORT, port))
                player = subprocess.Popen(
                    [str(build / "desktop/player/orvex-player"), "--scenario", str(copy), "--out",
                     str(tmp / name), "--platform", "android", "--config", str(config), "--ca-file",
                     str(certs / "ca.pem")],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
                _, status, usage = os.wait4(player.pid, 0)
                player.returncode = os.waitstatus_to_exitcode(status)
                if player.returncode != 0:
                    sys.exit(f"tour_memory: the {name} failed (exit code {player.returncode})")
                tours[name] = usage.ru_maxrss  # kilobytes on Linux
        finally:
            gateway.terminate()
            gateway.wait()
    out.write_text(json.dumps({"tours": tours}, indent=1) + "\n")


if __name__ == "__main__":
    main()
