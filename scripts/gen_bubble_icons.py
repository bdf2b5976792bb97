#!/usr/bin/env python3
"""Writes the private chat bubbles' status marks into resources/themes/default/session/: the
resend button and the failed mark, symbolic icons of the Adwaita icon theme (Debian package
adwaita-icon-theme, CC-BY-SA 3.0 or LGPL-3; see resources/README.md), recoloured, and the
sending mark, drawn. Only the standard library is used and the output is the same on every run.
Usage: gen_bubble_icons.py [output folder]
"""

import os
import sys

from gen_lobby_icons import busy_mark, write_icons, write_png

RED = (0xE8, 0x4A, 0x4A)
GRAY = (0x99, 0x99, 0x99)
PURPLE = (0x8A, 0x5C, 0xF5)

ICONS = [
    ("status_resend.png", "status/dialog-error-symbolic", 16, RED),
    ("status_failed.png", "status/dialog-warning-symbolic", 16, GRAY),
    ("status_reload.png", "actions/view-refresh-symbolic", 16, PURPLE),
    ("unknown_msg.png", "actions/action-unavailable-symbolic", 16, GRAY),
]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "themes", "default", "session")
    os.makedirs(out_dir, exist_ok=True)
    write_icons(out_dir, ICONS)
    write_png(os.path.join(out_dir, "status_sending.png"), 16, 16,
              [bytes(row) for row in busy_mark(16, GRAY)])


if __name__ == "__main__":
    main()
