// Tells the tracker, and only the tracker, which window has the focus: its application id, title,
// process id and frame. The tracker owns CLIENT_NAME on the session bus and runs the program that
// wrote these files (TrackerCheck); focus changes go to it alone as unicast signals, and questions
// from any other sender are refused. Nothing is kept. For the tracker alone it draws our top-bar
// icon, brings the tracker's own window forward and hands over the picture of the window in front.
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
    <method name="WindowPicture">
      <arg name="id" type="t" direction="in"/>
      <arg name="picture" type="h" direction="in"/>
      <arg name="window" type="a{sv}" direction="out"/>
    </method>
  </interface>
</node>`;

class FocusReporter {
    constructor(folder) {
        this._owner = null; // CLIENT_NAME's owner
        this._client = null; // the same once it proved to be the tracker: signals go there alone
        this._trackers = new TrackerCheck();
        this._frames = new WindowFrames();
        this._destroyed = false;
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
            (_connection, _name, owner) => this._ownerAppeared(owner),
            () => {
                this._trackers.forget(this._owner);
                this._owner = null;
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
        this._frames.destroy();
        this._destroyed = true;
    }

    // Signals go to a new owner of our name only once it proved to run the tracker's program.
    _ownerAppeared(owner) {
        this._trackers.forget(this._owner);
        this._owner = owner;
        this._client = null;
        this._trackerPid(owner).then(pid => {
            if (!pid || this._owner !== owner || this._destroyed)
                return;
            this._client = owner;
            this._send();
            // Tells the tracker what it needs to know at once, and that a status sent before we
            // knew it was refused: it sends its status again while the icon is not shown.
            this._emit('StatusIconShown', new GLib.Variant('(b)', [this._topBar.shown()]));
        });
    }

    // The process id of `sender` when it is the tracker, else 0.
    _trackerPid(sender) {
        if (!sender || sender !== this._owner)
            return Promise.resolve(0);
        return this._trackers.pidOf(sender);
    }

    // Answers with `answer(pid)` when the tracker asks, else refuses.
    _forTracker(invocation, answer) {
        this._trackerPid(invocation.get_sender()).then(pid => {
            if (!pid || this._destroyed) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                    'only the tracker may ask');
                return;
            }
            answer(pid);
        });
    }

    FocusedWindowAsync(_parameters, invocation) {
        this._forTracker(invocation,
            () => invocation.return_value(new GLib.Variant('(a{sv})', [this._describe()])));
    }

    SetStatusAsync(_parameters, invocation) {
        this._forTracker(invocation, () => {
            this._topBar.setStatus(invocation.get_parameters().get_child_value(0).recursiveUnpack());
            invocation.return_value(null);
        });
    }

    StatusIconAsync(_parameters, invocation) {
        this._forTracker(invocation,
            () => invocation.return_value(new GLib.Variant('(a{sv})', [this._topBar.describe()])));
    }

    // The tracker's own window, found by the tracker's process id: a second start carries no
    // activation token, so the tracker cannot bring its window forward itself.
    ActivateOwnWindowAsync(_parameters, invocation) {
        this._forTracker(invocation, pid => {
            const window = global.get_window_actors().map(actor => actor.meta_window)
                .find(candidate => candidate.get_pid() === pid);
            if (window)
                Main.activateWindow(window, global.display.get_current_time_roundtrip());
            invocation.return_value(new GLib.Variant('(b)', [window !== undefined]));
        });
    }

    // The picture of the window in front, painted alone (nothing that lies over it on the screen
    // is in it), cut to its frame and written as PNG into the file the tracker handed over. Only
    // the window in front when the tracker asks, and only once its program has drawn it at its
    // size (WindowFrames): a window behind, or one just opened or resized, is refused. The answer
    // says what the window was when it was painted; a window whose title, class or process changed
    // while the picture was made, or that went away, is refused.
    WindowPictureAsync([id, fdIndex], invocation) {
        const inFront = global.display.focus_window?.get_id() === id;
        this._forTracker(invocation, () => this._paint(id, fdIndex, inFront, invocation));
    }

    _paint(id, fdIndex, wasInFront, invocation) {
        const refuse = text => invocation.return_dbus_error(`${INTERFACE_NAME}.Error.NoPicture`, text);
        let stream, texture, area, before;
        try {
            const fd = invocation.get_message().get_unix_fd_list().get(fdIndex);
            stream = Gio.UnixOutputStream.new(fd, true);
            const window = global.display.focus_window;
            if (!wasInFront || window?.get_id() !== id)
                throw new Error('the window is not in front');
            const notDrawn = this._frames.notDrawn(window);
            if (notDrawn)
                throw new Error(notDrawn);
            before = this._identity(window);
            const actor = window.get_compositor_private();
            texture = actor.paint_to_content(null)?.get_texture();
            if (!texture)
                throw new Error('the window has nothing to paint');
            area = frameInTexture(window, texture);
        } catch (error) {
            closeStream(stream);
            refuse(error.message);
            return;
        }
        Shell.Screenshot.composite_to_stream(texture, area.x, area.y, area.width, area.height, 1,
            null, 0, 0, 1, stream, (_source, result) => {
                let pixbuf = null;
                let failure = null;
                try {
                    pixbuf = Shell.Screenshot.composite_to_stream_finish(result);
                } catch (error) {
                    failure = error.message;
                }
                failure ??= closeStream(stream);
                if (failure) {
                    refuse(failure);
                    return;
                }
                const window = this._windowById(id);
                if (!window || this._identity(window) !== before) {
                    refuse('the window changed while it was painted');
                    return;
                }
                const described = this._describe(window);
                described.picture_width = new GLib.Variant('i', pixbuf.get_width());
                described.picture_height = new GLib.Variant('i', pixbuf.get_height());
                invocation.return_value(new GLib.Variant('(a{sv})', [described]));
            });
    }

    _windowById(id) {
        return global.get_window_actors().map(actor => actor.meta_window)
            .find(window => window.get_id() === id) ?? null;
    }

    _identity(window) {
        return JSON.stringify([window.get_wm_class(), window.get_title(), window.get_pid()]);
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

    _describe(window = this._window) {
        if (!window)
            return {};
        const frame = window.get_frame_rect();
        return {
            id: new GLib.Variant('t', window.get_id()),
            app_id: new GLib.Variant('s', window.get_wm_class() ?? ''),
            title: new GLib.Variant('s', window.get_title() ?? ''),
            pid: new GLib.Variant('u', Math.max(0, window.get_pid())),
            x: new GLib.Variant('i', frame.x),
            y: new GLib.Variant('i', frame.y),
            width: new GLib.Variant('i', frame.width),
            height: new GLib.Variant('i', frame.height),
        };
    }

    _send() {
        this._emit('FocusChanged', new GLib.Variant('(a{sv})', [this._describe()]));
    }
}

// Closes the picture's stream; why it failed, else null (a picture not written whole is refused).
function closeStream(stream) {
    try {
        stream?.close(null);
        return null;
    } catch (error) {
        return error.message;
    }
}

// The window's frame in the pixels of its painted texture, which covers the window's buffer
// (client-side shadows included) at the texture's own scale; kept inside the texture.
function frameInTexture(window, texture) {
    const buffer = window.get_buffer_rect();
    const frame = window.get_frame_rect();
    const width = texture.get_width();
    const height = texture.get_height();
    const scale = width / Math.max(1, buffer.width);
    const clamp = (value, limit) => Math.min(limit, Math.max(0, Math.round(value)));
    const left = clamp((frame.x - buffer.x) * scale, width);
    const top = clamp((frame.y - buffer.y) * scale, height);
    const right = clamp((frame.x - buffer.x + frame.width) * scale, width);
    const bottom = clamp((frame.y - buffer.y + frame.height) * scale, height);
    if (right <= left || bottom <= top)
        throw new Error('the window has no visible frame');
    return {x: left, y: top, width: right - left, height: bottom - top};
}
