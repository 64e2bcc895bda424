#!/usr/bin/env python3
"""Makes the pictures of a guide by running the tavo-cli commands written in it.

A picture command stands in the guide on a line of its own (indented in a list), under its picture:
    *Bild: `tavo-cli plot examples/pt1_sprungantwort.dwk -o bilder/pt1.png`*
Each command runs in a fresh scratch folder (the commands write their model files into the working
folder), with examples/ taken from the source tree; the pictures it names are then copied into
OUT. Fails when a command fails, when it does not write a picture it names, or when the guide
shows a picture that no command makes.
"""
import argparse
import pathlib
import re
import subprocess
import sys
import tempfile

COMMAND = re.compile(r"^\s*\*Bild: `tavo-cli (.+)`\*\s*$")
PICTURE_LINK = re.compile(r"!\[[^\]]*\]\((bilder/[^)]+\.png)\)")


def split_words(text):
    """Splits a command into words at blanks; double quotes hold a word with blanks together.
    (python3-minimal, which the build needs, has no shlex.)"""
    words, word, quoted, started = [], "", False, False
    for c in text:
        if c == '"':
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if started:
                words.append(word)
            word, started = "", False
        else:
            word, started = word + c, True
    if quoted:
        raise ValueError("unbalanced quote in: " + text)
    if started:
        words.append(word)
    return words


def outputs(words):
    """The picture files a command writes, by its options."""
    made = []
    for option, value in zip(words, words[1:]):
        if option == "-o":
            made.append(value)
        elif option == "--png":
            made += [value + "-locus.png", value + "-magnitude.png", value + "-phase.png"]
    return made


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="the tavo-cli to run")
    parser.add_argument("--examples", required=True, help="the folder examples/ stands for")
    parser.add_argument("--out", required=True, help="where the pictures go (as bilder/...)")
    parser.add_argument("guides", nargs="+")
    args = parser.parse_args()

    # The commands run in scratch folders: a relative path to the program would not hold there.
    cli = str(pathlib.Path(args.cli).resolve()) if "/" in args.cli else args.cli
    examples = pathlib.Path(args.examples).resolve()
    out = pathlib.Path(args.out)
    failures = []
    made_all = set()
    shown = set()
    for guide in args.guides:
        text = pathlib.Path(guide).read_text(encoding="utf-8")
        shown.update(PICTURE_LINK.findall(text))
        for number, line in enumerate(text.splitlines(), 1):
            match = COMMAND.match(line)
            if not match:
                continue
            words = split_words(match.group(1))
            made = outputs(words)
            if not made:
                failures.append(f"{guide}:{number}: the command names no picture")
                continue
            words = [str(examples / w[len("examples/"):]) if w.startswith("examples/") else w
                     for w in words]
            with tempfile.TemporaryDirectory() as scratch:
                for picture in made:
                    (pathlib.Path(scratch) / picture).parent.mkdir(parents=True, exist_ok=True)
                run = subprocess.run([cli] + words, cwd=scratch, capture_output=True, timeout=300)
                if run.returncode != 0:
                    failures.append(f"{guide}:{number}: exit status {run.returncode}: "
                                    + run.stderr.decode("utf-8", "replace").strip())
                    continue
                for picture in made:
                    source = pathlib.Path(scratch) / picture
                    if not source.is_file() or source.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
                        failures.append(f"{guide}:{number}: {picture} was not written as PNG")
                        continue
                    target = out / picture
                    target.parent.mkdir(parents=True, exist_ok=True)
                    target.write_bytes(source.read_bytes())
                    made_all.add(picture)
    for picture in sorted(shown - made_all):
        failures.append(f"{picture} is shown in a guide but was not made")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(made_all)} pictures in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
