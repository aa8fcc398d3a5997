#!/usr/bin/env python3
"""Checks the link graph of a configured build against docs/layers.txt.

Usage: scripts/check_links.py BUILD_DIR [ROOT]   (ROOT defaults to the repository holding this script)

The configure writes BUILD_DIR/gd_links.txt (cmake/GdTarget.cmake): for every target declared
with gd_target, its sources, its links and the links it passes on. A target belongs to the
modules its sources are in (scripts/check_layers.py says which). A target sees the headers of
its own modules and of the targets it links, and through them of what those pass on (PUBLIC
links; a PRIVATE link of a static library reaches only the linker). Two things must hold:

- every module a module's line names is seen: its files may include it, so its target must see
  it (a module this build does not make, such as the developer overlay when it is off, is left
  out);
- every target a target links directly is of a module the line names, or of one that an
  `exception` of the table includes from the target's files (the link stays only as long as
  the breaking include does). Targets of no module (benchmarks, tests) may link anything.

The check prints one line per problem and exits 1 when it printed any.
"""

import fnmatch
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from check_layers import module_of, read_table  # noqa: E402

LINK_ONLY = "$<LINK_ONLY:"


def read_links(path):
    """Maps each target to {"sources": [...], "links": [...], "interface": [...]}."""
    targets = {}
    for line in path.read_text().splitlines():
        if not line.strip():
            continue
        name, field, items = (line.split("\t") + ["", ""])[:3]
        targets.setdefault(name, {"sources": [], "links": [], "interface": []})
        targets[name][field] = [item for item in items.split(";") if item]
    return targets


def seen_targets(name, targets):
    """The targets whose headers `name` sees: itself, what it links, and what those pass on."""
    seen = {name}
    pending = [item for item in targets[name]["links"] if item in targets]
    while pending:
        current = pending.pop()
        if current in seen:
            continue
        seen.add(current)
        for item in targets[current]["interface"]:
            if not item.startswith(LINK_ONLY) and item in targets:
                pending.append(item)
    return seen


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2])
        return 2
    build = Path(sys.argv[1]).resolve()
    root = Path(sys.argv[2] if len(sys.argv) > 2 else Path(__file__).resolve().parent.parent).resolve()
    allowed, exceptions, problems = read_table(root / "docs" / "layers.txt")
    links_path = build / "gd_links.txt"
    if not links_path.is_file():
        print(f"{links_path}: missing (configure the build first)")
        return 1
    targets = read_links(links_path)

    modules_of = {}
    for name, target in targets.items():
        modules = {module_of(source, allowed) for source in target["sources"]}
        modules_of[name] = {m for m in modules if m in allowed}
    built = {m for modules in modules_of.values() for m in modules}
    targets_of = {m: {name for name, modules in modules_of.items() if m in modules} for m in built}
    # The modules each module reaches through a breaking include the table names.
    excepted = {}
    for source, header in exceptions:
        excepted.setdefault(module_of(source, allowed), set()).add(module_of(header, allowed))

    for name in sorted(targets):
        own = modules_of[name]
        seen = seen_targets(name, targets)
        for module in sorted(own):
            for arrow in sorted(allowed[module]):
                for needed in sorted(m for m in built if fnmatch.fnmatchcase(m, arrow)):
                    if needed in own or targets_of[needed] & seen:
                        continue
                    problems.append(f"{name}: module {module} may include {needed} (docs/layers.txt), "
                                    f"but {name} links no target of it")
        if not own:
            continue  # a benchmark or a test: no line of its own
        for linked in sorted(item for item in targets[name]["links"] if item in targets):
            theirs = modules_of[linked]
            if theirs & own or any(fnmatch.fnmatchcase(module, arrow) or module in excepted.get(m, ())
                                   for module in theirs for m in own for arrow in allowed[m]):
                continue
            problems.append(f"{name}: links {linked} (module {' '.join(sorted(theirs))}), which "
                            f"docs/layers.txt does not let {' or '.join(sorted(own))} include")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_links: {len(problems)} problem(s)")
        return 1
    print(f"check_links: the links of {len(targets)} targets match docs/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
