// Tells ORVELIN Rurovod Menu which window has the focus: one signal on the session bus at
// each change of the focused window, and the same facts on request. Nothing runs between
// focus changes. GNOME Shell 43 and 44 (the form before ES modules).
'use strict';

const {Gio, GLib, Meta} = imports.gi;

const PATH = '/com/orvelin/RurovodMenu/FrontApplication';
const INTERFACE = `<node>
  <interface name="com.orvelin.RurovodMenu.FrontApplication">
    <method name="Current"><arg type="u" direction="out"/><arg type="s" direction="out"/></method>
    <method name="Windows"><arg type="au" direction="out"/></method>
    <signal name="FocusChanged"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>`;
// A sandboxed program is known by its Flatpak or snap id, others by their GTK
// application id, else by their window class. Nothing focused: pid 0 and no id.
function describe(window) {
    if (!window)
        return [0, ''];
    const pid = Math.max(window.get_pid(), 0);
    const id = window.get_sandboxed_app_id() || window.get_gtk_application_id() || window.get_wm_class() || '';
    return [pid, id];
}

class FrontApplication {
    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._exported.export(Gio.DBus.session, PATH);
        this._last = global.display.focus_window;
        this._focusId = global.display.connect('notify::focus-window', () => this._focusChanged());
    }

    disable() {
        global.display.disconnect(this._focusId);
        this._exported.unexport();
        this._exported = null;
        this._last = null;
    }

    _focusChanged() {
        const window = global.display.focus_window;
        if (window === this._last)
            return;
        this._last = window;
        this._exported.emit_signal('FocusChanged', new GLib.Variant('(us)', describe(window)));
    }

    Current() {
        return describe(global.display.focus_window);
    }

    // Asked only while a browser's page is followed: the processes of the shown windows.
    Windows() {
        return global.display.get_tab_list(Meta.TabList.NORMAL, null)
            .filter(window => !window.minimized)
            .map(window => Math.max(window.get_pid(), 0));
    }
}

function init() {
    return new FrontApplication();
}
