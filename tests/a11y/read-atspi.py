"""Reads a dialog of the game over AT-SPI as a screen reader would and checks
that every control is there with its role and name, that nothing unnamed or
hidden is announced, and that Tab visits the controls in order.

usage: read-atspi.py config|about
"""

import subprocess
import sys
import time

import pyatspi

EXPECTED = {
    "config": {
        "title": "Config",
        "controls": [
            ("panel", "Block Style"),
            ("radio button", "Vuvidi"),
            ("radio button", "Colors"),
            ("panel", "Sound Effects"),
            ("radio button", "ON"),
            ("radio button", "OFF"),
            ("push button", "Cancel"),
            ("push button", "OK"),
            ("check box", "Letters and outlines on blocks"),
        ],
        "start": "Vuvidi",
        "tab": ["ON", "Cancel", "OK", "Letters and outlines on blocks", "Vuvidi"],
    },
    "about": {
        "title": "About Me",
        "controls": [
            ("label", "Morvask"),
            ("label", "Version 1.0"),
            ("label", "developed by Kestrin"),
            ("push button", "Visit our web site"),
            ("animation", "A sleeping animal"),
            ("label", "Rule of the Game: Put the 2x2 block into the shaded area to win."),
            ("push button", "OK"),
        ],
        "start": "OK",
        "tab": ["Visit our web site", "OK"],
    },
}

# Roles a player acts on or reads: each must carry a name.
NAMED_ROLES = {"push button", "radio button", "check box", "label", "text", "toggle button",
               "combo box", "animation", "image", "table"}


def find_dialog(title, deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for window in app:
                if window is not None and window.name == title:
                    return window
        time.sleep(0.2)
    return None


def walk(node, found):
    for child in node:
        if child is None:
            continue
        states = child.getState()
        found.append((child.getRoleName(), child.name or "", states.contains(pyatspi.STATE_SHOWING),
                      states.contains(pyatspi.STATE_FOCUSED)))
        walk(child, found)


def focused_name(window):
    found = []
    walk(window, found)
    names = [name for _, name, _, focused in found if focused]
    return names[0] if names else None


def wait_for_focus(window, previous):
    """The name of the focused control once it is not `previous`; after a
    few seconds, whatever has the focus then."""
    deadline = time.time() + 5
    name = None
    while time.time() < deadline:
        name = focused_name(window)
        if name is not None and name != previous:
            return name
        time.sleep(0.1)
    return name


def main():
    which = sys.argv[1]
    expected = EXPECTED[which]
    window = find_dialog(expected["title"], time.time() + 20)
    if window is None:
        print("no window named %r on the accessibility bus" % expected["title"])
        return 1
    found = []
    walk(window, found)
    for role, name, showing, _ in found:
        print("  %-14s %-8s %s" % (role, "shown" if showing else "hidden", name))
    fail = False
    shown = [(role, name) for role, name, showing, _ in found if showing]
    for control in expected["controls"]:
        if control not in shown:
            print("missing: %s %r" % control)
            fail = True
    for role, name, showing, _ in found:
        if role in NAMED_ROLES and not name:
            print("unnamed %s announced" % role)
            fail = True
        if role == "filler" and not name:
            print("an unnamed filler is announced")
            fail = True
        if not showing and role in NAMED_ROLES:
            print("hidden %s %r is announced" % (role, name))
            fail = True

    # Tab through the dialog with the real keyboard; each step waits for the
    # focus to move on from where it was.
    previous = wait_for_focus(window, None)
    if previous != expected["start"]:
        print("the focus starts on %r, expected %r" % (previous, expected["start"]))
        fail = True
    seen = []
    for _ in expected["tab"]:
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        previous = wait_for_focus(window, previous)
        seen.append(previous)
    if seen != expected["tab"]:
        print("Tab visits %r, expected %r" % (seen, expected["tab"]))
        fail = True
    else:
        print("Tab visits %r" % seen)
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
