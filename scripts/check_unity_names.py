#!/usr/bin/env python3
"""Lists names at file scope that two files of one target both define.

Every target compiles its files in batches (cmake/TalvoBuildSpeed.cmake): the files of a batch
are one translation unit, so names each file keeps to itself (an anonymous namespace, `static`)
meet. Two such definitions of one name are an error when they land in the same batch, or worse,
two overloads, and the call in one file silently takes the other file's function. Which files
share a batch shifts whenever a file is added, so this check looks at the whole target: every
name at file scope is defined by one file of a target only. It reads the batches CMake wrote into
the build folder and exits 1 when it finds a shared name.

Usage: scripts/check_unity_names.py [build folder, default build]
"""
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'#include "([^"]+)"')
TOKEN = re.compile(r'[A-Za-z_]\w*|::|\S')
KEYWORDS = {
    "const", "constexpr", "consteval", "constinit", "inline", "static", "extern", "thread_local",
    "template", "typename", "unsigned", "signed", "long", "short", "int", "char", "bool", "void",
    "double", "float", "auto", "struct", "class", "enum", "union", "operator", "noexcept",
    "volatile", "mutable", "explicit", "friend", "virtual", "override", "final", "decltype",
}


def strip(text):
    """The text without comments, literals or preprocessor lines."""
    text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return re.sub(r"^[ \t]*#[^\n]*(\\\n[^\n]*)*", " ", text, flags=re.M)


def declared_name(tokens):
    """The name a declaration at namespace scope defines, or None."""
    if not tokens or tokens[0] in ("using", "namespace", "typedef", "static_assert", "friend"):
        return None
    while tokens and tokens[0] == "template":  # template <...> prefix
        depth, i = 0, 1
        for i in range(1, len(tokens)):
            depth += {"<": 1, ">": -1}.get(tokens[i], 0)
            if depth == 0:
                break
        tokens = tokens[i + 1:]
    if len(tokens) >= 2 and tokens[0] in ("class", "struct", "union", "enum"):
        rest = tokens[2:] if len(tokens) > 2 and tokens[1] in ("class", "struct") else tokens[1:]
        return rest[0] if rest and re.match(r"[A-Za-z_]", rest[0]) else None
    depth = 0
    for i, tok in enumerate(tokens):
        if tok == "<":
            depth += 1
        elif tok == ">":
            depth -= 1
        elif depth == 0 and tok in ("(", "=", "[", "{", ";"):
            name = tokens[i - 1] if i else None
            if name == "operator" or (i >= 2 and tokens[i - 2] == "operator"):
                return None
            if name and re.match(r"[A-Z][A-Z0-9_]*$", name):
                return None  # a macro's use, as TEST_F(...)
            if name and re.match(r"[A-Za-z_]\w*$", name) and name not in KEYWORDS:
                if i >= 2 and tokens[i - 2] == "::":
                    return None  # a member or a qualified name defined here
                return name
            return None
    return None


def qualified(stack, name):
    return "::".join([kind[3:] for kind in stack if kind.startswith("ns:")] + [name])


def file_scope_names(path):
    """Names the file keeps to itself (defined in an anonymous namespace, or static), each with
    the named namespace it is in."""
    tokens = TOKEN.findall(strip(path.read_text(encoding="utf-8", errors="replace")))
    names = set()
    stack = []  # "anon", "ns:NAME" or "block" per open brace
    statement = []
    i = 0
    while i < len(tokens):
        tok = tokens[i]
        at_namespace_scope = all(kind != "block" for kind in stack)
        if tok == "namespace" and at_namespace_scope and not statement:
            j = i + 1
            while j < len(tokens) and tokens[j] not in ("{", "=", ";"):
                j += 1
            if j < len(tokens) and tokens[j] == "{":
                stack.append("anon" if j == i + 1 else "ns:" + "".join(tokens[i + 1:j]))
                i = j + 1
                continue
        if tok == "{":
            if at_namespace_scope and statement and statement[0] != "extern":
                internal = "anon" in stack or "static" in statement[:3]
                name = declared_name(statement + ["{"])
                if internal and name:
                    names.add(qualified(stack, name))
            stack.append("block")
            statement = [] if at_namespace_scope else statement
        elif tok == "}":
            if stack:
                kind = stack.pop()
                if kind != "block" or all(k != "block" for k in stack):
                    statement = []
        elif tok == ";" and at_namespace_scope:
            internal = "anon" in stack or "static" in statement[:3]
            name = declared_name(statement + [";"])
            if internal and name and ("(" not in statement or "=" in statement):
                names.add(qualified(stack, name))
            statement = []
        elif at_namespace_scope:
            statement.append(tok)
        i += 1
    return names


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    unity_dirs = sorted(build.glob("**/*.dir/Unity"))
    if not unity_dirs:
        print(f"{build}: no batches (is the unity build off?)", file=sys.stderr)
        return 0
    found = 0
    for unity in unity_dirs:
        sources = []
        for batch in sorted(unity.glob("unity_*.cxx")):
            sources += [pathlib.Path(p) for p in INCLUDE.findall(batch.read_text())
                        if pathlib.Path(p).exists()]  # a file removed since CMake last ran
        owners = collections.defaultdict(list)
        for source in sources:
            for name in file_scope_names(source):
                owners[name].append(source)
        target = unity.parent.name.removesuffix(".dir")
        for name, files in sorted(owners.items()):
            if len(files) > 1:
                found += 1
                listed = ", ".join(str(f) for f in files)
                print(f"{target}: '{name}' is defined at file scope in {listed}")
    if found:
        print(f"{found} name(s) at file scope shared within a target: rename them, or share one "
              "definition from a header (see cmake/TalvoBuildSpeed.cmake)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
