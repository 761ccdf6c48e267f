#!/usr/bin/python3
"""Turns docs/guide.md into a stand-alone HTML page and copies the images it
shows beside it, in the page's own folder."""

import pathlib
import re
import shutil
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>{title}</title>
<style>
body {{ font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.45; }}
img {{ max-width: 100%; border: 1px solid #ccc; }}
code, pre {{ background: #f3f3f3; }}
pre {{ padding: 0.5em; overflow-x: auto; }}
table {{ border-collapse: collapse; }}
td, th {{ border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""


def main(source, target):
    source, target = pathlib.Path(source), pathlib.Path(target)
    text = source.read_text(encoding="utf-8")
    title = next((line[2:].strip() for line in text.splitlines() if line.startswith("# ")), "Руководство")
    images = sorted(set(re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", text)))
    for image in images:
        text = text.replace("](" + image + ")", "](" + pathlib.PurePosixPath(image).name + ")")
    body = markdown.markdown(text, extensions=["tables", "toc", "fenced_code"])
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(PAGE.format(title=title, body=body), encoding="utf-8")
    for image in images:
        shutil.copyfile(source.parent / image, target.parent / pathlib.PurePosixPath(image).name)


if __name__ == "__main__":
    main(*sys.argv[1:3])
