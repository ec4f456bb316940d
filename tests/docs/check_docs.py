#!/usr/bin/env python3
"""Checks the documents against the tree.

  check_docs.py <source root> [<gateway> ...]

- Every gateway named (the gateways the build makes) has an entry in
  docs/matlab.md: its call with an argument list, `name(`, or a heading that
  names it.
- Every exported routine has an entry in docs/c-interface.md: its
  declaration, `name(`, in a fenced code block. The exported routines are the
  functions lumval.h declares with LUMVAL_API (the shared library's exports
  but the Fortran entries, which the header does not declare and
  docs/fortran.md describes) and its static inline lumval_stack_* figures.
- Every relative link of README.md and docs/**/*.md resolves: the file or
  folder exists and, for a #anchor into a Markdown file, a heading of that
  file gives the anchor.

Prints each fault and exits with 1 when there is any.
"""
import pathlib
import re
import sys


def strip_code(text):
    """The text without fenced code blocks and code spans."""
    text = re.sub(r"^```.*?^```[ \t]*$", "", text, flags=re.M | re.S)
    return re.sub(r"`[^`\n]*`", "", text)


def code_blocks(text):
    return "\n".join(re.findall(r"^```[^\n]*\n(.*?)^```[ \t]*$", text, flags=re.M | re.S))


def anchors(text):
    """The anchors of a Markdown file's headings, as GitHub makes them."""
    seen = {}
    out = set()
    text = re.sub(r"^```.*?^```[ \t]*$", "", text, flags=re.M | re.S)
    for heading in re.findall(r"^#{1,6}[ \t]+(.+?)[ \t]*#*[ \t]*$", text, flags=re.M):
        slug = re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        out.add(slug if n == 0 else f"{slug}-{n}")
    return out


def exported_routines(header):
    text = header.read_text()
    names = re.findall(r"LUMVAL_API\s+[^;(]*?\b((?:morvel|lumval)_\w+)\s*\(", text)
    names += re.findall(r"static\s+inline\s+[\w\s*]*?\b(lumval_\w+)\s*\(", text)
    return sorted(set(names))


def main():
    root = pathlib.Path(sys.argv[1])
    gateways = sys.argv[2:]
    faults = []

    matlab = (root / "docs/matlab.md").read_text()
    headings = "\n".join(re.findall(r"^#{1,6}[ \t].*$", matlab, flags=re.M))
    for g in gateways:
        if not re.search(rf"\b{re.escape(g)}\(", matlab) and not re.search(rf"\b{re.escape(g)}\b", headings):
            faults.append(f"docs/matlab.md: no entry for the gateway {g}")

    routines = exported_routines(root / "include/lumval.h")
    if len(routines) < 70:
        faults.append(f"include/lumval.h: only {len(routines)} routines found: the declarations are not read")
    declared = code_blocks((root / "docs/c-interface.md").read_text())
    for r in routines:
        if not re.search(rf"\b{r}\(", declared):
            faults.append(f"docs/c-interface.md: no entry for the routine {r}")

    documents = [root / "README.md"] + sorted((root / "docs").rglob("*.md"))
    for doc in documents:
        for target in re.findall(r"\]\(([^)\s]+)\)", strip_code(doc.read_text())):
            if re.match(r"[a-z][a-z0-9+.-]*:", target):
                continue  # a URL
            path, _, anchor = target.partition("#")
            dest = (doc.parent / path).resolve() if path else doc
            where = f"{doc.relative_to(root)}: link {target}"
            if not dest.exists():
                faults.append(f"{where}: no such file")
            elif anchor and dest.suffix == ".md" and anchor not in anchors(dest.read_text()):
                faults.append(f"{where}: no heading gives #{anchor}")

    for f in faults:
        print(f)
    print(f"{len(gateways)} gateways, {len(routines)} routines, {len(documents)} documents checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
