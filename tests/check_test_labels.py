#!/usr/bin/env python3
"""Every test of a build tree carries a label, so that a run by label
(ctest -L unit, -L e2e, ...) leaves none out: names those that carry none.
Usage: check_test_labels.py CTEST BUILD_DIR"""

import json
import subprocess
import sys


def labels(test):
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS":
            return prop["value"]
    return []


def main(ctest, build_dir):
    listing = subprocess.run([ctest, "-N", "--show-only=json-v1"], cwd=build_dir,
                             check=True, capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    if not tests:
        print(f"ctest lists no test in {build_dir}")
        return 1
    unlabelled = [test["name"] for test in tests if not labels(test)]
    for name in unlabelled:
        print(f"no label: {name}")
    print(f"{len(tests)} tests, {len(unlabelled)} without a label")
    return 1 if unlabelled else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
