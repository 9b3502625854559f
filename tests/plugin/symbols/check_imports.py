#!/usr/bin/env python3
"""Fails when the plugin imports a symbol of the host's libraries that is not
on the allow-list, or anything at all of the processing frame.

    check_imports.py PLUGIN ALLOW_LIST FRAME_LIBRARY HOST_LIBRARY...

The host libraries are the substitutes that stand in for the host's; the frame
library is the shared build of the processing frame, which the plugin must
carry inside itself instead.
"""

import os
import re
import subprocess
import sys

# "   U name@VERSION" for an import, "ADDRESS T name" for a definition.
NM_LINE = re.compile(r"^\s*(?:[0-9a-f]+\s+)?[A-Za-z]\s+(.*)$")


def dynamic_symbols(path, *which):
    out = subprocess.run(["nm", "-D", "-C", *which, path], check=True,
                         capture_output=True, text=True).stdout
    return {match.group(1).split("@")[0]
            for match in map(NM_LINE.match, out.splitlines()) if match}


def needed(path):
    out = subprocess.run(["readelf", "--dynamic", path], check=True,
                         capture_output=True, text=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines()
            if "(NEEDED)" in line]


def allow_list(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f
                if line.strip() and not line.lstrip().startswith("#")}


def main():
    plugin, allowed_path, frame, *hosts = sys.argv[1:]
    imports = dynamic_symbols(plugin, "--undefined-only")
    allowed = allow_list(allowed_path)
    problems = []

    frame_name = os.path.basename(frame)
    if frame_name in needed(plugin):
        problems.append(f"the plugin needs {frame_name}; the frame belongs inside it")
    for name in sorted(imports & dynamic_symbols(frame, "--defined-only")):
        problems.append(f"imports the processing frame: {name}")

    host_imports = set()
    for host in hosts:
        host_imports |= imports & dynamic_symbols(host, "--defined-only")
    if not host_imports:
        problems.append("no import of the host's libraries found at all; "
                        "the symbol listing is not what this check expects")
    for name in sorted(host_imports - allowed):
        problems.append(f"not an operation the host is known to offer: {name}")

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(host_imports)} imports of the host's libraries, all on the allow-list")
    return 0


if __name__ == "__main__":
    sys.exit(main())
