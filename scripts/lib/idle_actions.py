#!/usr/bin/python3
"""Asks a running program over the accessibility bus, as a screen reader
does, which of its objects offer an action that does nothing: "Increase" or
"Decrease" that leaves the value as it was. Qt's bridge offers both for
every object with a value, and a screen reader offers them to the user.
Prints one line for each such action ("progress bar "eins.bin": Increase")
and exits 1 if there is any, 2 if the program is not on the bus.

  idle_actions.py NAME   the program's name on the bus (its application name)

It is built on pyatspi (Debian's python3-pyatspi), the client library that
screen readers are built on.
"""
import sys

import pyatspi

STEPS = ("Increase", "Decrease")


def value_of(accessible):
    try:
        return accessible.queryValue().currentValue
    except NotImplementedError:
        return None


def idle_actions(accessible, depth=0):
    found = []
    if accessible is None or depth > 30:
        return found
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        action = None
    if action is not None:
        for i in range(action.nActions):
            name = action.getName(i)
            if name not in STEPS:
                continue
            before = value_of(accessible)
            action.doAction(i)
            if before is None or value_of(accessible) == before:
                found.append('%s "%s": %s' % (accessible.getRoleName(), accessible.name, name))
    for i in range(accessible.childCount):
        found += idle_actions(accessible.getChildAtIndex(i), depth + 1)
    return found


def main():
    name = sys.argv[1]
    programs = [app for app in pyatspi.Registry.getDesktop(0) if app is not None and app.name == name]
    if not programs:
        print("%s is not on the accessibility bus" % name)
        return 2
    found = [line for program in programs for line in idle_actions(program)]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
