#!/usr/bin/python3
"""Writes the user guide as one HTML page: the README's Spanish part ("## Guía de uso", up
to the English summary), for the window to open when Velmora's help file is missing.

    guide-html.py README.md OUTPUT.html

Only the Markdown the README uses is understood: headings, paragraphs, lists (nested, with
code inside), indented code, tables, inline code, bold, italics and links. Pictures are left
out (the page travels alone), and so are links to what the page does not hold (the
repository's files, the English part): their text stays. Standard library only.
"""

import html
import re
import sys

START = "## Guía de uso"
END = "## English summary"
LIST_ITEM = re.compile(r"^([-*]|\d+\.) +")


def guide_lines(readme):
    lines = readme.splitlines()
    try:
        first = lines.index(START) + 1
        last = lines.index(END, first)
    except ValueError:
        sys.exit(f"guide-html: the README has no part from '{START}' to '{END}'")
    part = lines[first:last]
    while part and part[-1].strip() in ("", "---"):
        part.pop()
    return part


def slug(text):
    """The anchor a heading gets on the code hosts: lower case, punctuation gone, blanks
    as hyphens; the README's own links use it."""
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def plain_heading(text):
    return re.sub(r"[`*]", "", text).strip()


class Page:
    def __init__(self, lines):
        self.anchors = {slug(plain_heading(line.lstrip("#")))
                        for line in lines if line.startswith("#")}

    def inline(self, text):
        # Pictures go; code is set aside from every other rule, and put back at the end.
        text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
        codes = []

        def set_aside(match):
            codes.append("<code>" + html.escape(match.group(1), quote=False) + "</code>")
            return f"\0{len(codes) - 1}\0"

        text = self.styled(re.sub(r"`([^`]+)`", set_aside, text))
        return re.sub(r"\0(\d+)\0", lambda match: codes[int(match.group(1))], text)

    def styled(self, text):
        text = html.escape(text, quote=False)
        text = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", text, flags=re.S)
        text = re.sub(r"(?<![\w*])\*([^*\s][^*]*?)\*(?![\w*])", r"<em>\1</em>", text)
        return re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", self.link, text)

    def link(self, match):
        label, target = match.group(1), html.unescape(match.group(2))
        if target.startswith("#") and target[1:] in self.anchors:
            return f'<a href="{html.escape(target)}">{label}</a>'
        if re.match(r"https?://", target):
            return f'<a href="{html.escape(target)}">{label}</a>'
        return label

    def blocks(self, lines):
        out = []
        i = 0
        while i < len(lines):
            line = lines[i]
            if not line.strip():
                i += 1
            elif line.startswith("    "):
                i = self.code(lines, i, out)
            elif line.startswith("#"):
                level = len(line) - len(line.lstrip("#"))
                text = line[level:].strip()
                tag = f"h{min(level - 1, 6)}"
                out.append(f'<{tag} id="{slug(plain_heading(text))}">{self.inline(text)}</{tag}>')
                i += 1
            elif line.startswith("|"):
                i = self.table(lines, i, out)
            elif LIST_ITEM.match(line):
                i = self.list(lines, i, out)
            else:
                i = self.paragraph(lines, i, out)
        return out

    def code(self, lines, i, out):
        block = []
        while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
            block.append(lines[i][4:])
            i += 1
        while block and not block[-1].strip():
            block.pop()
        out.append("<pre><code>" + html.escape("\n".join(block), quote=False) + "</code></pre>")
        return i

    def paragraph(self, lines, i, out):
        text = []
        while i < len(lines) and lines[i].strip() and not (
                lines[i].startswith(("#", "|")) or LIST_ITEM.match(lines[i])):
            text.append(lines[i].strip())
            i += 1
        out.append("<p>" + self.inline("\n".join(text)) + "</p>")
        return i

    def table(self, lines, i, out):
        rows = []
        while i < len(lines) and lines[i].startswith("|"):
            cells = [cell.strip() for cell in lines[i].strip().strip("|").split("|")]
            if not all(re.fullmatch(r":?-+:?", cell) for cell in cells):
                rows.append([self.inline(cell).strip() for cell in cells])
            i += 1
        body = [row for row in rows[1:] if any(row)]
        if body:  # a table of pictures alone says nothing here
            out.append("<table>")
            out.append("<tr>" + "".join(f"<th>{cell}</th>" for cell in rows[0]) + "</tr>")
            for row in body:
                out.append("<tr>" + "".join(f"<td>{cell}</td>" for cell in row) + "</tr>")
            out.append("</table>")
        return i

    def list(self, lines, i, out):
        ordered = LIST_ITEM.match(lines[i]).group(1)[0].isdigit()
        tag = "ol" if ordered else "ul"
        out.append(f"<{tag}>")
        while i < len(lines):
            match = LIST_ITEM.match(lines[i])
            if not match or match.group(1)[0].isdigit() != ordered:
                break
            width = match.end()
            item = [lines[i][width:]]
            i += 1
            # The item goes on while its lines are indented, blank lines included when the
            # item goes on after them.
            while i < len(lines):
                if lines[i].startswith(" " * 2) and lines[i].strip():
                    indent = min(width, len(lines[i]) - len(lines[i].lstrip(" ")))
                    item.append(lines[i][indent:])
                    i += 1
                elif not lines[i].strip() and i + 1 < len(lines) and \
                        lines[i + 1].startswith("  ") and lines[i + 1].strip():
                    item.append("")
                    i += 1
                else:
                    break
            inner = self.blocks(self.split_first_paragraph(item))
            if len(inner) >= 1 and inner[0].startswith("<p>") and "" not in item:
                inner[0] = inner[0][3:-4]
            out.append("<li>" + "\n".join(inner) + "</li>")
            j = i
            while j < len(lines) and not lines[j].strip():
                j += 1
            if j < len(lines) and LIST_ITEM.match(lines[j]) and \
                    LIST_ITEM.match(lines[j]).group(1)[0].isdigit() == ordered:
                i = j
            else:
                break
        out.append(f"</{tag}>")
        return i

    @staticmethod
    def split_first_paragraph(item):
        # A nested list may follow the item's text without a blank line.
        lines = []
        for index, line in enumerate(item):
            if index > 0 and LIST_ITEM.match(line) and item[index - 1].strip() and \
                    not LIST_ITEM.match(item[index - 1]):
                lines.append("")
            lines.append(line)
        return lines


STYLE = """
body { font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em;
       line-height: 1.45; color: #222; background: #fff; }
code, pre { font-family: monospace; background: #f3f3f3; }
pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.5em; vertical-align: top; text-align: left; }
h1, h2, h3 { color: #234; }
"""


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: guide-html.py README.md OUTPUT.html")
    with open(sys.argv[1], encoding="utf-8") as readme:
        lines = guide_lines(readme.read())
    body = Page(lines).blocks(lines)
    page = ('<!DOCTYPE html>\n<html lang="es">\n<head>\n<meta charset="utf-8">\n'
            "<title>TransTarvosOrdalis: guía de uso</title>\n"
            f"<style>{STYLE}</style>\n</head>\n<body>\n"
            "<h1>TransTarvosOrdalis: guía de uso</h1>\n" + "\n".join(body) +
            "\n</body>\n</html>\n")
    with open(sys.argv[2], "w", encoding="utf-8") as output:
        output.write(page)


if __name__ == "__main__":
    main()
