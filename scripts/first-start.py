#!/usr/bin/python3
"""Starts Quillmere on the X display of the environment as a new user meets it: waits for the usage tips,
closes them as the window frame's close button would, and waits until the main window has loaded,
which it tells by the start marker read.ini in the user's data folder. Optionally screenshots the
screen then. Ends the started Quillmere (by its own process id) before returning.

Usage: first-start.py <quillmere program> <data folder> [screenshot.png]"""

import os
import subprocess
import sys
import time

from Xlib import X, display, error
from Xlib.protocol import event

TIPS_TITLE = "用法先知道"
TIMEOUT_SECONDS = 90


def viewable_windows_titled(screen_display, title):
    name_atom = screen_display.intern_atom("_NET_WM_NAME")
    utf8_atom = screen_display.intern_atom("UTF8_STRING")
    found = []
    for window in screen_display.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state != X.IsViewable:
                continue
            name = window.get_full_property(name_atom, utf8_atom)
        except error.XError:
            continue
        if name and name.value.decode("utf-8", "replace") == title:
            found.append(window)
    return found


def ask_to_close(screen_display, window):
    protocols = screen_display.intern_atom("WM_PROTOCOLS")
    delete = screen_display.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    screen_display.flush()


def wait_for(what, condition, program):
    deadline = time.monotonic() + TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        if program.poll() is not None:
            sys.exit(f"Quillmere ended with status {program.returncode} while waiting for {what}")
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    sys.exit(f"Quillmere did not show {what} within {TIMEOUT_SECONDS} s")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    program_path, data_folder = sys.argv[1], sys.argv[2]
    marker = os.path.join(data_folder, "read.ini")
    screen_display = display.Display()
    program = subprocess.Popen([program_path])
    try:
        tips = wait_for("the usage tips", lambda: viewable_windows_titled(screen_display, TIPS_TITLE), program)
        ask_to_close(screen_display, tips[0])
        wait_for("the main window", lambda: os.path.isfile(marker), program)
        if len(sys.argv) == 4:
            time.sleep(3)
            subprocess.run(["import", "-window", "root", sys.argv[3]], check=True)
        print("Quillmere reached its main window")
    finally:
        program.terminate()
        try:
            program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


if __name__ == "__main__":
    main()
