#!/usr/bin/env python3
"""Asks the headless GNOME Shell of tests/e2e/on_gnome.sh, through its test probe, what the X
server cannot tell: the Alt-Tab list, the window with the keyboard, a window's place.
  shell.py --bus ADDRESS tablist | overview | pinned | desktop N | focus | keyboard | unfocus
                        | started
                        | overview-closed | overview-shown | close-overview | point TITLE
                        | eval CODE
overview: the windows the overview shows (those of the workspace in view not skipping the task
bar); pinned: the managed windows on one workspace only; desktop N: switches to workspace N
(from 1; 0 switches none), and says the one in view."""
import argparse
import json
import os
import sys

from gi.repository import Gio, GLib

PROBE = ('org.taskmole.Probe', '/org/taskmole/Probe', 'org.taskmole.Probe')
# A window as the tests name it: its process and its title, one a line.
WINDOW = "w => w.get_pid() + '\\t' + (w.get_title() || '').replace(/[\\t\\n]/g, ' ')"


def connect(address):
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def call(bus, method, args, signature, timeout_ms=20000):
    return bus.call_sync(*PROBE, method, GLib.Variant(signature, args), None,
                         Gio.DBusCallFlags.NONE, timeout_ms, None).unpack()


def evaluate(bus, code):
    ok, result = call(bus, 'Eval', (code,), '(s)')
    if not ok:
        raise RuntimeError(f'the shell failed: {result}')
    return json.loads(result) if result else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bus', default=os.environ.get('DBUS_SESSION_BUS_ADDRESS'))
    parser.add_argument('what')
    parser.add_argument('args', nargs='*')
    a = parser.parse_args()
    bus = connect(a.bus)
    if a.what == 'tablist':
        lines = evaluate(bus, 'global.display.get_tab_list(Meta.TabList.NORMAL, null)'
                         f'.map({WINDOW}).join("\\n")')
        if lines:
            print(lines)
    elif a.what == 'overview':
        lines = evaluate(bus, 'global.workspace_manager.get_active_workspace().list_windows()'
                         f'.filter(w => !w.skip_taskbar).map({WINDOW}).join("\\n")')
        if lines:
            print(lines)
    elif a.what == 'pinned':
        lines = evaluate(bus, 'global.display.list_all_windows()'
                         '.filter(w => !w.is_override_redirect() && !w.is_on_all_workspaces())'
                         f'.map({WINDOW}).join("\\n")')
        if lines:
            print(lines)
    elif a.what == 'desktop':
        n = int(a.args[0]) if a.args else 0
        print(evaluate(bus, f'(n => {{ const m = global.workspace_manager;'
                       ' const t = global.get_current_time();'
                       ' while (n > m.get_n_workspaces()) m.append_new_workspace(false, t);'
                       ' if (n > 0) m.get_workspace_by_index(n - 1).activate(t);'
                       f' return m.get_active_workspace_index() + 1; }})({n})'))
    elif a.what == 'focus':
        print(evaluate(bus, f'(w => w ? ({WINDOW})(w) : "")(global.display.focus_window)'))
    elif a.what == 'keyboard':  # where the keyboard is, for a message: the focus and its surface
        print(evaluate(bus, '(w => { const a = w && w.get_compositor_private();'
                       ' return (w ? (' + WINDOW + ')(w) : "no focus window")'
                       ' + "; surface " + (a && a.get_texture() ? "yes" : "no")'
                       ' + "; stage key focus " + global.stage.get_key_focus()'
                       ' + "; window " + (w ? w.get_description() : "none"); })'
                       '(global.display.focus_window)'))
    elif a.what == 'unfocus':  # the keyboard on no window, as when the focused one closes
        evaluate(bus, 'global.display.unset_input_focus(global.get_current_time())')
    elif a.what == 'started':
        return 0 if evaluate(bus, 'Main.layoutManager._startingUp') is False else 1
    elif a.what == 'overview-closed':
        return 1 if evaluate(bus, 'Main.overview.visible') else 0
    elif a.what == 'overview-shown':   # open, and done opening: it takes keys
        return 0 if evaluate(bus, 'Main.overview.visible && !Main.overview.animationInProgress') \
            else 1
    elif a.what == 'close-overview':
        evaluate(bus, 'Main.overview.hide()')
    elif a.what == 'point':   # the middle of the first window with this title
        point = evaluate(bus, 'global.get_window_actors().map(a => a.meta_window)'
                         f'.filter(w => w.get_title() === {json.dumps(a.args[0])})'
                         '.map(w => w.get_frame_rect())'
                         '.map(r => [r.x + r.width / 2, r.y + r.height / 2])[0]')
        if not point:
            return 1
        print(int(point[0]), int(point[1]))
    elif a.what == 'eval':
        print(json.dumps(evaluate(bus, a.args[0])))
    else:
        parser.error(f'unknown request {a.what}')
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except (GLib.Error, RuntimeError) as e:
        print(f'shell.py: {e}', file=sys.stderr)
        sys.exit(1)
