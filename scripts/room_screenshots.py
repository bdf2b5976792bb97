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


class Peer:
    """One room_peer process: commands on its stdin, events (JSON lines) from its stdout."""

    def __init__(self, bin_dir, work, name, env):
        self.name = name
        home = os.path.join(work, "peer-" + name)
        for sub in ("data/ZiDedaVevu", "run"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        peer_env = dict(env)
        peer_env.update(HOME=home, XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home + "/run",
                        QT_QPA_PLATFORM="offscreen")
        self.log = open(os.path.join(home, "stderr.txt"), "w")
        self.proc = subprocess.Popen([os.path.join(bin_dir, "room_peer")], stdin=subprocess.PIPE,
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
        env.update(HOME=root + "/home", XDG_DATA_HOME=root + "/data", XDG_RUNTIME_DIR=root + "/run",
                   DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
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

    def login_to_lobby(self):
        d = self.driver
        d.must("type", window=LOGIN, control="pwdLogin_username", text=DEMO_MOBILE)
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

        # Speaking marks: each speaker's level report (319) names himself.
        for p in (owner, b):
            p.send("custom 319 " + json.dumps({"userId": p.token}))
        self.seat_part_shown(0, "speak")
        wait_until(lambda: self.driver.visible("speak", within="seat_view_master"), "the host's speaking mark")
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
        wait_until(lambda: self.driver.controls("name", window="SpeakerSettingForm", within="member_list"),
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
        """心动相亲角 (100002, blind date): male and female seats, choices, the published match."""
        room = "100002"
        owner = self.peer("owner", "13800000006", room)
        m = self.peer("m", "13800000013", room)
        f = self.peer("f", "13800000011", room)
        self.start_program("blind")
        self.login_to_lobby()
        self.enter_from_lobby("相亲", "心动相亲角")
        self.entered()
        owner.cmd("13 relationToken=" + owner.token)
        owner.cmd("07 relationIndex=0 relationToken=" + m.token)
        owner.cmd("07 relationIndex=2 relationToken=" + f.token)
        owner.cmd("18")
        owner.cmd("19")
        m.cmd("20 seatIndex=0 relationIndex=2 relationToken=" + f.token)
        f.cmd("20 seatIndex=2 relationIndex=0 relationToken=" + m.token)
        self.seat_name(0, m.nickname)
        self.seat_name(2, f.nickname)
        self.rows_settled()
        self.shot("11_blind_date_select", "blind date in its select section: a man and a woman choosing each other")
        owner.cmd("22")
        owner.cmd("24 relationIndex=0 relationToken=" + m.token)
        self.rows_settled()
        self.shot("12_blind_date_published", "blind date: the match published, its row in the list")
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

        c.send("gift %s 1 1 1" % b.token)
        c.wait("gift_reply")
        banner("1", "1")
        self.shot("20_banner_single", "the gift banner: one gift, combo 1")
        for _ in range(2):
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

    def run(self, only):
        rooms = [("plain", self.room_plain), ("dispatch", self.room_dispatch),
                 ("blind", self.room_blind_date), ("radio", self.room_radio),
                 ("gifts", self.room_gifts_and_cards), ("audio", self.room_audio)]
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
    parser.add_argument("rooms", nargs="*", help="plain, dispatch, blind, radio, gifts, audio (all by default)")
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
