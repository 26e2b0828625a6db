#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks the accessible tree of a running program over AT-SPI, as a screen
reader sees it, and answers questions about it on standard output.

    accessibleTree.py APPLICATION tree         every object showing: depth, role, name,
                                               actions and whether it is checked, a line each
    accessibleTree.py APPLICATION press NAME   does the "Press" action of the object NAME
"""
import sys
import time

import pyatspi


def application(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit("no accessible application named %s" % name)


def walk(node, depth=0):
    yield depth, node
    if depth > 0 and not node.getState().contains(pyatspi.STATE_SHOWING):
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, depth + 1)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(index) for index in range(action.nActions)]


def main():
    app = application(sys.argv[1])
    what = sys.argv[2]
    if what == "tree":
        for depth, node in walk(app):
            if depth > 0 and not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            checked = "checked" if node.getState().contains(pyatspi.STATE_CHECKED) else ""
            print("%d\t%s\t%s\t%s\t%s" % (depth, node.getRoleName(), node.name,
                                          ",".join(actions(node)), checked))
        return
    target = sys.argv[3]
    for _, node in walk(app):
        if node.name == target:
            if what == "press":
                action = node.queryAction()
                names = [action.getName(index) for index in range(action.nActions)]
                action.doAction(names.index("Press"))
                print("pressed")
            return
    sys.exit("nothing named %s" % target)


main()
