/* For the end-to-end tests only (tests/e2e/on_gnome.sh): answers on the session bus what the
   shell knows and the X server does not, and takes pictures of what the compositor shows.
   Eval runs a line of the tests' own script in the shell, as the shell's own Eval does in its
   unsafe mode, without putting the whole shell in that mode. */
const { Clutter, Gio, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;

const Iface = `<node><interface name="org.taskmole.Probe">
  <method name="Eval"><arg type="s" direction="in" name="code"/>
    <arg type="b" direction="out" name="ok"/><arg type="s" direction="out" name="result"/></method>
  <method name="Grab"><arg type="i" direction="in" name="x"/><arg type="i" direction="in" name="y"/>
    <arg type="i" direction="in" name="width"/><arg type="i" direction="in" name="height"/>
    <arg type="s" direction="in" name="path"/><arg type="b" direction="out" name="ok"/></method>
</interface></node>`;

class Probe {
    Eval(code) {
        try {
            const r = eval(code);
            return [true, r === undefined ? '' : JSON.stringify(r)];
        } catch (e) {
            return [false, `${e}`];
        }
    }

    GrabAsync([x, y, width, height, path], invocation) {
        try {
            const stream = Gio.File.new_for_path(path).replace(null, false,
                Gio.FileCreateFlags.NONE, null);
            new Shell.Screenshot().screenshot_area(x, y, width, height, stream, (shot, result) => {
                let ok = false;
                try {
                    ok = shot.screenshot_area_finish(result)[0];
                } catch (e) {
                    logError(e, 'probe: no picture');
                }
                stream.close(null);
                invocation.return_value(new GLib.Variant('(b)', [ok]));
            });
        } catch (e) {
            invocation.return_value(new GLib.Variant('(b)', [false]));
        }
    }
}

let exported = null, nameId = 0;

function init() {}

function enable() {
    exported = Gio.DBusExportedObject.wrapJSObject(Iface, new Probe());
    exported.export(Gio.DBus.session, '/org/taskmole/Probe');
    nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.taskmole.Probe',
        Gio.BusNameOwnerFlags.NONE, null, null);
}

function disable() {
    if (exported)
        exported.unexport();
    exported = null;
    if (nameId)
        Gio.bus_unown_name(nameId);
    nameId = 0;
}
