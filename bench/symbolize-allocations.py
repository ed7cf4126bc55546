#!/usr/bin/env python3
"""Turns the stacks printed by `bench_play --trace-allocations` (or a failing allocation
test) into source lines: one line per stack, its count and the project's own frames,
innermost first.  Usage: symbolize-allocations.py TRACE.txt"""
import re
import subprocess
import sys

def main():
    stacks = []
    for line in open(sys.argv[1]):
        if line.startswith("-- "):
            stacks.append([line.strip(), []])
        elif stacks and line.startswith("   "):
            parts = line.split()
            if len(parts) >= 2 and parts[1].startswith("0x"):
                stacks[-1][1].append((parts[0], parts[1]))
    for head, frames in stacks:
        where = []
        for module, offset in frames:
            out = subprocess.run(["addr2line", "-C", "-i", "-e", module, offset],
                                 capture_output=True, text=True).stdout.split("\n")
            where += [re.sub(r".*?/(engine|game|app|bench|tests|tools)/", r"\1/", l)
                      for l in out if "/usr/" not in l and "??" not in l and l]
        print(head, " <- ".join(where[:8]))

if __name__ == "__main__":
    main()
