#!/usr/bin/env python3
"""Fails when a text key that the program uses has no wording in one of the shipped languages, or
when a language file words a key that nothing uses any more.

check_translations.py LUPDATE STAMP SOURCE_DIR... LANGUAGE.ts...

lupdate extracts every (context, key) pair from the QML, JavaScript and C++ files below the source
folders: the translation calls, and the keys that are only named (QT_TRANSLATE_NOOP) because the
text is looked up later. Each language file must hold a finished, non-empty translation for every
pair, and no entry for a pair that is not extracted.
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
    lupdate, stamp, *paths = sys.argv[1:]
    sources = [path for path in paths if not path.endswith(".ts")]
    languages = [path for path in paths if path.endswith(".ts")]
    with tempfile.TemporaryDirectory() as tmp:
        extracted = Path(tmp) / "extracted.ts"
        subprocess.run([lupdate, "-silent", "-extensions", "qml,js,cpp,h", *sources, "-ts", str(extracted)],
                       check=True, stdout=subprocess.DEVNULL)
        used = {key for key in messages(extracted) if key[1].startswith("STR_")}
    failures = []
    for language in languages:
        wording = messages(language)
        name = Path(language).name
        for context, key in sorted(used):
            if not wording.get((context, key)):
                failures.append(f"{name}: no wording for {key} (context \"{context}\")")
        for context, key in sorted(set(wording) - used):
            failures.append(f"{name}: {key} (context \"{context}\") is used nowhere")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    Path(stamp).write_text(f"{len(used)} keys in {len(languages)} languages\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
