// Tells the tracker, and only the tracker, which window has the focus: its application id, title,
// process id and frame. The tracker owns CLIENT_NAME on the session bus; focus changes go to that
// owner alone as unicast signals, and questions from any other sender are refused. Nothing is kept.
// For the same owner alone it draws our top-bar icon and brings the tracker's own window forward.
const CLIENT_NAME = 'com.halvoric.VemtoTracking';
const SHELL_NAME = 'com.halvoric.VemtoTracking.Shell';
const OBJECT_PATH = '/com/halvoric/VemtoTracking/Shell';
const INTERFACE_NAME = 'com.halvoric.VemtoTracking.Shell1';
const INTERFACE_XML = `<node>
  <interface name="${INTERFACE_NAME}">
    <method name="FocusedWindow"><arg name="window" type="a{sv}" direction="out"/></method>
    <signal name="FocusChanged"><arg name="window" type="a{sv}"/></signal>
    <method name="SetStatus"><arg name="status" type="a{sv}" direction="in"/></method>
    <method name="StatusIcon"><arg name="icon" type="a{sv}" direction="out"/></method>
    <signal name="StatusIconShown"><arg name="shown" type="b"/></signal>
    <signal name="ItemActivated"><arg name="id" type="s"/></signal>
    <method name="ActivateOwnWindow"><arg name="found" type="b" direction="out"/></method>
  </interface>
</node>`;

class FocusReporter {
    constructor(folder) {
        this._client = null;
        this._window = null;
        this._windowSignals = [];
        this._topBar = new TopBarIcon(folder,
            id => this._emit('ItemActivated', new GLib.Variant('(s)', [id])),
            shown => this._emit('StatusIconShown', new GLib.Variant('(b)', [shown])));
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, SHELL_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._watchId = Gio.bus_watch_name_on_connection(Gio.DBus.session, CLIENT_NAME,
            Gio.BusNameWatcherFlags.NONE,
            (_connection, _name, owner) => {
                this._client = owner;
                this._send();
                // Tells the tracker what it needs to know at once, and that a status sent before
                // we knew it was refused: it sends its status again while the icon is not shown.
                this._emit('StatusIconShown', new GLib.Variant('(b)', [this._topBar.shown()]));
            },
            () => {
                this._client = null;
                this._topBar.setStatus(null);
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
        this._topBar.destroy();
    }

    _refused(invocation) {
        if (this._client && invocation.get_sender() === this._client)
            return false;
        invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied', 'only the tracker may ask');
        return true;
    }

    FocusedWindowAsync(_parameters, invocation) {
        if (this._refused(invocation))
            return;
        invocation.return_value(new GLib.Variant('(a{sv})', [this._describe()]));
    }

    SetStatusAsync(_parameters, invocation) {
        if (this._refused(invocation))
            return;
        this._topBar.setStatus(invocation.get_parameters().get_child_value(0).recursiveUnpack());
        invocation.return_value(null);
    }

    StatusIconAsync(_parameters, invocation) {
        if (this._refused(invocation))
            return;
        invocation.return_value(new GLib.Variant('(a{sv})', [this._topBar.describe()]));
    }

    // The tracker's own window, found by the process id of the connection that asks: a second start
    // carries no activation token, so the tracker cannot bring its window forward itself.
    ActivateOwnWindowAsync(_parameters, invocation) {
        if (this._refused(invocation))
            return;
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [invocation.get_sender()]),
            new GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                let pid = 0;
                try {
                    [pid] = bus.call_finish(result).deepUnpack();
                } catch (error) {
                    invocation.return_gerror(error);
                    return;
                }
                const window = global.get_window_actors().map(actor => actor.meta_window)
                    .find(candidate => candidate.get_pid() === pid);
                if (window)
                    Main.activateWindow(window, global.display.get_current_time_roundtrip());
                invocation.return_value(new GLib.Variant('(b)', [window !== undefined]));
            });
    }

    _emit(signal, parameters) {
        if (this._client)
            Gio.DBus.session.emit_signal(this._client, OBJECT_PATH, INTERFACE_NAME, signal, parameters);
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
        this._emit('FocusChanged', new GLib.Variant('(a{sv})', [this._describe()]));
    }
}
