// Tells the tracker, and only the tracker, which window has the focus: its application id, title,
// process id and frame. The tracker owns CLIENT_NAME on the session bus; focus changes go to that
// owner alone as unicast signals, and questions from any other sender are refused. Nothing is kept.
const CLIENT_NAME = 'com.halvoric.VemtoTracking';
const SHELL_NAME = 'com.halvoric.VemtoTracking.Shell';
const OBJECT_PATH = '/com/halvoric/VemtoTracking/Shell';
const INTERFACE_NAME = 'com.halvoric.VemtoTracking.Shell1';
const INTERFACE_XML = `<node>
  <interface name="${INTERFACE_NAME}">
    <method name="FocusedWindow"><arg name="window" type="a{sv}" direction="out"/></method>
    <signal name="FocusChanged"><arg name="window" type="a{sv}"/></signal>
  </interface>
</node>`;

class FocusReporter {
    constructor() {
        this._client = null;
        this._window = null;
        this._windowSignals = [];
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, SHELL_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._watchId = Gio.bus_watch_name_on_connection(Gio.DBus.session, CLIENT_NAME,
            Gio.BusNameWatcherFlags.NONE,
            (_connection, _name, owner) => {
                this._client = owner;
                this._send();
            },
            () => {
                this._client = null;
            });
        this._focusId = global.display.connect('notify::focus-window', () => this._follow());
        this._follow();
    }

    destroy() {
        global.display.disconnect(this._focusId);
        this._unfollowWindow();
        Gio.bus_unwatch_name(this._watchId);
        Gio.bus_unown_name(this._nameId);
        this._exported.unexport();
        this._exported = null;
    }

    FocusedWindowAsync(_parameters, invocation) {
        if (!this._client || invocation.get_sender() !== this._client) {
            invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                'only the tracker may ask');
            return;
        }
        invocation.return_value(new GLib.Variant('(a{sv})', [this._describe()]));
    }

    _follow() {
        this._unfollowWindow();
        this._window = global.display.focus_window;
        if (this._window) {
            for (const property of ['title', 'wm-class']) {
                this._windowSignals.push(
                    this._window.connect(`notify::${property}`, () => this._send()));
            }
        }
        this._send();
    }

    _unfollowWindow() {
        for (const id of this._windowSignals)
            this._window.disconnect(id);
        this._windowSignals = [];
        this._window = null;
    }

    _describe() {
        const window = this._window;
        if (!window)
            return {};
        const frame = window.get_frame_rect();
        // The frame is in stage coordinates, the screenshot in the monitors' pixels: the stage's
        // size and the monitors' scales let the tracker map one onto the other.
        const scales = [];
        for (let i = 0; i < global.display.get_n_monitors(); i++)
            scales.push(global.display.get_monitor_scale(i));
        return {
            app_id: new GLib.Variant('s', window.get_wm_class() ?? ''),
            title: new GLib.Variant('s', window.get_title() ?? ''),
            pid: new GLib.Variant('u', Math.max(0, window.get_pid())),
            x: new GLib.Variant('i', frame.x),
            y: new GLib.Variant('i', frame.y),
            width: new GLib.Variant('i', frame.width),
            height: new GLib.Variant('i', frame.height),
            stage_width: new GLib.Variant('i', global.stage.width),
            stage_height: new GLib.Variant('i', global.stage.height),
            scales: new GLib.Variant('ad', scales),
        };
    }

    _send() {
        if (!this._client)
            return;
        Gio.DBus.session.emit_signal(this._client, OBJECT_PATH, INTERFACE_NAME, 'FocusChanged',
            new GLib.Variant('(a{sv})', [this._describe()]));
    }
}
