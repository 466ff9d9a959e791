#!/usr/bin/python3
# A GTK text window, as a user's GTK editor is: it writes what it holds to --out (UTF-8) whenever that
# changes, and its X window id to --out + ".wid" once it is shown, like vx_text_target.
#
#   gtk_target.py --out <path>

import os
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402


def write_atomically(path, data):
    temporary = path + ".new"
    with open(temporary, "wb") as file:
        file.write(data)
    os.replace(temporary, path)


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--out":
        print("usage: gtk_target.py --out <path>", file=sys.stderr)
        return 2
    out = sys.argv[2]
    window = Gtk.Window(title="GTK Target")
    window.set_default_size(400, 300)
    view = Gtk.TextView()
    window.add(view)
    window.connect("destroy", Gtk.main_quit)
    buffer = view.get_buffer()
    written = [None]

    def save():
        text = buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)
        if text != written[0]:
            write_atomically(out, text.encode("utf-8"))
            written[0] = text
        return True

    def shown(*_):
        gdk_window = window.get_window()
        if isinstance(gdk_window, GdkX11.X11Window):
            write_atomically(out + ".wid", str(gdk_window.get_xid()).encode())

    window.connect("map-event", shown)
    window.show_all()
    view.grab_focus()
    GLib.timeout_add(10, save)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
