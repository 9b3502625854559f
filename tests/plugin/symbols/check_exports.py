#!/usr/bin/env python3
"""Fails when the plugin exports anything but its entry points: whatever else
it exported could take the place of a host symbol of the same name.

    check_exports.py PLUGIN
"""

import re
import subprocess
import sys

ENTRY_POINTS = {
    "qt_plugin_query_metadata",
    "qt_plugin_instance",
    "qInitResources_clickpass()",
    "qCleanupResources_clickpass()",
}
# "ADDRESS T name"
DEFINITION = re.compile(r"^[0-9a-f]+\s+[A-Za-z]\s+(.*)$")


def main():
    out = subprocess.run(["nm", "-D", "-C", "--defined-only", sys.argv[1]], check=True,
                         capture_output=True, text=True).stdout
    exported = {match.group(1).split("@")[0]
                for match in map(DEFINITION.match, out.splitlines()) if match}
    # Names with two leading underscores are the toolchain's own.
    exported = {name for name in exported if not name.startswith("__")}
    missing = ENTRY_POINTS - exported
    extra = exported - ENTRY_POINTS
    for name in sorted(missing):
        print(f"entry point not exported: {name}")
    for name in sorted(extra):
        print(f"exported besides the entry points: {name}")
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
