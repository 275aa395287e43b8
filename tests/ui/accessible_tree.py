#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The accessibility tree of one running program as a screen reader sees it through AT-SPI.

    accessible_tree.py APPLICATION_NAME                      prints the tree
    accessible_tree.py APPLICATION_NAME --press NAME         does the press action of the showing node of that name
    accessible_tree.py APPLICATION_NAME --action NAME ACTION does the action ACTION of that node

The tree has one line per node, indented two blanks per level: "role | name | description | text | showing",
where text is what a node with the text interface holds (its line breaks as blanks) and the last field is
"showing" for a node on the screen, "hidden" otherwise. Exits 1 when no application of that name is
registered or no showing node of the name has the action."""
import sys

import pyatspi


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1).replace("\n", " ")


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def nodes(node, depth=0):
    yield node, depth
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from nodes(child, depth + 1)


def dump(application):
    for node, depth in nodes(application):
        state = "showing" if showing(node) else "hidden"
        fields = [node.getRoleName(), node.name, node.description, text_of(node), state]
        print("  " * depth + " | ".join(fields))
    return 0


# Qt names the press action "Press" and AT-SPI passes the name on as it is: the case is not compared.
def do_action(application, name, wanted):
    seen = []
    for node, _ in nodes(application):
        if node.name == name and showing(node):
            action = node.queryAction()
            for index in range(action.nActions):
                seen.append(action.getName(index))
                if action.getName(index).lower() == wanted.lower():
                    action.doAction(index)
                    return 0
    print(f"no showing node {name!r} with the action {wanted!r} (actions: {seen})", file=sys.stderr)
    return 1


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is not None and application.name == wanted:
            if len(sys.argv) == 4 and sys.argv[2] == "--press":
                return do_action(application, sys.argv[3], "press")
            if len(sys.argv) == 5 and sys.argv[2] == "--action":
                return do_action(application, sys.argv[3], sys.argv[4])
            return dump(application)
    names = [application.name for application in desktop if application is not None]
    print(f"no application {wanted!r} among {names}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
