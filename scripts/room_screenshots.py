#!/usr/bin/env python3
"""Pictures of the room window, taken from the real program on an X server.

Run through scripts/room_screenshots.sh, which starts the X server and the local service and
passes their display and data folder. For each of the four templates the program logs in as
the demo user and enters a demo room from the lobby; room_peer clients (tests/e2e/room) in the
same room take seats, queue, speak, chat and send gifts (and the program's user, owning the dispatch
room, looks at its wait and online rows, its room menu, the gift banner and user cards), and
`talvo-service ctl` sends what
only the service sends (red packets, tips). The program is driven through the test driver
preloaded into it (tests/e2e/driver), which also says when what a picture shows is there.
Each picture is the room window cut out of the screen (`import -window root`).
"""
import argparse
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOM = "RuzeRazoForm"
LOBBY = "MainForm"
LOGIN = "LoginForm"
DEMO_MOBILE = "13800000001"
DEMO_PASSWORD = "talvo123"
SERVICE_ACCOUNT_HOST = "https://img.talvo.example/static"


class Failure(Exception):
    pass


def wait_until(condition, what, timeout=20.0, every=0.05):
    """Asks `condition` again until it gives a true value, which it returns; fails after the bound."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(every)


class Driver:
    """The test driver's protocol (tests/e2e/driver/README.md): one JSON object a line each way."""

    def __init__(self, path):
        self.path = path
        self.sock = None
        self.reader = None
        self.next_id = 0

    def _connect(self):
        if self.sock:
            return
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(self.path)
        self.reader = self.sock.makefile("r", encoding="utf-8")

    def request(self, cmd, **fields):
        self._connect()
        self.next_id += 1
        fields.update(cmd=cmd, id=self.next_id)
        self.sock.sendall((json.dumps(fields, ensure_ascii=False) + "\n").encode("utf-8"))
        line = self.reader.readline()
        if not line:
            self.sock = None
            raise Failure("the program closed the driver's socket during " + cmd)
        return json.loads(line)

    def must(self, cmd, **fields):
        answer = self.request(cmd, **fields)
        if not answer.get("ok"):
            raise Failure("%s %s: %s" % (cmd, fields, answer.get("error")))
        return answer

    def window(self, cls):
        for w in reversed(self.request("windows").get("windows", [])):
            if w["class"] == cls and w["visible"]:
                return w
        return None

    def control(self, name, window=ROOM, nth=None, within=None):
        fields = {"control": name, "window": window}
        if nth is not None:
            fields["nth"] = nth
        if within:
            fields["within"] = within
        answer = self.request("control", **fields)
        return answer.get("control") if answer.get("ok") and answer.get("found") else None

    def controls(self, name, window=ROOM, within=None):
        fields = {"control": name, "window": window}
        if within:
            fields["within"] = within
        answer = self.request("controls", **fields)
        return answer.get("controls", []) if answer.get("ok") else []

    def visible(self, name, window=ROOM, within=None):
        c = self.control(name, window, within=within)
        return c is not None and c["visible"]

    def clickable(self, name, window=ROOM, within=None):
        """Shown, enabled and laid out: a click on a control just shown may come before its box
        gave it an area, and land on what lies under it."""
        c = self.control(name, window, within=within)
        return (c is not None and c["visible"] and c.get("enabled", True)
                and c.get("width", 0) >= 2 and c.get("height", 0) >= 2)


class Peer:
    """One room_peer process (or im_peer, an IM client of its own): commands on its stdin, events
    (JSON lines) from its stdout."""

    def __init__(self, bin_dir, work, name, env, program="room_peer"):
        self.name = name
        home = os.path.join(work, "peer-" + name)
        for sub in ("data/ZiDedaVevu", "run"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        peer_env = dict(env)
        peer_env.update(HOME=home, XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home + "/run",
                        QT_QPA_PLATFORM="offscreen")
        self.log = open(os.path.join(home, "stderr.txt"), "w")
        self.proc = subprocess.Popen([os.path.join(bin_dir, program)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.log, env=peer_env)
        self.events = []
        self.taken = set()
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.token = ""
        self.nickname = ""
        self.wait("ready")

    def _read(self):
        for raw in self.proc.stdout:
            try:
                event = json.loads(raw.decode("utf-8"))
            except ValueError:
                continue
            with self.lock:
                self.events.append(event)
                self.lock.notify_all()

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode("utf-8"))
        self.proc.stdin.flush()

    def wait(self, name, match=lambda e: True, timeout=30.0):
        """The oldest event of the name not waited for before that `match` accepts."""
        end = time.monotonic() + timeout
        with self.lock:
            while True:
                for i, e in enumerate(self.events):
                    if i not in self.taken and e.get("event") == name and match(e):
                        self.taken.add(i)
                        return e
                left = end - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    raise Failure("peer %s: no %s event; last events: %s" % (self.name, name, self.events[-5:]))
                self.lock.wait(left)

    def login(self, mobile):
        self.send("login " + mobile)
        me = self.wait("logged_in")
        self.token, self.nickname = me["token"], me["nickname"]

    def join(self, room_id):
        self.send("join " + room_id)
        enter = self.wait("enter", timeout=40)
        if enter.get("code") != 200:
            raise Failure("peer %s could not enter %s: %s" % (self.name, room_id, enter))

    def cmd(self, line):
        """A speak command that the service must accept."""
        self.send("cmd " + line)
        reply = self.wait("cmd_reply")
        if not reply.get("ok"):
            raise Failure("peer %s: command %s refused: %s" % (self.name, line, reply))

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.send("quit")
                self.proc.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class Shots:
    """The run: the program, its peers and the pictures."""

    def __init__(self, args):
        self.bin = os.path.abspath(args.bin)
        self.out = os.path.abspath(args.out)
        self.display = args.display
        self.data_dir = os.path.abspath(args.data_dir)
        self.work = tempfile.mkdtemp(prefix="room-shots-")
        self.env = dict(os.environ)
        self.env.update(TALVO_VOICE_INPUT="silence", TALVO_VOICE_OUTPUT="null",
                        PULSE_SERVER="unix:/nonexistent/talvo-shots-no-server")
        self.program = None
        self.driver = None
        self.peers = []
        self.taken = []
        self.last_picture = None
        os.makedirs(self.out, exist_ok=True)

    # ---- the service ----------------------------------------------------------------------

    def ctl(self, *words):
        cmd = [os.path.join(self.bin, "talvo-service"), "ctl", "--data-dir", self.data_dir] + list(words)
        done = subprocess.run(cmd, capture_output=True, text=True)
        if done.returncode != 0:
            raise Failure("ctl %s: %s" % (" ".join(words), done.stderr.strip()))
        return done.stdout.strip()

    def custom(self, room_id, msg_type, data, sender=None):
        words = ["room-custom", room_id, str(msg_type), json.dumps(data, ensure_ascii=False)]
        self.ctl(*(words + ([sender] if sender else [])))

    # ---- the program ----------------------------------------------------------------------

    def start_program(self, name):
        root = os.path.join(self.work, "talvo-" + name)
        for sub in ("home", "data", "run"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        env = dict(self.env)
        sock = os.path.join(root, "driver.sock")
        self.player_log = os.path.join(root, "giftplayer.log")
        env.update(HOME=root + "/home", XDG_DATA_HOME=root + "/data", XDG_RUNTIME_DIR=root + "/run",
                   DISPLAY=self.display, QT_QPA_PLATFORM="xcb", TALVO_GIFTPLAYER_LOG=self.player_log,
                   LD_PRELOAD=os.path.join(self.bin, "libtalvo_test_driver.so"), TALVO_DRIVER_SOCKET=sock)
        self.program_log = open(os.path.join(root, "out.txt"), "w")
        self.program = subprocess.Popen([os.path.join(self.bin, "talvo")], cwd=self.bin, env=env,
                                        stdout=self.program_log, stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(sock), "the driver's socket")
        self.driver = Driver(sock)
        wait_until(lambda: self.driver.window(LOGIN), "the login window")

    def stop_program(self):
        if self.program and self.program.poll() is None:
            self.program.send_signal(signal.SIGTERM)
            try:
                self.program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        self.program = None

    def stop_peers(self):
        for peer in self.peers:
            peer.stop()
        self.peers = []

    def login_to_lobby(self, mobile=DEMO_MOBILE):
        d = self.driver
        d.must("type", window=LOGIN, control="pwdLogin_username", text=mobile)
        d.must("type", window=LOGIN, control="password", text=DEMO_PASSWORD)
        d.must("click", window=LOGIN, control="btn_login")
        wait_until(lambda: d.window(LOBBY), "the lobby", 30)

    def enter_from_lobby(self, tab, title):
        """Double-clicks the room's row in the lobby's tab."""
        d = self.driver
        wait_until(lambda: d.visible(tab, window=LOBBY), "the lobby's tab " + tab)
        d.must("click", window=LOBBY, control=tab)

        def row():
            for i, c in enumerate(d.controls("room_title", window=LOBBY)):
                if c["text"] == title and c["visible"]:
                    return i + 1
            return None
        nth = wait_until(row, "the lobby row " + title) - 1
        d.must("double_click", window=LOBBY, control="room_title", nth=nth)
        wait_until(lambda: d.window(ROOM), "the room window", 30)

    def entered(self):
        wait_until(lambda: (self.driver.control("enter_state") or {}).get("text") == "已进入房间",
                   "the room entered", 30)

    def peer(self, name, mobile, room_id):
        p = Peer(self.bin, self.work, name, self.env)
        self.peers.append(p)
        p.login(mobile)
        p.join(room_id)
        return p

    def program_token(self, peer):
        """The program's account as a peer saw it enter (a peer in the room before it)."""
        e = peer.wait("member_in", lambda e: e.get("operator") not in [p.token for p in self.peers], 30)
        return e["operator"]

    # ---- waiting for what a picture shows -------------------------------------------------

    def seat_name(self, seat, text):
        wait_until(lambda: any(c["text"] == text for c in
                               self.driver.controls("speaker_name", within="seat_view_" + str(seat))),
                   "seat %s showing %s" % (seat, text))

    def seat_part_shown(self, seat, part):
        wait_until(lambda: self.driver.visible(part, within="seat_view_" + str(seat)),
                   "%s of seat %s" % (part, seat))

    def shown_index(self, name, within):
        """The index among the controls of that name below `within` of the last one shown (a
        member's online row comes after his wait row)."""
        def index():
            shown = [i for i, c in enumerate(self.driver.controls(name, within=within)) if c["visible"]]
            return shown[-1] + 1 if shown else 0
        return wait_until(index, "a shown " + name + " below " + within) - 1

    def lobby_row(self, name, text, within):
        """The index among the lobby's controls of that name below `within` of the shown one with the text."""
        def row():
            for i, c in enumerate(self.driver.controls(name, window=LOBBY, within=within)):
                if c["text"] == text and c["visible"]:
                    return i + 1
            return None
        return wait_until(row, "the row of " + text) - 1

    def row_shown(self, text, within="msg_list_all"):
        def found():
            return any(text in c["text"] for c in self.driver.controls("text", within=within)) or \
                any(text in c["text"] for c in self.driver.controls("memo", within=within))
        wait_until(found, "a row with " + text + " in " + within)

    def rows_settled(self, within="msg_list_all"):
        """Until the list's row count stays the same for a while."""
        last = [-1, time.monotonic()]

        def steady():
            n = len(self.driver.controls("iv_avatar", within=within))
            if n != last[0]:
                last[0], last[1] = n, time.monotonic()
            return time.monotonic() - last[1] > 0.6
        wait_until(steady, "the rows of " + within + " to settle")

    # ---- pictures -------------------------------------------------------------------------

    def shot(self, name, what, cls=ROOM, grabs=40):
        """The window cut out of the screen, once two grabs in a row are the same picture that
        differs from the last one taken (at most `grabs` grabs: what moves, as the loading
        cover's spinner, is taken as it is). The driver tells a control's state as soon as it
        changes; its pixels reach the X server with the next paint, and a picture still the
        same as the last one has not been painted yet."""
        w = wait_until(lambda: self.driver.window(cls), "the window " + cls)
        crop = "%dx%d+%d+%d" % (w["width"], w["height"], w["x"], w["y"])
        path = os.path.join(self.out, name + ".png")
        previous = None
        for _ in range(grabs):
            grab = subprocess.run(["import", "-display", self.display, "-window", "root", "-crop", crop,
                                   "+repage", "png:-"], capture_output=True, check=True).stdout
            if grab == previous and grab != self.last_picture:
                break
            previous = grab
            time.sleep(0.15)
        self.last_picture = previous
        with open(path, "wb") as f:
            f.write(previous)
        self.taken.append((name, what))
        print("picture %s.png: %s" % (name, what), flush=True)

    def shot_screen(self, name, what):
        """The whole screen as it is now (what plays over the windows, as the gift player's
        animation, is taken mid-way)."""
        path = os.path.join(self.out, name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True)
        self.taken.append((name, what))
        print("picture %s.png: %s" % (name, what), flush=True)

    def player_events(self, event):
        try:
            with open(self.player_log, encoding="utf-8") as f:
                return [json.loads(line) for line in f if '"event":"%s"' % event in line]
        except FileNotFoundError:
            return []

    def animation_shot(self, giver, to, name, what):
        """A castle from `giver` to `to`, taken by the program's player mid-way through."""
        received = len(self.player_events("received"))
        giver.send("gift %s 6 0 1" % to)
        reply = giver.wait("gift_reply")
        if not reply.get("ok"):
            raise Failure("gift refused: %s" % reply)
        wait_until(lambda: len(self.player_events("received")) > received, "the player's task", 30)
        # The castle plays for two seconds from its first frame: a little after it came.
        time.sleep(0.6)
        self.shot_screen(name, what)
        wait_until(lambda: len(self.player_events("played")) > received, "the castle played", 30)

    # ---- the rooms ------------------------------------------------------------------------

    def room_plain(self):
        """音乐分享会 (100007, plain): the loading cover, seats, locks, masks, speaking, every row."""
        room = "100007"
        owner = self.peer("owner", "13800000011", room)
        b = self.peer("b", "13800000013", room)
        c = self.peer("c", "13800000003", room)
        self.start_program("plain")
        self.login_to_lobby()
        # The cover stays while the room's state is on its way (asked for by the chat room's id).
        info_path = "/room/api/v1/info/5000000007"
        self.ctl("delay-path", info_path, "15000")
        try:
            self.enter_from_lobby("交友", "音乐分享会")
            wait_until(lambda: self.driver.visible("box_loading"), "the loading cover")
            # The toast of the day's first emoji allowance would hide the spinner.
            wait_until(lambda: not self.driver.window("Toast"), "the toast gone", 10)
            self.shot("01_loading_cover", "a room still loading: its cover over the window", grabs=3)
            if not self.driver.visible("box_loading"):
                raise Failure("the room's state came before the cover's picture was taken")
        finally:
            self.ctl("delay-path", info_path, "0")
        self.entered()
        me = self.program_token(b)

        owner.cmd("13 relationToken=" + owner.token)
        owner.cmd("07 relationIndex=0 relationToken=" + b.token)
        owner.cmd("07 relationIndex=1 relationToken=" + c.token)
        owner.cmd("10 relationIndex=3")
        owner.cmd("10 relationIndex=6")
        owner.cmd("05 relationIndex=1")
        self.seat_name(0, b.nickname)
        self.seat_name(1, c.nickname)
        self.seat_part_shown(1, "mask")
        d = self.peer("d", "13800000012", room)
        d.cmd("01 seatType=0")
        wait_until(lambda: self.driver.control(d.token, within="wait_list"), "the wait list's row")
        self.shot("02_plain_seats", "plain room: host, two seated users, seat 1 muted, seats 3 and 6 locked, one waiting")

        # Speaking marks: each speaker's level report (319) names himself. A mark goes out a
        # moment after the last report: on a busy machine one of the two was gone before the
        # other was seen, so the reports go again while waiting, as a speaker's keep coming.
        def both_speaking():
            for p in (owner, b):
                p.send("custom 319 " + json.dumps({"userId": p.token}))
            return (self.driver.visible("speak", within="seat_view_0") and
                    self.driver.visible("speak", within="seat_view_master"))
        wait_until(both_speaking, "the speaking marks of seat 0 and the host", every=0.5)
        self.shot("03_plain_speaking", "plain room: the host and seat 0 speaking")

        # Every row kind in the lists.
        b.send("text 大家好，今晚一起听歌吗？<b>标记照原样显示</b>")
        self.row_shown("今晚一起听歌")
        c.send("text 好呀～我先来一首《晴天》")
        self.driver.must("type", window=ROOM, control="input_edit", text="欢迎欢迎！")
        self.driver.must("click", window=ROOM, control="send")
        self.row_shown("欢迎欢迎")
        c.send("gift %s 2 10 3" % b.token)
        c.wait("gift_reply")
        b.send("gift %s 3 52 1" % owner.token)
        b.wait("gift_reply")
        wait_until(lambda: len(self.driver.controls("count", within="msg_list_all")) == 2, "the two gift rows")
        self.rows_settled()
        self.shot("04_plain_rows_texts_gifts", "plain room, 全部: the chat texts (the own one too) and two gift rows")
        # The same gifts on the rank page's charm list (the dispatch room below shows only the
        # contribution list).
        self.driver.must("click", window=ROOM, control="option_dashang")
        wait_until(lambda: self.driver.clickable("total_rank"), "the charm tab")
        self.driver.must("click", window=ROOM, control="total_rank")
        wait_until(lambda: len(self.driver.controls("money", within="total_list")) >= 2, "the charm list")
        self.shot("35_ranks_charm", "rank page, 魅力榜: the two receivers with their 魅力值")
        self.driver.must("click", window=ROOM, control="option_chat")
        wait_until(lambda: self.driver.visible("msg_list_all"), "the chat tab again")
        self.custom(room, 409, {"from_token": owner.token, "from_nickname": owner.nickname,
                                "from_avatar": SERVICE_ACCOUNT_HOST + "/avatar/10011.png",
                                "memo": "恭喜发财，大吉大利"})
        self.custom(room, 412, {"msg": "房主修改了房间公告"}, "13800000011")
        owner.cmd("16 relationToken=" + c.token)
        # A seat emoji: on the host's seat for 4 s, and as a row.
        owner.send("custom 316 " + json.dumps({"token": owner.token, "nickname": owner.nickname, "gender": "2",
                                                "birthday": "2001-06-01", "emotion_id": "3",
                                                "emotion_url": SERVICE_ACCOUNT_HOST + "/emoji/3.png",
                                                "emotion_type": "0"}))
        wait_until(lambda: self.driver.visible("ctrl_emoji", within="seat_view_master"), "the host's seat emoji")
        self.shot("05_plain_seat_emoji", "plain room: the host's seat showing an emoji (4 s), the rows so far")
        e = self.peer("e", "13800000014", room)
        e.stop()
        self.peers.remove(e)
        owner.cmd("08 relationIndex=0 relationToken=" + b.token)
        for text in ("恭喜发财", "房主修改了房间公告", "被禁言5分钟", "离开房间", "下"):
            self.row_shown(text)
        wait_until(lambda: self.driver.controls("count", within="msg_list_all"), "a gift row")
        self.rows_settled()
        self.shot("06_plain_rows_all_end", "plain room, 全部 at its end: red packet, tip, mute notice, emoji, enter/leave, seat notice")
        for tab, name, what in (("reward_msg", "07_plain_rows_gift", "plain room, 礼物: the gift rows"),
                                ("jinchu_msg", "08_plain_rows_enter_leave", "plain room, 进出: enter and leave rows"),
                                ("chat_msg", "09_plain_rows_chat", "plain room, 聊天: the chat rows")):
            self.driver.must("click", window=ROOM, control=tab)
            self.shot(name, what)
        self.driver.must("click", window=ROOM, control="all_msg")
        self.stop_program()
        self.stop_peers()

    def room_dispatch(self):
        """小鹿的派单厅 (100001, dispatch order), the program's user its owner."""
        room = "100001"
        admin = self.peer("admin", "13800000003", room)
        b = self.peer("b", "13800000013", room)
        self.start_program("dispatch")
        self.login_to_lobby()
        self.enter_from_lobby("派单", "小鹿的派单厅")
        self.entered()
        me = self.program_token(admin)
        admin.cmd("13 relationToken=" + me)
        admin.cmd("07 relationIndex=0 relationToken=" + b.token)
        admin.cmd("07 relationIndex=2 relationToken=" + admin.token)
        admin.cmd("10 relationIndex=5")
        self.seat_name(0, b.nickname)
        self.seat_name(2, admin.nickname)
        c = self.peer("c", "13800000009", room)
        c.cmd("01 seatType=1")
        b.send("text 老板来个单？")
        self.row_shown("老板来个单")
        self.rows_settled()
        self.shot("10_dispatch_room", "dispatch room as its owner: own host seat, two seated, seat 5 locked, one queued")

        # The wait list of the guest seats as its host sees it: each row offers 上麦 and 拒绝.
        wait_until(lambda: self.driver.control(c.token, within="wait_list1"), "the guests' wait row")
        self.driver.must("click", window=ROOM, control="opt_wait_2")
        wait_until(lambda: self.driver.visible("shangmai", within="wait_list1"), "the wait row's buttons")
        self.shot("14_dispatch_wait_rows", "dispatch room, the guests' wait tab with its count: a row with 上麦 and 拒绝")
        # The online list as the owner sees it: his own row marked, the others with 上麦 and 踢出.
        self.driver.must("click", window=ROOM, control="option_online")
        wait_until(lambda: self.driver.control(c.token, within="online_list"), "the online rows")
        wait_until(lambda: self.driver.visible("tag_master", within=me), "the owner's mark on his row")
        self.shot("15_dispatch_online_rows_owner", "dispatch room, 在线 as the owner: his marked row, kick buttons on the others")
        self.driver.must("click", window=ROOM, control="menu_button")
        wait_until(lambda: self.driver.window("CMenuWnd"), "the room menu")
        self.shot("16_dispatch_room_menu_owner", "dispatch room, the room menu as the owner: all four items")
        self.driver.must("click", window="CMenuWnd", control="audio_setting")
        # The audio settings it opens are pictured with the audio run: closed here.
        wait_until(lambda: self.driver.window("AudioSettingForm"), "the audio settings")
        self.driver.must("close_window", window="AudioSettingForm")
        wait_until(lambda: not self.driver.window("AudioSettingForm"), "the audio settings closed")
        # An empty seat's menu, its 抱上麦: the picker of the online members who sit on no seat.
        wait_until(lambda: not self.driver.window("CMenuWnd"), "the room menu closed")
        self.driver.must("context_click", window=ROOM, control="seat_view_1")
        wait_until(lambda: self.driver.window("CMenuWnd"), "the empty seat's menu")
        self.shot("17_dispatch_empty_seat_menu", "dispatch room, an empty guest seat's menu as its host")
        self.driver.must("click", window="CMenuWnd", control="be_up_box")
        wait_until(lambda: self.driver.window("SpeakerSettingForm"), "the speaker picker")
        wait_until(lambda: self.driver.controls("name", window="SpeakerSettingForm", within="guard_list"),
                   "the picker's rows")
        self.shot("18_dispatch_speaker_picker", "the speaker picker for a guest seat: members on no seat, 上麦",
                  cls="SpeakerSettingForm")
        self.driver.must("close_window", window="SpeakerSettingForm")
        # C's card from his online row (his wait row's avatar opens nothing), its 拉黑: the reasons of the room's template.
        wait_until(lambda: not self.driver.window("SpeakerSettingForm"), "the picker closed")
        self.driver.must("click", window=ROOM, control="iv_avatar", within=c.token,
                         nth=self.shown_index("iv_avatar", c.token))
        wait_until(lambda: self.driver.visible("black", window="UserProfileForm"), "the card's 拉黑")
        self.driver.must("click", window="UserProfileForm", control="black")
        wait_until(lambda: self.driver.visible("reason_item", window="InBlackDetailForm"), "the reasons")
        self.driver.must("click", window="InBlackDetailForm", control="reason_item")
        self.shot("19_dispatch_black_reasons", "the blacklist reasons for a member, one chosen, naming him",
                  cls="InBlackDetailForm")
        self.driver.must("close_window", window="InBlackDetailForm")
        self.stop_program()
        self.stop_peers()

    def room_blind_date(self):
        """心动相亲角 (100002, blind date): each section, choices, a heart in flight, the match
        window, the published rows, and the round charm's king and queen tags."""
        room = "100002"
        owner = self.peer("owner", "13800000006", room)
        m = self.peer("m", "13800000013", room)
        f = self.peer("f", "13800000011", room)
        m2 = self.peer("m2", "13800000009", room)
        self.start_program("blind")
        self.login_to_lobby()
        self.enter_from_lobby("相亲", "心动相亲角")
        self.entered()
        owner.cmd("13 relationToken=" + owner.token)
        owner.cmd("07 relationIndex=0 relationToken=" + m.token)
        owner.cmd("07 relationIndex=1 relationToken=" + m2.token)
        owner.cmd("07 relationIndex=2 relationToken=" + f.token)
        self.seat_name(2, f.nickname)
        self.rows_settled()
        self.shot("11a_blind_date_prepare", "blind date in its prepare section: the bar at 准备环节, guests seated")
        owner.cmd("19")
        m.cmd("20 seatIndex=0 relationIndex=2 relationToken=" + f.token)
        m2.cmd("20 seatIndex=1 relationIndex=2 relationToken=" + f.token)
        f.cmd("20 seatIndex=2 relationIndex=0 relationToken=" + m.token)
        self.seat_name(0, m.nickname)
        wait_until(lambda: (self.driver.control("lb_select_timer") or {}).get("text", "").startswith("0"),
                   "the select countdown")
        self.rows_settled()
        self.shot("11_blind_date_select", "blind date in its select section: the countdown, empty seats locked, "
                  "two men choosing the woman, she one of them")
        owner.cmd("22")
        wait_until(lambda: not self.driver.visible("lb_select_timer"), "the countdown hidden")
        self.rows_settled()
        self.shot("11b_blind_date_publish_section", "blind date in its publish section: empty seats shut, "
                  "no countdown")
        # The second man's choice is not returned: his heart flies with no match window over the
        # seats (the match's window would hide it).
        owner.cmd("24 relationIndex=1 relationToken=" + m2.token)
        time.sleep(0.6)  # the heart has grown and is on its way (0.4 s growing, 0.96 s moving)
        self.shot("12a_blind_date_heart", "blind date: a heart in flight from seat 1 to seat 2", grabs=1)
        owner.cmd("24 relationIndex=0 relationToken=" + m.token)
        wait_until(lambda: self.driver.window("BlindDateSuccForm"), "the match window")
        self.shot("12b_blind_date_match", "blind date: the match window with both avatars and names",
                  cls="BlindDateSuccForm", grabs=4)
        wait_until(lambda: not self.driver.window("BlindDateSuccForm"), "the match window gone", timeout=10)
        self.rows_settled()
        self.shot("12_blind_date_published", "blind date: a choice not returned and the match published, "
                  "their rows in the list")
        for to, gift in ((m.token, "2"), (m2.token, "2"), (m2.token, "1"), (f.token, "2")):
            owner.send("gift %s %s 0 1" % (to, gift))
            reply = owner.wait("gift_reply")
            if not reply.get("ok"):
                raise Failure("gift refused: %s" % reply)
        wait_until(lambda: any(c.get("visible") for c in self.driver.controls("king", within="seat_view_1")),
                   "the king's tag on seat 1")
        self.rows_settled()
        self.shot("13_blind_date_crowns", "blind date: round charm on the seats, the king on seat 1 (11 over 10), "
                  "the queen on seat 2")
        self.stop_program()
        self.stop_peers()

    def room_radio(self):
        """晚安电台 (100004, radio): the host and his guard seats."""
        room = "100004"
        owner = self.peer("owner", "13800000008", room)
        silver = self.peer("silver", "13800000003", room)
        bronze = self.peer("bronze", "13800000006", room)
        self.start_program("radio")
        self.login_to_lobby()
        self.enter_from_lobby("电台", "晚安电台")
        self.entered()
        owner.cmd("13 relationToken=" + owner.token)
        owner.cmd("07 relationIndex=1 relationToken=" + silver.token)
        owner.cmd("07 relationIndex=2 relationToken=" + bronze.token)
        self.seat_name(1, silver.nickname)
        self.custom(room, 317, {"boss_nickname": silver.nickname, "user_nickname": owner.nickname,
                                "seat_name": "白银"})
        owner.send("custom 319 " + json.dumps({"userId": owner.token}))
        silver.send("text 晚上好～")
        self.row_shown("晚上好")
        self.rows_settled()
        self.shot("13_radio_room", "radio room: the host, guard seats with captions, guard row")
        self.stop_program()
        self.stop_peers()

    def room_gifts_and_cards(self):
        """小鹿的派单厅 (100001) again, the program's user its owner: the gift banner of a single
        gift, a run and an amount, and the user card as owner and, opened by a peer, as admin."""
        room = "100001"
        admin = self.peer("admin", "13800000003", room)
        b = self.peer("b", "13800000013", room)
        c = self.peer("c", "13800000006", room)
        self.start_program("gifts")
        self.login_to_lobby()
        self.enter_from_lobby("派单", "小鹿的派单厅")
        self.entered()
        me = self.program_token(admin)

        def banner(digits, gift_id):
            """Until B's banner, which hears the same 303s as the program's, shows the digits."""
            def shown():
                b.send("state")
                s = b.wait("state").get("banner", {})
                return s.get("visible") and s.get("gift_id") == gift_id and \
                    [d for d in s.get("digits", []) if d] == ["lianji/%s.png" % x for x in digits]
            wait_until(shown, "the banner showing %s" % digits, 10)
            wait_until(lambda: self.driver.visible("gift_box"), "the program's banner")

        # The banner hides 2 s after its gift, which a slow grab can miss: a single gift (every
        # gift its own run while the run window is short) until the picture was taken with the
        # banner still up.
        self.ctl("gift-combo-window", "300")
        for _ in range(4):
            c.send("gift %s 3 1 1" % b.token)
            c.wait("gift_reply")
            banner("1", "3")
            self.shot("20_banner_single", "the gift banner: one gift, combo 1")
            if self.driver.visible("gift_box"):
                break
            wait_until(lambda: not self.driver.visible("gift_box"), "the banner hidden", 10)
        self.ctl("gift-combo-window", "10000")
        for _ in range(3):
            c.send("gift %s 1 1 1" % b.token)
            c.wait("gift_reply")
        banner("3", "1")
        self.shot("21_banner_combo", "the gift banner: the third gift of a run, combo 3 (digits only changed)")
        c.send("gift %s 2 10 10" % admin.token)
        c.wait("gift_reply")
        banner("1", "2")
        self.shot("22_banner_amount", "the gift banner rebuilt by another gift: x10, combo 1")

        # The owner's card of a listener (mute words, kick out, blacklist) and of the admin.
        self.driver.must("click", window=ROOM, control="option_online")
        for token, name, what in ((b.token, "23_card_owner_on_listener",
                                   "user card, the owner on a listener: 禁言, 请出房间, 拉黑"),
                                  (admin.token, "24_card_owner_on_admin",
                                   "user card, the owner on an admin: 请出房间, 拉黑"),
                                  (me, "25_card_own", "user card, the own one: no actions, no follow")):
            wait_until(lambda: self.driver.control(token, within="online_list"), "the online row")
            self.driver.must("click", window=ROOM, control="iv_avatar", within=token)
            wait_until(lambda: self.driver.window("UserProfileForm"), "the user card")
            wait_until(lambda: (self.driver.control("name", window="UserProfileForm") or {}).get("text"),
                       "the card's profile")
            self.shot(name, what, cls="UserProfileForm")
            self.driver.must("close_window", window="UserProfileForm")
            wait_until(lambda: not self.driver.window("UserProfileForm"), "the card closed")
        self.stop_program()
        self.stop_peers()

    def room_gift_panel(self):
        """音乐分享会 (100007) with B and C seated: the gift panel with a chosen tile and count, the
        box of another count, and B's red packet over the room, counting down and then open."""
        room = "100007"
        owner = self.peer("owner", "13800000011", room)
        b = self.peer("b", "13800000013", room)
        c = self.peer("c", "13800000003", room)
        self.start_program("giftpanel")
        self.login_to_lobby()
        self.enter_from_lobby("交友", "音乐分享会")
        self.entered()
        owner.cmd("07 relationIndex=1 relationToken=" + b.token)
        owner.cmd("07 relationIndex=2 relationToken=" + c.token)
        self.seat_name(1, b.nickname)
        self.seat_name(2, c.nickname)
        d = self.driver
        panel, count_box = "DaShangForm", "EditDashangCountForm"
        d.must("click", window=ROOM, control="btn_reward")
        wait_until(lambda: d.window(panel), "the gift panel")
        wait_until(lambda: (d.control("gift_name", window=panel, nth=3, within="tlb_gift") or {}).get("text") == "玫瑰",
                   "the rose's tile")
        wait_until(lambda: (d.control("btn_dashang", window=panel) or {}).get("enabled"), "the send button")
        d.must("click", window=panel, control="tag_ctrl", nth=3, within="tlb_gift")
        d.must("select_item", window=panel, control="guest_name", item=b.nickname)
        d.must("select_item", window=panel, control="guest_number", item="10个")
        wait_until(lambda: (d.control("current_count", window=panel) or {}).get("text") == "10个", "the count 10个")
        self.shot("26_gift_panel", "the gift panel: 玫瑰 chosen, to B, 10个, the balance", cls=panel)
        d.must("select_item", window=panel, control="guest_number", item="其他数量")
        wait_until(lambda: d.window(count_box), "the count box")
        d.must("type", window=count_box, control="edit_dashang_count", text="25")
        self.shot("27_gift_count_box", "the box of another count (其他数量), 25 typed", cls=count_box)
        d.must("click", window=count_box, control="btn_confirm")
        wait_until(lambda: not d.window(count_box), "the count box closed")
        wait_until(lambda: (d.control("current_count", window=panel) or {}).get("text") == "25个", "the count 25个")
        self.shot("28_gift_panel_count_25", "the gift panel after the count box: 25个", cls=panel)
        d.must("close_window", window=panel)
        wait_until(lambda: not d.window(panel), "the gift panel closed")

        # B's packet, open in 8 s: its element counting down, then open.
        self.ctl("red-packet", room, b.token, "50", "5", "8", "恭喜发财")
        wait_until(lambda: d.visible("down_time", within="red_packet_box"), "the packet counting down")
        self.shot("29_red_packet_counting", "B's red packet over the room, counting down, its count")
        wait_until(lambda: d.visible("red_packet_box") and not d.visible("down_time", within="red_packet_box"),
                   "the packet open", 30)
        self.shot("29a_red_packet_open", "B's red packet open, waiting for a click")
        # The gift player over the whole screen: shaped to the frame without a compositor, blended
        # with one (xcompmgr, when installed).
        self.ctl("diamonds", "13800000011", "20000")
        self.animation_shot(owner, b.token, "29b_gift_animation", "the gift player mid-way through a castle "
                            "(whole screen, no compositor: the window shaped to the frame)")
        if shutil.which("xcompmgr"):
            env = dict(self.env, DISPLAY=self.display)
            compositor = subprocess.Popen(["xcompmgr"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                # The player asks for a compositor when it starts: the next room's player sees it.
                self.driver.must("close_window", window=ROOM)
                wait_until(lambda: self.driver.window("QuitBox"), "the quit box")
                self.driver.must("click", window="QuitBox", control="btn_yes")
                wait_until(lambda: not self.driver.window(ROOM), "the room closed")
                self.enter_from_lobby("交友", "音乐分享会")
                self.entered()
                wait_until(lambda: len(self.player_events("started")) >= 2, "the second player", 30)
                self.animation_shot(owner, b.token, "29c_gift_animation_composited",
                                    "the gift player mid-way through a castle (whole screen, xcompmgr: blended)")
            finally:
                compositor.terminate()
                compositor.wait()
        self.stop_program()
        self.stop_peers()

    def room_members(self):
        """The member lists by the viewer's rights: the owner's online list full of the operator's
        members (VIP badges, god icons, marks), the box before carrying a seated admin to the host
        seat, and the rows and room menu as an admin (晚安电台) and as a plain member (音乐分享会)."""
        room = "100001"
        admin = self.peer("admin", "13800000003", room)
        b = self.peer("b", "13800000013", room)
        self.start_program("members-owner")
        self.login_to_lobby()
        self.enter_from_lobby("派单", "小鹿的派单厅")
        self.entered()
        me = self.program_token(admin)
        self.ctl("room-fake-members", room, "ADD", "40")
        self.driver.must("click", window=ROOM, control="option_online")
        wait_until(lambda: (self.driver.control("online_count") or {}).get("text") == "在线：43", "43 online")
        wait_until(lambda: self.driver.visible("tag_master", within=me), "the owner's mark on his row")
        self.rows_settled("online_list")
        self.shot("40_online_many_members_owner",
                  "在线 as the owner with 40 of the operator's members: VIP badges, god icons, marks, buttons")

        # The admin seated on a guest seat, the host seat free: its menu's carry asks first.
        admin.cmd("07 relationIndex=0 relationToken=" + admin.token)
        self.seat_name(0, admin.nickname)
        self.driver.must("context_click", window=ROOM, control="seat_view_master")
        wait_until(lambda: self.driver.visible("admin_item_0", window="CMenuWnd"), "the host seat's admin item")
        self.shot("41_host_seat_menu_free", "the free host seat's menu as the owner: carry the admin there")
        self.driver.must("click", window="CMenuWnd", control="admin_item_0")
        wait_until(lambda: self.driver.window("MsgBox"), "the carry box")
        self.shot("42_carry_box", "the box before carrying a seated member to the host seat", cls="MsgBox")
        self.driver.must("click", window="MsgBox", control="btn_no")
        self.ctl("room-fake-members", room, "REMOVE", "40")
        self.stop_program()
        self.stop_peers()

        # An admin of the radio room: kick buttons on plain members, the menu's blacklist.
        room = "100004"
        b = self.peer("b", "13800000013", room)
        c = self.peer("c", "13800000010", room)
        self.start_program("members-admin")
        self.login_to_lobby()
        self.enter_from_lobby("电台", "晚安电台")
        self.entered()
        self.program_token(b)
        self.driver.must("click", window=ROOM, control="option_online")
        wait_until(lambda: self.driver.visible("kick_out", within=c.token), "the kick button on a member's row")
        self.rows_settled("online_list")
        self.shot("43_online_rows_admin", "在线 as an admin (晚安电台): kick buttons on plain members' rows")
        self.driver.must("click", window=ROOM, control="menu_button")
        wait_until(lambda: self.driver.visible("set_black", window="CMenuWnd"), "the room menu's blacklist")
        self.shot("44_room_menu_admin", "the room menu as an admin: audio settings and the blacklist")
        self.stop_program()
        self.stop_peers()

        # A plain member of the plain room: rows without buttons, the owner's row marked first.
        room = "100007"
        owner = self.peer("owner", "13800000011", room)
        b = self.peer("b", "13800000013", room)
        self.start_program("members-member")
        self.login_to_lobby()
        self.enter_from_lobby("交友", "音乐分享会")
        self.entered()
        self.program_token(owner)
        self.driver.must("click", window=ROOM, control="option_online")
        wait_until(lambda: self.driver.visible("tag_master", within=owner.token), "the owner's mark")
        wait_until(lambda: self.driver.control(b.token, within="online_list"), "B's row")
        self.rows_settled("online_list")
        self.shot("45_online_rows_member", "在线 as a plain member: the owner first and marked, no buttons")
    def room_admin(self):
        """The owner's host window with its three groups (in the room and carried after a
        question, away, applied for), the host search's header and its empty tip, and the admin
        window with an admin and the members present."""
        room = "100001"
        admin = self.peer("admin", "13800000003", room)
        b = self.peer("b", "13800000013", room)
        self.start_program("admin-owner")
        self.login_to_lobby()
        self.enter_from_lobby("派单", "小鹿的派单厅")
        self.entered()
        me = self.program_token(admin)
        d = self.driver

        def open_hosts():
            d.must("click", window=ROOM, control="menu_button")
            wait_until(lambda: d.clickable("set_host", window="CMenuWnd"), "the room menu")
            d.must("click", window="CMenuWnd", control="set_host")
            wait_until(lambda: d.window("HostSettingForm"), "the host window")

        def search(text):
            d.must("keys", window="SearchHostForm", control="hostid_edit", keys=["Ctrl+A", "Delete"])
            d.must("type", window="SearchHostForm", control="hostid_edit", text=text)
            d.must("click", window="SearchHostForm", control="hostid_search")

        # Three applications from the search: B and 树洞君 accepted by the service, 丘比特 waiting.
        open_hosts()
        for nickname, mobile, first in (("麦霸", "13800000013", True), ("树洞君", "13800000007", False),
                                        ("丘比特", "13800000010", False)):
            wait_until(lambda: d.clickable("add_host", window="HostSettingForm"), "the add button")
            d.must("click", window="HostSettingForm", control="add_host")
            wait_until(lambda: d.clickable("hostid_search", window="SearchHostForm"), "the host search")
            search(nickname)
            wait_until(lambda: d.clickable("admin", window="SearchHostForm", within="search_result_list"),
                       "the user found")
            if first:
                self.shot("50_host_search", "host search: the header 搜索列表 and the user found (设置)",
                          cls="SearchHostForm")
            def host_rows():
                # Shown ones: the search's rows (of the same kind) hide theirs.
                return sum(1 for c in d.controls("kick_out", window="HostSettingForm") if c.get("visible"))
            rows = host_rows()
            d.must("click", window="SearchHostForm", control="admin", within="search_result_list")
            wait_until(lambda: not d.window("SearchHostForm"), "the search closed")
            # The service took the application once its row is added (the operator's accept
            # before that would find none).
            wait_until(lambda: host_rows() > rows, "the application's row", 30.0)
            if mobile != "13800000010":
                self.ctl("host-apply", room, mobile, "accept")
        # The window reads the room's host list when it opens: again until the last application's
        # refresh came.
        for _ in range(20):
            d.must("close_window", window="HostSettingForm")
            wait_until(lambda: not d.window("HostSettingForm"), "the host window closed")
            open_hosts()
            try:
                wait_until(lambda: len(d.controls("kick_out", window="HostSettingForm")) >= 4, "the host rows", 2.0)
                break
            except Failure:
                pass
        wait_until(lambda: len(d.controls("kick_out", window="HostSettingForm")) >= 4, "the host rows")
        wait_until(lambda: d.visible("checking", window="HostSettingForm"), "the application's mark")
        self.shot("51_host_groups", "host window as the owner: in the room (上麦), away, applied for (mark last)",
                  cls="HostSettingForm")
        wait_until(lambda: d.clickable("shangmai", window="HostSettingForm", within=b.token), "B's carry button")
        d.must("click", window="HostSettingForm", control="shangmai", within=b.token)
        wait_until(lambda: d.window("MsgBox"), "the carry question")
        self.shot("52_host_carry_box", "the question before carrying a host to the host seat", cls="MsgBox")
        d.must("click", window="MsgBox", control="btn_no")
        wait_until(lambda: not d.window("HostSettingForm"), "the host window closed after the answer")
        open_hosts()
        d.must("click", window="HostSettingForm", control="add_host")
        wait_until(lambda: d.window("SearchHostForm"), "the host search")
        search("没有这个人")
        wait_until(lambda: d.visible("no_search_result_tip", window="SearchHostForm"), "the empty tip")
        self.shot("53_host_search_empty", "host search: 没有搜索结果", cls="SearchHostForm")
        d.must("close_window", window="SearchHostForm")
        d.must("close_window", window="HostSettingForm")

        d.must("click", window=ROOM, control="menu_button")
        wait_until(lambda: d.window("CMenuWnd"), "the room menu")
        d.must("click", window="CMenuWnd", control="set_admin")
        wait_until(lambda: d.control(b.token, window="AdminSettingForm", within="online_list"), "B's row")
        self.shot("54_admin_window", "admin window: the admins (解除, mark) and the members present (设置)",
                  cls="AdminSettingForm")
        self.stop_program()
        self.stop_peers()

    def room_emoji_and_ranks(self):
        """小鹿的派单厅 (100001), the program's user its owner: the emoji panel (its reload button
        while the catalogue could not be had, then tiles dimmed while locked and marked while not
        bought, the sticker set), the purchase box, both rank lists after gifts, the admin window's
        rows and the blacklist reason window's rows."""
        room = "100001"
        self.ctl("emoji-purchase", DEMO_MOBILE, "6", "0")   # 鼓掌 not bought: the lock mark
        self.ctl("emoji-allowance", DEMO_MOBILE, "1")       # 害羞 unlocked, 爱你 and 鼓掌 locked
        self.start_program("emoji")
        self.login_to_lobby()
        # The room's catalogue request on entering fails (the peers join after).
        self.ctl("fail-path", "/v1/ruzerazo/gif/emoji", "1")
        self.enter_from_lobby("派单", "小鹿的派单厅")
        self.entered()
        d = self.driver
        d.must("click", window=ROOM, control="btn_face")
        wait_until(lambda: d.visible("btn_reload", window="EmojiForm"), "the reload button")
        self.shot("30_emoji_reload", "emoji panel, the catalogue not had: 重新加载", cls="EmojiForm")
        d.must("click", window="EmojiForm", control="btn_reload")  # asks again; the panel hides
        wait_until(lambda: not d.window("EmojiForm"), "the panel hidden")
        d.must("click", window=ROOM, control="btn_face")  # the same panel, still empty
        wait_until(lambda: d.window("EmojiForm"), "the panel again")
        d.must("keys", window="EmojiForm", keys=["Escape"])
        wait_until(lambda: not d.window("EmojiForm"), "the panel destroyed by Escape")

        def panel_tiles():
            if not d.window("EmojiForm"):
                d.must("click", window=ROOM, control="btn_face")
            tiles = d.controls("sticker", window="EmojiForm")
            if len(tiles) >= 6:
                return True
            d.must("close_window", window="EmojiForm")
            wait_until(lambda: not d.window("EmojiForm"), "the empty panel closed")
            return False
        wait_until(panel_tiles, "a panel with the catalogue")
        self.shot("31_emoji_panel", "emoji panel: 爱你 dimmed (locked), 鼓掌 dimmed with the lock mark "
                  "(priced, not bought)", cls="EmojiForm")
        d.must("click", window="EmojiForm", control="sticker_op_face")
        wait_until(lambda: len(d.controls("sticker", window="EmojiForm")) >= 30, "the sticker set")
        self.shot("32_emoji_stickers", "emoji panel: the sticker set 表情贴纸 (Noto Color Emoji)", cls="EmojiForm")
        d.must("close_window", window="EmojiForm")
        wait_until(lambda: not d.window("EmojiForm"), "the panel closed")

        # 鼓掌 unlocked, still not bought: its choice offers it for sale.
        self.ctl("emoji-allowance", DEMO_MOBILE, "3")
        def offered():
            """鼓掌 chosen; true once its box shows (its choice toasts until the allowance asked
            for by the panel has come back)."""
            if d.window("MsgBox"):
                return True
            if not d.window("EmojiForm"):
                d.must("click", window=ROOM, control="btn_face")
                wait_until(lambda: len(d.controls("sticker", window="EmojiForm")) >= 6, "the panel")
            d.must("click", window="EmojiForm", control="sticker", nth=5)
            try:
                wait_until(lambda: d.window("MsgBox"), "the purchase box", timeout=2)
            except Failure:
                return False
            return True
        wait_until(offered, "the purchase box of 鼓掌")
        self.shot("33_emoji_purchase_box", "the purchase box of 鼓掌: 10钻石可以解锁 \"鼓掌\" 3天", cls="MsgBox")
        d.must("click", window="MsgBox", control="btn_no")
        wait_until(lambda: not d.window("MsgBox"), "the box closed")

        b = self.peer("b", "13800000013", room)
        c = self.peer("c", "13800000006", room)
        # Gifts make the rankings: C gave 20 to B, B 10 to C.
        c.send("gift %s 2 10 2" % b.token)
        c.wait("gift_reply")
        b.send("gift %s 2 10 1" % c.token)
        b.wait("gift_reply")
        d.must("click", window=ROOM, control="option_dashang")
        wait_until(lambda: len(d.controls("money", within="week_list")) >= 2, "the contribution list")
        # (The dispatch-order room shows the contribution list only.)
        self.shot("34_ranks_richer", "rank page, 财富榜: 贡献20钻石, 贡献10钻石")

        # The admin window's rows, then the reason window's.
        d.must("click", window=ROOM, control="menu_button")
        wait_until(lambda: d.window("CMenuWnd"), "the room menu")
        d.must("click", window="CMenuWnd", control="set_admin")
        wait_until(lambda: len(d.controls("admin", window="AdminSettingForm")) >= 3, "the admin rows")
        self.shot("36_admin_rows", "admin window: the admin (mark, 解除) and the members present (设置)",
                  cls="AdminSettingForm")
        d.must("close_window", window="AdminSettingForm")
        d.must("click", window=ROOM, control="option_online")
        wait_until(lambda: d.control(b.token, within="online_list"), "B's online row")
        d.must("click", window=ROOM, control="iv_avatar", within=b.token)
        wait_until(lambda: d.visible("black", window="UserProfileForm"), "the card's blacklist action")
        d.must("click", window="UserProfileForm", control="black")
        wait_until(lambda: len(d.controls("reason", window="InBlackDetailForm")) >= 4, "the reasons")
        d.must("click", window="InBlackDetailForm", control="reason_item", nth=1)
        self.shot("37_reason_rows", "blacklist reason window: the reasons, the second chosen",
                  cls="InBlackDetailForm")
        self.stop_program()
        self.stop_peers()

    def sound_server(self):
        """A private PulseAudio server with two speakers and two microphones, for the audio run."""
        runtime = os.path.join(self.work, "pulse")
        os.makedirs(runtime, exist_ok=True)
        args = ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes",
                "--use-pid-file=no", "--log-target=stderr"]
        for name, description in (("speaker", "扬声器 (Speaker)"), ("headset", "耳机 Headset 2")):
            args.append("--load=module-null-sink sink_name=%s sink_properties=\"device.description='%s'\""
                        % (name, description))
        for i, (name, description) in enumerate((("mic", "麦克风 (Mic)"), ("mic2", "USB 麦克风 2"))):
            args.append("--load=module-pipe-source source_name=%s file=%s/mic%d.fifo format=s16le rate=48000 "
                        "channels=1 source_properties=\"device.description='%s'\"" % (name, runtime, i, description))
        args.append("--load=module-native-protocol-unix auth-anonymous=1 socket=%s/native" % runtime)
        env = dict(os.environ, HOME=runtime, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=runtime)
        self.pulse = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(os.path.join(runtime, "native")), "the sound server")
        server = "unix:%s/native" % runtime
        for command, device in (("set-default-sink", "speaker"), ("set-default-source", "mic")):
            subprocess.run(["pactl", command, device], env=dict(os.environ, PULSE_SERVER=server), check=True)
        return server

    def room_audio(self):
        """Music mixing and the audio settings: 小鹿的派单厅 (Zego) as its owner on the host seat,
        a test player mixed in; then 晚安电台 (Agora) for its own settings window."""
        saved = dict(self.env)
        try:
            self.env.update(PULSE_SERVER=self.sound_server(), TALVO_VOICE_INPUT="device", TALVO_VOICE_OUTPUT="device")
            self.start_program("audio")
            self.login_to_lobby()
            self.enter_from_lobby("派单", "小鹿的派单厅")
            self.entered()
            d = self.driver
            wait_until(lambda: not self.driver.visible("box_loading"), "the room loaded")
            d.must("click", window=ROOM, control="speak_request")
            wait_until(lambda: (d.control("btn_enable_aux") or {}).get("enabled"), "the mixing button enabled")
            self.shot("40_audio_mixing_off", "Zego room on the host seat: the mixing button offers 开启混音")
            d.must("click", window=ROOM, control="btn_enable_aux")
            wait_until(lambda: d.window("SelectMusicPlayerForm"), "the player selection")
            d.must("type", window="SelectMusicPlayerForm", control="edit_exe_path",
                   text=os.path.join(self.bin, "music_test_player"))
            self.shot("41_audio_select_player", "the player selection with a player's path typed",
                      cls="SelectMusicPlayerForm")
            d.must("click", window="SelectMusicPlayerForm", control="btn_confirm")
            wait_until(lambda: (d.control("btn_enable_aux") or {}).get("text") == "停止混音", "mixing on", 30)
            self.shot("42_audio_mixing_on", "Zego room while the player is mixed in: the button offers 停止混音")
            d.must("click", window=ROOM, control="menu_button")
            wait_until(lambda: d.window("CMenuWnd"), "the room menu")
            d.must("click", window="CMenuWnd", control="audio_setting")
            wait_until(lambda: d.window("AudioSettingForm"), "the audio settings")
            wait_until(lambda: (d.control("input_audio", window="AudioSettingForm") or {}).get("items"), "the devices")
            self.shot("43_audio_settings_zego", "Zego audio settings: two speakers, two microphones, volumes, "
                      "stereo box locked while publishing, music volume", cls="AudioSettingForm")
            d.must("click", window=ROOM, control="btn_enable_aux")
            self.stop_program()

            self.start_program("audio-agora")
            self.login_to_lobby()
            self.enter_from_lobby("电台", "晚安电台")
            self.entered()
            wait_until(lambda: not self.driver.visible("box_loading"), "the room loaded")
            d = self.driver
            d.must("click", window=ROOM, control="menu_button")
            wait_until(lambda: d.window("CMenuWnd"), "the room menu")
            d.must("click", window="CMenuWnd", control="audio_setting")
            wait_until(lambda: d.window("AgoraAudioSettingForm"), "the Agora audio settings")
            wait_until(lambda: (d.control("input_audio", window="AgoraAudioSettingForm") or {}).get("items"),
                       "the devices")
            self.shot("44_audio_settings_agora", "Agora audio settings: Windows 默认设备 first, then the devices",
                      cls="AgoraAudioSettingForm")
        finally:
            self.stop_program()
            self.env = saved
            if getattr(self, "pulse", None):
                self.pulse.terminate()
                self.pulse.wait()
                self.pulse = None

    def lobby_social(self):
        """The lobby's follow tree and fans list, the user search, and a homepage opened from a row."""
        self.start_program("social")
        d = self.driver
        self.login_to_lobby()

        def shown_titles():
            return [c["text"] for c in d.controls("room_title", window=LOBBY) if c["visible"]]

        # The rooms page: the first tab, then the same tab chosen again after another (the rows it
        # keeps show the same rooms).
        wait_until(lambda: len(shown_titles()) >= 9, "the first tab's rooms")
        self.shot("47_lobby_rooms", "大厅: 热门's nine rooms, each with its owner, tag, number and count",
                  cls=LOBBY)
        d.must("click", window=LOBBY, control="派单")
        wait_until(lambda: shown_titles() == ["小鹿的派单厅", "王者开黑派单"], "the 派单 tab's rooms")
        d.must("click", window=LOBBY, control="热门")
        wait_until(lambda: len(shown_titles()) >= 9, "the first tab's rooms again")
        self.shot("48_lobby_rooms_again", "大厅: 热门 chosen again after 派单, the same rooms as at first",
                  cls=LOBBY)
        d.must("click", window=LOBBY, control="im_option")
        # Recent sessions: the system account writes and 阿澈 writes twice (the demo user's own
        # account as the service lists his online client).
        me = wait_until(lambda: (json.loads(self.ctl("clients", DEMO_MOBILE) or "[]") or [{}])[0].get("app_account"),
                        "the program's IM link")
        for mobile, name, token, texts in (("13800000015", "系统通知", None, ["欢迎来到 Talvo"]),
                                           ("13800000003", "阿澈", None, ["在吗？", "今晚一起开黑吧"])):
            for text in texts:
                ext = {"name": name, "avatar": "", "nameTo": "小鹿主持", "avatarTo": ""}
                msg = {"to_accid": me, "msg_type": 0, "msg_body": text,
                       "server_ext": json.dumps(ext, ensure_ascii=False)}
                self.ctl("message", mobile, json.dumps(msg, ensure_ascii=False))
        wait_until(lambda: len([c for c in d.controls("label_name", window=LOBBY, within="session_list")
                                if c["visible"]]) >= 2, "the recent sessions")
        # The messages opened the conversation window minimised; with no window manager on this
        # X server it stays on the screen over the lobby. Closed, it leaves the unread counts.
        wait_until(lambda: d.window("SessionForm"), "the conversation window the messages opened", 30)
        d.must("close_window", window="SessionForm")
        wait_until(lambda: not d.window("SessionForm"), "the conversation window closed")
        self.shot("49_recent_sessions", "最近会话: 阿澈 with two unread, the system account with one, "
                  "newest first, each with its last text and time", cls=LOBBY)
        d.must("click", window=LOBBY, control="btn_follow_list")

        def shown_rows(within):
            return [c for c in d.controls("nickName", window=LOBBY, within=within) if c["visible"]]

        def settled(within):
            last = [-1, time.monotonic()]

            def steady():
                n = len(shown_rows(within))
                if n != last[0]:
                    last[0], last[1] = n, time.monotonic()
                return n >= 5 and time.monotonic() - last[1] > 0.6
            wait_until(steady, "the rows of " + within + " to settle")
        settled("follow_list")
        self.shot("50_follow_tree", "关注: groups A.., rows with avatar, gender and age, icons (Alice six of "
                  "eight), sign, time hint and 互相关注", cls=LOBBY)
        d.must("click", window=LOBBY, control="btn_fans_list")
        settled("fans_list")
        self.shot("51_fans", "粉丝: the first page of fans and its load-more row", cls=LOBBY)

        d.must("click", window=LOBBY, control="btn_follow_list")
        d.must("click", window=LOBBY, control="add_follows")
        wait_until(lambda: d.window("AddFollowsForm"), "the add-follows window")
        d.must("type", window="AddFollowsForm", control="edit_search", text="a")
        d.must("click", window="AddFollowsForm", control="confirm")
        wait_until(lambda: len(d.controls("nickName", window="AddFollowsForm")) >= 5, "the people found")
        self.shot("52_search", "添加关注: the people whose nickname holds a", cls="AddFollowsForm")
        d.must("close_window", window="AddFollowsForm")

        d.must("double_click", window=LOBBY, control="nickName", nth=self.lobby_row("nickName", "Alice", "follow_list"),
               within="follow_list")
        wait_until(lambda: (d.control("label_hobby", window="UserHomepageForm") or {}).get("text"),
                   "Alice's homepage")
        wait_until(lambda: len(d.controls("price", window="UserHomepageForm")) == 8, "her eight categories")
        self.shot("53_homepage", "Alice's homepage: 已关注, hobbies, job and her eight categories",
                  cls="UserHomepageForm")

    def chat(self):
        """The conversation window: 阿澈 (an im_peer) and the demo user chat with texts and faces,
        stickers both ways, a time label, the read mark, a refused send's notice and a failed
        send; then three conversations with the merge list."""
        form = "SessionForm"
        a = Peer(self.bin, self.work, "achat", self.env, program="im_peer")
        self.peers.append(a)
        a.send("login 13800000003")
        a.wait("logged_in", timeout=60)
        self.start_program("chat")
        d = self.driver
        self.login_to_lobby()
        me = wait_until(lambda: (json.loads(self.ctl("clients", DEMO_MOBILE) or "[]") or [{}])[0].get("app_account"),
                        "the program's IM link", 30)
        a.send("send %s text 在吗？今晚一起开黑吧[眨眼]" % me)
        a.wait("sent")
        wait_until(lambda: (self.driver.window(form) or {}).get("visible") is not None, "the conversation window", 30)
        # Opened from the recent session's row, as a user reads a message that came.
        d.must("click", window=LOBBY, control="im_option")
        d.must("click", window=LOBBY, control="btn_session_list")
        d.must("double_click", window=LOBBY, control="label_name", nth=self.lobby_row("label_name", "阿澈", "session_list"),
               within="session_list")
        wait_until(lambda: not (d.window(form) or {"minimized": True})["minimized"], "the window restored")

        def send(text):
            d.must("type", window=form, control="input_edit", text=text)
            d.must("keys", window=form, control="input_edit", keys=["Return"])

        def bubbles():
            # The bubbles made for the one conversation: the list makes them only for the rows in
            # its view and a few rows on each side, so a long conversation has fewer bubbles than
            # messages; five messages fit the view, so each has its bubble.
            return len(d.controls("msg_header_button", window=form))

        send("好呀[大笑] 几点？")
        d.must("click", window=form, control="btn_face")
        wait_until(lambda: d.window("EmojiForm"), "the picker")
        d.must("click", window="EmojiForm", control="sticker_op_ajmd")
        d.must("click", window="EmojiForm", control="sticker", nth=0, within="sticker_ajmd")
        a.wait("receive", timeout=30)
        a.wait("receive", timeout=30)
        a.send("send %s sticker" % me)
        a.wait("sent")
        a.send("send %s text 九点见[微笑]，带上麦克风" % me)
        a.wait("sent")
        wait_until(lambda: bubbles() >= 5, "five bubbles")
        # 阿澈 reads: the newest own message shows the read mark.
        a.send("receipt " + me)
        a.wait("receipt_sent")
        wait_until(lambda: any(c["visible"] for c in d.controls("status_receipt", window=form)), "the read mark")
        # Blacked by 阿澈: the text is refused with the program's own notice.
        self.ctl("black", "13800000003", DEMO_MOBILE, "1")
        try:
            send("还在吗")
            wait_until(lambda: any(c["visible"] for c in d.controls("notice_text", window=form)), "the notice", 30)
        finally:
            self.ctl("black", "13800000003", DEMO_MOBILE, "0")
        # The service stopped: no acknowledgement in time, the send failed.
        with open(os.path.join(self.data_dir, "service.lock")) as f:
            service_pid = int(f.read().split()[0])
        os.kill(service_pid, signal.SIGSTOP)
        try:
            send("听得到吗")
            wait_until(lambda: any(c["visible"] for c in d.controls("status_resend", window=form)),
                       "the failed mark", 60)
        finally:
            os.kill(service_pid, signal.SIGCONT)
        self.shot("70_chat_one_end", "one conversation, its end: 阿澈's sticker and text, the refused 还在吗 "
                  "with its notice, the failed 听得到吗 with its resend mark", cls=form)
        d.must("wheel", window=form, control="msg_list", notches=-60)
        self.shot("71_chat_one_top", "one conversation, its top: the time label, 阿澈's text with a face, the "
                  "demo user's text with a face and his sticker with the read mark", cls=form)

        # Two more people write: one window, the merge list on its left.
        for mobile, name in (("13800000006", "月老"), ("13800000007", "树洞君")):
            ext = {"name": name, "avatar": "", "nameTo": "小鹿主持", "avatarTo": ""}
            msg = {"to_accid": me, "msg_type": 0, "msg_body": "你好，我是" + name,
                   "server_ext": json.dumps(ext, ensure_ascii=False)}
            self.ctl("message", mobile, json.dumps(msg, ensure_ascii=False))
        wait_until(lambda: len(d.controls("merge_item_name", window=form)) == 3, "three merge rows", 30)
        self.shot("72_chat_three", "three conversations: the merge list with 阿澈 and the two new ones", cls=form)

    def room_orders(self):
        """A dispatch order in 小鹿的派单厅 (100001) as its host runs it, and the radio room's guard seats."""
        room = "100001"
        b = self.peer("b", "13800000013", room)
        self.start_program("orders")
        self.login_to_lobby()
        self.enter_from_lobby("派单", "小鹿的派单厅")
        self.entered()
        me = self.program_token(b)
        self.driver.must("click", window=ROOM, control="seat_view_master")
        wait_until(lambda: self.driver.visible("btn_dispatch_order"), "the dispatch button")
        self.driver.must("click", window=ROOM, control="btn_dispatch_order")
        wait_until(lambda: len(self.driver.controls("category_opt", window="DispatchOrderForm")) == 6, "the categories")
        self.driver.must("click", window="DispatchOrderForm", control="category_opt", nth=1)
        self.driver.must("type", window="DispatchOrderForm", control="min_price", text="10")
        self.driver.must("type", window="DispatchOrderForm", control="remark_edit", text="来个大神，今晚开黑")
        self.shot("80_order_dialog", "the dispatch dialog: the service's categories and 更多品类 >, one chosen, "
                  "a price and a remark", cls="DispatchOrderForm")
        self.driver.must("click", window="DispatchOrderForm", control="category_opt", nth=5)
        wait_until(lambda: len(self.driver.controls("category_opt", window="SelectMoreCategoryForm")) == 9,
                   "the more categories")
        self.shot("80a_order_more_categories", "the more-categories window: three groups over their categories",
                  cls="SelectMoreCategoryForm")
        self.driver.must("click", window="SelectMoreCategoryForm", control="category_opt", nth=1)
        wait_until(lambda: not self.driver.window("SelectMoreCategoryForm"), "the more-categories window closed")
        self.driver.must("click", window="DispatchOrderForm", control="god_opt", nth=1)
        self.shot("80b_order_dialog_more_pick", "the dispatch dialog: the pick before 更多品类 >, chosen, and 新大神",
                  cls="DispatchOrderForm")
        self.driver.must("click", window="DispatchOrderForm", control="start_dispatch")
        wait_until(lambda: (self.driver.control("order_time") or {}).get("text", "").startswith("00:00:0")
                   and self.driver.control("order_time")["text"] != "00:00:00", "the order time ticking")
        self.shot("81_order_running_cooling", "an order running: its box, the time, players reached, continue cooling down")
        b.cmd("01 seatType=5")
        wait_until(lambda: self.driver.control(b.token, within="wait_list1"), "B's request")
        self.driver.must("click", window=ROOM, control="opt_wait_2")
        wait_until(lambda: self.driver.visible("shangmai", within="wait_list1"), "the wait row's buttons")
        self.driver.must("click", window=ROOM, control="shangmai", within="wait_list1",
                         nth=self.shown_index("shangmai", "wait_list1"))
        wait_until(lambda: self.driver.visible("opt_wait_3"), "the audition tab")
        self.driver.must("click", window=ROOM, control="opt_wait_3")
        wait_until(lambda: self.driver.visible("take_away_cb", within="wait_list2"), "B's audition row")
        wait_until(lambda: self.driver.control("audition_header", within="wait_list2"), "the order number")
        self.shot("82_order_audition_list", "the audition list of the running order: its number and B's row")
        self.driver.must("click", window=ROOM, control="btn_dispatch_order")
        wait_until(lambda: self.driver.window("StopDispatchOrderForm"), "the stop dialog")
        self.driver.must("click", window="StopDispatchOrderForm", control="btn_stop_dispatch")
        wait_until(lambda: (self.driver.control("order_time") or {}).get("text") == "已结束派单", "the order stopped")
        self.shot("83_order_stopped", "the order stopped: 已结束派单 and when it began; the box keeps the order")
        self.stop_program()
        self.stop_peers()

        room = "100004"
        host = self.peer("host", "13800000008", room)
        self.start_program("guards")
        self.login_to_lobby()
        self.enter_from_lobby("电台", "晚安电台")
        self.entered()
        host.cmd("13 relationToken=" + host.token)
        wait_until(lambda: self.driver.visible("btn_guard_rank"), "the radio controls")
        self.driver.must("click", window=ROOM, control="seat_view_1")
        wait_until(lambda: self.driver.window("CMenuWnd"), "the guard menu")
        self.shot("84_guard_menu", "the guard menu of a gold guard: the time left of his level")
        self.driver.must("close_window", window="CMenuWnd")
        wait_until(lambda: not self.driver.window("CMenuWnd"), "the menu closed")
        self.driver.must("click", window=ROOM, control="btn_guard_rank")
        wait_until(lambda: len(self.driver.controls("number", window="GuardRankForm")) >= 3, "the ranking")
        self.shot("85_guard_rank", "the host's guard ranking, ranks from 1", cls="GuardRankForm")
        self.stop_program()
        self.stop_peers()

    def room_create(self):
        """Making and editing a room: the create window's offer (a closed template disabled), the
        edit window as the owner (小鹿的派单厅) and as an admin (晚安电台: the password only), and the
        password window's two hints (深夜树洞)."""
        self.start_program("create")
        self.login_to_lobby("13800000003")
        self.driver.must("click", window=LOBBY, control="create_room")
        wait_until(lambda: len(self.driver.controls("tag_ctrl", window="AudioRuzeRazoListForm")) == 5,
                   "the offered templates")
        self.driver.must("type", window="AudioRuzeRazoListForm", control="edit_room_name", text="阿澈的歌房")
        self.shot("60_create_offer", "the create window: 相亲 closed (disabled), 声优 last, 派单 chosen",
                  cls="AudioRuzeRazoListForm")
        self.stop_program()

        for room, tab, title, name, what in (
                ("100001", "派单", "小鹿的派单厅", "61_edit_owner", "the edit window as the owner: every text"),
                ("100004", "电台", "晚安电台", "62_edit_admin", "the edit window as an admin: the password only")):
            self.start_program("edit-" + room)
            self.login_to_lobby()
            self.enter_from_lobby(tab, title)
            self.entered()
            wait_until(lambda: self.driver.visible("btn_switch_room"), "the edit button")
            self.driver.must("click", window=ROOM, control="btn_switch_room")
            wait_until(lambda: self.driver.window("EditRuzeRazo"), "the edit window")
            self.driver.must("type", window="EditRuzeRazo", control="edit_room_pwd", text="86")
            self.shot(name, what + "; a password of two digits (save disabled)", cls="EditRuzeRazo")
            self.stop_program()

        self.start_program("password")
        self.login_to_lobby()
        d = self.driver
        wait_until(lambda: d.visible("交友", window=LOBBY), "the lobby's tab 交友")
        d.must("click", window=LOBBY, control="交友")

        def row():
            for i, c in enumerate(d.controls("room_title", window=LOBBY)):
                if c["text"] == "深夜树洞" and c["visible"]:
                    return i + 1
            return None
        d.must("double_click", window=LOBBY, control="room_title", nth=wait_until(row, "深夜树洞") - 1)
        wait_until(lambda: d.window("HousePwdSet"), "the password window")
        d.must("type", window="HousePwdSet", control="password", text="12")
        wait_until(lambda: (d.control("marked_words", window="HousePwdSet") or {}).get("visible"), "the hint")
        self.shot("63_password_four_digits", "the password window: 请输入4位数字...", cls="HousePwdSet")
        d.must("type", window="HousePwdSet", control="password", text="34")
        d.must("click", window="HousePwdSet", control="set_pwd")
        wait_until(lambda: (d.control("marked_words", window="HousePwdSet") or {}).get("text") == "密码错误...",
                   "the wrong-password hint")
        self.shot("64_password_wrong", "the password window: 密码错误...", cls="HousePwdSet")

    def run(self, only):
        rooms = [("plain", self.room_plain), ("dispatch", self.room_dispatch),
                 ("blind", self.room_blind_date), ("radio", self.room_radio),
                 ("gifts", self.room_gifts_and_cards), ("gifts", self.room_gift_panel),
                 ("members", self.room_members), ("admin", self.room_admin), ("orders", self.room_orders),
                 ("emoji", self.room_emoji_and_ranks), ("audio", self.room_audio),
                 ("social", self.lobby_social), ("chat", self.chat), ("create", self.room_create)]
        failed = []
        for name, room in rooms:
            if only and name not in only:
                continue
            try:
                room()
            except Failure as e:
                failed.append(name)
                print("room %s: %s" % (name, e), file=sys.stderr, flush=True)
                try:
                    self.shot("failed_" + name, "what the window showed when the run of this room failed")
                except Exception:
                    pass
            finally:
                self.stop_program()
                self.stop_peers()
        return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--display", required=True)
    parser.add_argument("--data-dir", required=True)
    parser.add_argument("--keep-work", action="store_true")
    parser.add_argument("rooms", nargs="*",
                        help="plain, dispatch, blind, radio, gifts, members, admin, orders, emoji, audio, social, chat, create "
                             "(all by default)")
    args = parser.parse_args()
    shots = Shots(args)
    try:
        failed = shots.run(args.rooms)
    finally:
        shots.stop_program()
        shots.stop_peers()
        if not args.keep_work:
            shutil.rmtree(shots.work, ignore_errors=True)
        else:
            print("work folder kept: " + shots.work)
    print("%d pictures in %s" % (len(shots.taken), args.out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
