#!/usr/bin/env python3
"""Checks every quoted #include of the source tree against docs/layers.txt.

Usage: scripts/check_layers.py [ROOT]   (ROOT defaults to the repository holding this script)

A module is a folder: engine/<name>, framework/<name>, game/<name>, or one of game, app, server and
tools as a whole (game/ holds its registration files at its top). A `module` line may also name a part
of a folder that builds its own library (framework/actions/PlatformColorActions: the files whose
path starts so). A file may include headers of its own module and of the modules its module's
line names; a name may hold * as a wildcard (framework/* is every framework module). An include
that breaks that must be named by an `exception` line.

The check prints one line per broken include, per exception no longer needed, per file whose
module has no line and per table line it cannot read, and exits 1 when it printed any.
"""

import fnmatch
import re
import sys
from pathlib import Path

SOURCE_DIRS = ("engine", "framework", "game", "app", "server", "tools")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_of(path, modules):
    """The module of a path relative to the root, or None outside the checked folders: its
    folder's module, or the longest part of that folder the table names."""
    parts = path.split("/")
    if parts[0] not in SOURCE_DIRS:
        return None
    folder = parts[0]
    if parts[0] in ("engine", "framework", "game") and len(parts) > 2:
        folder = parts[0] + "/" + parts[1]
    stem = path.rsplit(".", 1)[0]
    parts_named = [m for m in modules if m.startswith(folder + "/") and
                   (stem == m or stem.startswith(m + "/"))]
    return max(parts_named, key=len) if parts_named else folder


def may_include(allowed, module, target):
    return target == module or any(fnmatch.fnmatchcase(target, name) for name in allowed[module])


def read_table(table_path):
    """Returns (allowed, exceptions, errors): allowed maps a module to the set it may include;
    exceptions maps (file, header) to the table line number."""
    allowed, exceptions, errors = {}, {}, []
    for number, raw in enumerate(table_path.read_text().splitlines(), 1):
        line = raw.split("#", 1)[0].split()
        if not line:
            continue
        where = f"docs/layers.txt:{number}"
        if line[0] == "module" and len(line) >= 3 and line[2] == "->":
            if line[1] in allowed:
                errors.append(f"{where}: module {line[1]} is listed twice")
            allowed[line[1]] = set(line[3:])
        elif line[0] == "exception" and len(line) == 4 and line[2] == "->":
            exceptions[(line[1], line[3])] = number
        else:
            errors.append(f"{where}: cannot read '{raw.strip()}' "
                          "(expected 'module M -> A B ...' or 'exception FILE -> HEADER')")
    return allowed, exceptions, errors


def resolve(root, source, name):
    """The included file relative to the root, as the compiler finds it (the including file's
    folder first, then the root), or None for a header outside the tree."""
    for base in (source.parent, root):
        candidate = (base / name).resolve()
        if candidate.is_file() and candidate.is_relative_to(root):
            return candidate.relative_to(root).as_posix()
    return None


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent).resolve()
    table_path = root / "docs" / "layers.txt"
    allowed, exceptions, problems = read_table(table_path)
    used = set()
    for top in SOURCE_DIRS:
        for source in sorted((root / top).rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            module = module_of(relative, allowed)
            if module not in allowed:
                problems.append(f"{relative}: module {module} has no line in docs/layers.txt")
                allowed[module] = set()
            for number, text in enumerate(source.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                header = resolve(root, source, match.group(1))
                target = module_of(header, allowed) if header else None
                if target is None or may_include(allowed, module, target):
                    continue
                if (relative, header) in exceptions:
                    used.add((relative, header))
                    continue
                problems.append(f"{relative}:{number}: {module} may not include {header} "
                                f"(module {target}; see docs/layers.txt)")
    for (source, header), number in sorted(exceptions.items(), key=lambda item: item[1]):
        if (source, header) not in used:
            problems.append(f"docs/layers.txt:{number}: the exception {source} -> {header} "
                            "is no longer needed (no include breaks the layers there); remove it")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)")
        return 1
    print("check_layers: every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
