"""Reads a dialog of the game, or its main window, over AT-SPI as a screen
reader would and checks that every control is there with its role and name,
that nothing unnamed or hidden is announced, and that Tab visits the controls
in order. On the main window a move made with the keys must reach the bus.

usage: read-atspi.py config|about|win|main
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
    "win": {
        "title": "WinMessage",
        "controls": [
            ("label", "Congratulation!"),
            ("label", "You've finished this puzzle in 40 steps."),
            ("label", "You may now signup your record through Internet."),
            ("label", "Your name:"),
            ("text", "Your name:"),
            ("push button", "Do not submit"),
            ("push button", "Confirm to submit"),
        ],
        "start": "Your name:",
        "tab": ["Do not submit", "Confirm to submit", "Your name:"],
        "labels": {"Your name:": "Your name:"},
        # Captions that lie hidden under the buttons.
        "unseen": ["Panel1", "Panel2"],
    },
    "main": {
        "title": "Morvask",
        "controls": [
            ("label", "Select Game:"),
            # A list is named by what it shows; its label names it through
            # the labelled-by relation.
            ("combo box", "Puzzle 1"),
            ("push button", "Play again"),
            ("push button", "Config"),
            ("push button", "About"),
            ("push button", "World Records in Internet"),
            ("canvas", "Board"),
            # Puzzle 1, as its lines place the blocks.
            ("image", "block A, 1 by 1, column 1, row 1"),
            ("image", "block B, 1 by 1, column 2, row 1"),
            ("image", "block C, 1 by 1, column 3, row 1"),
            ("image", "block D, 1 by 1, column 4, row 1"),
            ("image", "block E, 1 by 2, column 1, row 2"),
            ("image", "block F, 2 by 2, column 2, row 2"),
            ("image", "block G, 1 by 2, column 4, row 2"),
            ("image", "block H, 2 by 1, column 1, row 4"),
            ("image", "block I, 2 by 1, column 3, row 4"),
            ("image", "block J, 2 by 1, column 2, row 5"),
            ("label", "Level: 1"),
            ("label", "Moves: 0"),
            ("label", "Puzzle: unsolved"),
            ("status bar", "Status"),
        ],
        "start": "Board",
        "tab": ["Puzzle 1", "Play again", "Config", "About", "World Records in Internet", "Board"],
        "labels": {"Puzzle 1": "Select Game:"},
        # The first arrow shows the cursor on column 1, row 1; J is picked up
        # on column 2, row 5, slid right and put down.
        "keys": ["Right", "Right", "Down", "Down", "Down", "Down", "space", "Right", "space"],
        "told": "Block J moved right by 1. Moves: 1",
        "moved": "block J, 2 by 1, column 3, row 5",
    },
}

# Roles a player acts on or reads: each must carry a name.
NAMED_ROLES = {"push button", "radio button", "check box", "label", "text", "toggle button",
               "combo box", "animation", "image", "table", "canvas", "status bar"}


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


def labelled_by(window, name, label):
    stack = [window]
    while stack:
        node = stack.pop()
        for child in node:
            if child is None:
                continue
            if child.name == name:
                for relation in child.getRelationSet():
                    if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                        targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
                        if any(t is not None and t.name == label for t in targets):
                            return True
            stack.append(child)
    return False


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

    # Without a window manager nobody gives the main window the keyboard.
    if which == "main":
        subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % expected["title"], "windowfocus", "--sync"],
                       check=True, timeout=10)
    for name in expected.get("unseen", []):
        if any(found_name == name for _, found_name, _, _ in found):
            print("%r lies out of sight but is announced" % name)
            fail = True
    for control, label in expected.get("labels", {}).items():
        if not labelled_by(window, control, label):
            print("%r is not labelled by %r" % (control, label))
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
    if "keys" in expected and not heard_move(expected):
        fail = True
    return 1 if fail else 0


def heard_move(expected):
    """Plays the keys with the real keyboard and listens on the bus for what
    a screen reader following the board is told."""
    from gi.repository import GLib

    heard = []

    def listen(event):
        # The new text, as it stands when the event arrives.
        try:
            data = event.source.description if event.type.endswith("description") else event.source.name
        except Exception:  # the object may be gone already
            data = ""
        heard.append((event.type, data or ""))

    kinds = ["object:property-change:accessible-description", "object:property-change:accessible-name"]
    pyatspi.Registry.registerEventListener(listen, *kinds)

    def play():
        for key in expected["keys"]:
            subprocess.run(["xdotool", "key", key], check=True)
            time.sleep(0.1)
        return False

    def stop():
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(200, play)
    deadline = time.time() + 10

    def check():
        told = any(kind.endswith("description") and expected["told"] in data for kind, data in heard)
        if told or time.time() > deadline:
            stop()
            return False
        return True

    GLib.timeout_add(100, check)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(listen, *kinds)
    for kind, data in heard:
        print("  event %s %s" % (kind, data))
    ok = True
    if not any(kind.endswith("description") and expected["told"] in data for kind, data in heard):
        print("the move was not told on the bus: expected %r" % expected["told"])
        ok = False
    if not any(kind.endswith("name") and expected["moved"] in data for kind, data in heard):
        print("the moved block's new place was not told: expected %r" % expected["moved"])
        ok = False
    return ok


if __name__ == "__main__":
    sys.exit(main())
