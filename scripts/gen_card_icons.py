#!/usr/bin/env python3
"""Writes the room's user card pictures into resources/themes/default/ruzerazo/: the action
grid's icons (seat mute and unmute, take off the seat, close the seat, mute and unmute the text,
send out, blacklist), and the order rating dialog's stars (given, not given), symbolic icons of
the Adwaita icon theme (Debian package adwaita-icon-theme, CC-BY-SA 3.0 or LGPL-3; see
resources/README.md), recoloured. Only the standard library is used and the output is the same
on every run.
Usage: gen_card_icons.py [output folder]
"""

import os
import sys

from gen_lobby_icons import write_icons

PURPLE = (0x8A, 0x5C, 0xF5)
GREEN = (0x2E, 0xB8, 0x72)
RED = (0xF0, 0x4B, 0x55)
GOLD = (0xF5, 0xB7, 0x2E)
GREY = (0xB4, 0xB4, 0xBE)

ICONS = [
    ("icon_mute_voice.png", "status/microphone-sensitivity-muted-symbolic", 32, PURPLE),
    ("icon_mute_voice_open.png", "status/microphone-sensitivity-high-symbolic", 32, GREEN),
    ("icon_shut_down_mic.png", "actions/go-down-symbolic", 32, PURPLE),
    ("icon_close_seat.png", "status/changes-prevent-symbolic", 32, PURPLE),
    ("icon_mute_words.png", "status/user-busy-symbolic", 32, PURPLE),
    ("icon_mute_words_open.png", "status/changes-allow-symbolic", 32, GREEN),
    ("icon_exit_room.png", "actions/system-log-out-symbolic", 32, RED),
    ("icon_black.png", "actions/action-unavailable-symbolic", 32, RED),
    ("score_star_on.png", "status/starred-symbolic", 32, GOLD),
    ("score_star_off.png", "status/non-starred-symbolic", 32, GREY),
]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "themes", "default", "ruzerazo")
    os.makedirs(out_dir, exist_ok=True)
    write_icons(out_dir, ICONS)


if __name__ == "__main__":
    main()
