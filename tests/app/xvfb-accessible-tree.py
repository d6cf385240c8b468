#!/usr/bin/python3
"""Prints what a screen reader finds of an application through the accessibility bus
(AT-SPI): one line per object, indented by its depth, with its role, name and description
separated by tabs; exits with 1 when the application is not on the bus.

    xvfb-accessible-tree.py APPLICATION_NAME [--rows]

The rows of tables and lists are left out (a folder's files say nothing of the dialog
that shows them) unless --rows asks for them.
"""
import sys

import pyatspi

ROWS_LEFT_OUT = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST,
                 pyatspi.ROLE_TREE)


def walk(accessible, depth, out, rows):
    if accessible is None or depth > 20:
        return
    out.append("%s%s\t%s\t%s" % ("  " * depth, accessible.getRoleName(), accessible.name,
                                 accessible.description))
    if accessible.getRole() in ROWS_LEFT_OUT and not rows:
        return
    for i in range(accessible.childCount):
        walk(accessible.getChildAtIndex(i), depth + 1, out, rows)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == sys.argv[1]:
            out = []
            walk(app, 0, out, "--rows" in sys.argv[2:])
            sys.stdout.write("\n".join(out) + "\n")
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
