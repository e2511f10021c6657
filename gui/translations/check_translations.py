#!/usr/bin/env python3
"""Fails when a text key that the interface uses has no wording in one of the shipped languages.

check_translations.py LUPDATE QML_DIR STAMP LANGUAGE.ts...

lupdate extracts every (context, key) pair from the QML and JavaScript documents; each language
file must hold a finished, non-empty translation for every pair.
"""
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def messages(ts_path):
    """(context, source) -> translation text, or None when missing, empty or unfinished."""
    found = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            source = message.findtext("source", "")
            translation = message.find("translation")
            text = None
            if translation is not None and translation.get("type") not in ("unfinished", "obsolete", "vanished"):
                text = (translation.text or "").strip() or None
            found[(name, source)] = text
    return found


def main():
    lupdate, qml_dir, stamp, *languages = sys.argv[1:]
    with tempfile.TemporaryDirectory() as tmp:
        extracted = Path(tmp) / "extracted.ts"
        subprocess.run([lupdate, "-silent", "-extensions", "qml,js", qml_dir, "-ts", str(extracted)],
                       check=True, stdout=subprocess.DEVNULL)
        used = [key for key in messages(extracted) if key[1].startswith("STR_")]
    failures = []
    for language in languages:
        wording = messages(language)
        for context, key in sorted(used):
            if not wording.get((context, key)):
                failures.append(f"{Path(language).name}: no wording for {key} (context \"{context}\")")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    Path(stamp).write_text(f"{len(used)} keys in {len(languages)} languages\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
