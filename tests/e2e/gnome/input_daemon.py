#!/usr/bin/env python3
"""Types and clicks into the headless GNOME Shell of tests/e2e/on_gnome.sh as a player's keyboard
and mouse do: through one org.gnome.Mutter.RemoteDesktop session, held open while it runs.
Requests come one a line on a Unix socket, each answered 'ok' or 'err ...' once mutter took it:
  keydown NAME | keyup NAME    (NAME an X keysym name: Return, KP_0, Escape, a ..., or 0xNUMBER)
  move X Y                     (absolute, in screen pixels)
  buttondown B | buttonup B | click B    (1 left, 2 middle, 3 right)
On a second socket it takes pictures of what the shell shows: one request a connection, "X Y W H",
answered with a PNG of that area (the harness takes many while a mole rises: a program started
for each, with its libraries, took five times as long as the picture).
  input_daemon.py SOCKET GRAB_SOCKET LOG   (on the session bus of DBUS_SESSION_BUS_ADDRESS)"""
import json
import os
import socket
import sys
import tempfile
import threading
import time

from gi.repository import Gio, GLib

from line_server import serve_lines

# Keys by their place on a US keyboard (evdev codes), as a keyboard sends them: mutter then
# makes of them what its keymap says, with NumLock as the player left it.
KEYCODES = {'Escape': 1, 'BackSpace': 14, 'Tab': 15, 'Return': 28, 'Control_L': 29,
            'Shift_L': 42, 'Alt_L': 56, 'space': 57, 'Num_Lock': 69,
            'KP_7': 71, 'KP_8': 72, 'KP_9': 73, 'KP_4': 75, 'KP_5': 76, 'KP_6': 77,
            'KP_1': 79, 'KP_2': 80, 'KP_3': 81, 'KP_0': 82, 'KP_Enter': 96,
            'Up': 103, 'Left': 105, 'Right': 106, 'Down': 108, 'Super_L': 125, 'F4': 62}
for digit in range(1, 10):
    KEYCODES[str(digit)] = 1 + digit
KEYCODES['0'] = 11
for row, first in (('qwertyuiop', 16), ('asdfghjkl', 30), ('zxcvbnm', 44)):
    for i, letter in enumerate(row):
        KEYCODES[letter] = first + i
BUTTONS = {'1': 0x110, '2': 0x112, '3': 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT

sock_path, grab_path, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
log = open(log_path, 'a', buffering=1)
lock = threading.Lock()   # one request at a time, in the order they came


def call(path, iface, method, args=None, sig=None, dest='org.gnome.Mutter.RemoteDesktop'):
    value = GLib.Variant(sig, args) if sig else None
    return bus.call_sync(dest, path, iface, method, value, None, Gio.DBusCallFlags.NONE,
                         20000, None).unpack()


def shell(code):
    ok, result = call('/org/taskmole/Probe', 'org.taskmole.Probe', 'Eval', (code,), '(s)',
                      dest='org.taskmole.Probe')
    if not ok:
        raise RuntimeError(result)
    return json.loads(result) if result else None


session = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop',
               'CreateSession')[0]
SESSION = 'org.gnome.Mutter.RemoteDesktop.Session'
call(session, SESSION, 'Start')
log.write(f'{time.monotonic():.3f} session {session} started\n')


def key(name, down):
    if name in KEYCODES:
        call(session, SESSION, 'NotifyKeyboardKeycode', (KEYCODES[name], down), '(ub)')
    elif len(name) == 1 and 0x20 < ord(name) < 0x7f:   # a Latin-1 keysym is its code point
        call(session, SESSION, 'NotifyKeyboardKeysym', (ord(name), down), '(ub)')
    elif name.startswith('0x'):                         # a keysym by its number
        call(session, SESSION, 'NotifyKeyboardKeysym', (int(name, 16), down), '(ub)')
    else:
        raise ValueError(f'no key named {name}')


def pointer():
    x, y = shell('global.get_pointer().slice(0, 2)')
    return x, y


def settled(want):
    # The shell takes motion on an input thread of its own: the D-Bus answer may come first.
    # Its pointer is read until it is there, two seconds at most; where it then is.
    until = time.monotonic() + 2
    at = pointer()
    while at != want and time.monotonic() < until:
        time.sleep(0.005)
        at = pointer()
    return at


def move(x, y):
    # Motion without a screen cast stream is relative only. Through the bottom-right corner
    # (the top-left one is the shell's hot corner, whose barrier stops the way back), then by
    # what is left, until the shell has the pointer there.
    width, height = shell('[global.screen_width, global.screen_height]')
    call(session, SESSION, 'NotifyPointerMotionRelative', (2.0 * width, 2.0 * height), '(dd)')
    at = settled((width - 1, height - 1))
    for _ in range(3):
        if at == (x, y):
            return
        call(session, SESSION, 'NotifyPointerMotionRelative',
             (float(x - at[0]), float(y - at[1])), '(dd)')
        at = settled((x, y))
    raise RuntimeError(f'the pointer stays at {at[0]} {at[1]}')


def do(words):
    op = words[0]
    if op in ('keydown', 'keyup') and len(words) == 2:
        key(words[1], op == 'keydown')
    elif op == 'move' and len(words) == 3:
        move(int(words[1]), int(words[2]))
    elif op in ('buttondown', 'buttonup', 'click') and len(words) == 2:
        button = BUTTONS[words[1]]
        if op != 'buttonup':
            call(session, SESSION, 'NotifyPointerButton', (button, True), '(ib)')
        if op == 'click':
            time.sleep(0.03)
        if op != 'buttondown':
            call(session, SESSION, 'NotifyPointerButton', (button, False), '(ib)')
    else:
        raise ValueError(f'unknown request {" ".join(words)}')


# Mutter makes the session's keyboard at its first key, and only then do its clients (XWayland)
# bind one: a key typed before they have goes nowhere. A Shift alone types nothing anywhere.
key('Shift_L', True)
key('Shift_L', False)

# Keypad digits are digits with NumLock on, as a player plays.
if not shell('Clutter.get_default_backend().get_default_seat().get_keymap().get_num_lock_state()'):
    key('Num_Lock', True)
    key('Num_Lock', False)


def answer(line):
    words = line.split()
    if not words:
        return None
    started = time.monotonic()
    try:
        with lock:
            do(words)
        log.write(f'{started:.3f} {line.strip()}\n')
        return 'ok\n'
    except (GLib.Error, RuntimeError, ValueError, KeyError) as e:
        log.write(f'{started:.3f} {line.strip()} ERROR {e}\n')
        return f'err {e}\n'.replace('\n', ' ').rstrip() + '\n'


def serve(connection):
    with connection:
        serve_lines(connection, answer)


def grab(connection):
    with connection, tempfile.NamedTemporaryFile(dir=os.path.dirname(grab_path),
                                                 suffix='.png') as shot:
        try:
            x, y, w, h = (int(v) for v in connection.makefile('r').readline().split())
            ok = call('/org/taskmole/Probe', 'org.taskmole.Probe', 'Grab',
                      (x, y, w, h, shot.name), '(iiiis)', dest='org.taskmole.Probe')[0]
            if ok:
                connection.sendall(open(shot.name, 'rb').read())
        except (GLib.Error, ValueError, OSError) as e:
            log.write(f'{time.monotonic():.3f} grab ERROR {e}\n')


def listen(path, handler):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path + '.new')
    os.chmod(path + '.new', 0o600)   # the user's and root's only
    server.listen(8)
    os.rename(path + '.new', path)   # it appears once it answers
    while True:
        client, _ = server.accept()
        threading.Thread(target=handler, args=(client,), daemon=True).start()


threading.Thread(target=listen, args=(grab_path, grab), daemon=True).start()
listen(sock_path, serve)
