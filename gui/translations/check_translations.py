#!/usr/bin/env python3
"""Fails when a text key that the program uses has no wording in one of the shipped languages, or
when a language file words a key that nothing uses any more.

check_translations.py LUPDATE STAMP SOURCE_DIR... LANGUAGE.ts...

lupdate extracts every (context, key) pair from the QML, JavaScript and C++ files below the source
folders: the translation calls, and the keys that are only named (QT_TRANSLATE_NOOP) because the
text is looked up later. Each language file must hold a finished, non-empty translation for every
pair, and no entry for a pair that is not extracted. A key looked up with a number (a text that
agrees with it: "1 try", "3 tries") has one non-empty form per grammatical number in each language
file, and a key looked up without one has a single text.
"""
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path


def wording(message):
    """The message's text, or the tuple of its forms by number; None when missing, empty or
    unfinished."""
    translation = message.find("translation")
    if translation is None or translation.get("type") in ("unfinished", "obsolete", "vanished"):
        return None
    forms = translation.findall("numerusform")
    if forms:
        texts = tuple((form.text or "").strip() for form in forms)
        return texts if all(texts) else None
    return (translation.text or "").strip() or None


def messages(ts_path):
    """(context, source) -> (wording, whether it is looked up with a number)."""
    found = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            source = message.findtext("source", "")
            found[(name, source)] = (wording(message), message.get("numerus") == "yes")
    return found


def main():
    lupdate, stamp, *paths = sys.argv[1:]
    sources = [path for path in paths if not path.endswith(".ts")]
    languages = [path for path in paths if path.endswith(".ts")]
    with tempfile.TemporaryDirectory() as tmp:
        extracted = Path(tmp) / "extracted.ts"
        subprocess.run([lupdate, "-silent", "-extensions", "qml,js,cpp,h", *sources, "-ts", str(extracted)],
                       check=True, stdout=subprocess.DEVNULL)
        used = {key: numerus for key, (_, numerus) in messages(extracted).items() if key[1].startswith("STR_")}
    failures = []
    for language in languages:
        worded = messages(language)
        name = Path(language).name
        for context, key in sorted(used):
            text, _ = worded.get((context, key), (None, False))
            if not text:
                failures.append(f"{name}: no wording for {key} (context \"{context}\")")
            elif used[(context, key)] != isinstance(text, tuple):
                needs = "a form for each number" if used[(context, key)] else "a single text, not forms by number"
                failures.append(f"{name}: {key} (context \"{context}\") needs {needs}")
        for context, key in sorted(set(worded) - set(used)):
            failures.append(f"{name}: {key} (context \"{context}\") is used nowhere")
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    Path(stamp).write_text(f"{len(used)} keys in {len(languages)} languages\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
