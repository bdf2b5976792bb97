#!/usr/bin/env python3
"""Lists every place in shipped code that reads JSON by any other way than the bounded readers.

JSON from outside (frames, replies, messages, settings files) is read by nbase::ReadJson
(platform/base/json_reader.h) in the program and the SDKs, and by ParseJson
(service/json_params.h) in the service: both bound its size and nesting and never throw. A
parser used directly (jsoncpp's readers, Qt's, any other library's) has neither bound, so this
check names each such use in src/, platform/ and service/ and exits 1 when it finds one.

Usage: scripts/check_json_readers.py [source root, default the repository]
"""
import pathlib
import re
import sys

FOLDERS = ("src", "platform", "service")
SUFFIXES = {".cpp", ".cc", ".h", ".hpp"}
# The one file that may hold a parser: the bounded reader itself.
ALLOWED = {"platform/base/json_reader.cpp"}

USES = [
    (re.compile(r"\b(CharReaderBuilder|CharReader|OurReader|parseFromStream)\b"), "jsoncpp's reader"),
    (re.compile(r"\bJson\s*::\s*Reader\b"), "jsoncpp's reader"),
    (re.compile(r"\bQJsonDocument\s*::\s*fromJson\b|\bfromJson\s*\("), "Qt's JSON reader"),
    (re.compile(r"\bnlohmann\b|\brapidjson\b|\bsimdjson\b|\bboost\s*::\s*json\b|\bcJSON_Parse|"
                r"\byyjson_read|\bjson_tokener_parse"), "another JSON library"),
]
INCLUDES = re.compile(
    r'^[ \t]*#[ \t]*include[ \t]*[<"](json/reader\.h|nlohmann/[^>"]*|rapidjson/[^>"]*|'
    r'simdjson[^>"]*|boost/json[^>"]*|cjson/[^>"]*|yyjson\.h|json-c/[^>"]*|QJsonDocument|'
    r'QtCore/QJsonDocument)[>"]', re.M)
VALUE_DECL = re.compile(r"\bJson\s*::\s*Value\s*&?\s*(\w+)")


def strip(text):
    """The text without comments or literals, line breaks kept so that lines still count."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    text = re.sub(r'R"(\w*)\(.*?\)\1"', blank, text, flags=re.S)
    text = re.sub(r'//[^\n]*|/\*.*?\*/|"(\\.|[^"\\\n])*"|\'(\\.|[^\'\\\n])*\'', blank, text,
                  flags=re.S)
    return text


def faults_in(path, relative):
    raw = path.read_text(encoding="utf-8", errors="replace")
    found = []
    for match in INCLUDES.finditer(raw):
        line = raw.count("\n", 0, match.start()) + 1
        found.append((line, f"includes <{match.group(1)}>"))
    code = strip(raw)
    code_only = re.sub(r"^[ \t]*#[^\n]*", lambda m: " " * len(m.group(0)), code, flags=re.M)
    for pattern, what in USES:
        for match in pattern.finditer(code_only):
            line = code_only.count("\n", 0, match.start()) + 1
            found.append((line, f"reads JSON with {what} ({match.group(0).strip()})"))
    # jsoncpp's stream operator: `in >> value` into a Json::Value of the file.
    values = set(VALUE_DECL.findall(code_only))
    if values:
        streamed = re.compile(r">>\s*(" + "|".join(sorted(values)) + r")\b")
        for match in streamed.finditer(code_only):
            line = code_only.count("\n", 0, match.start()) + 1
            found.append((line, f"reads JSON with jsoncpp's stream operator (>> {match.group(1)})"))
    return [f"{relative}:{line}: {what}" for line, what in sorted(set(found))]


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    faults = []
    files = 0
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(root).as_posix()
            files += 1
            if relative in ALLOWED:
                continue
            faults.extend(faults_in(path, relative))
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} JSON reading fault(s) in {files} files: read outside data with "
              "nbase::ReadJson (program, SDKs) or the service's ParseJson")
        return 1
    print(f"no JSON read outside the bounded readers in {files} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
