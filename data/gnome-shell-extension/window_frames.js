// Whether a window's picture is one its program drew at the window's size, painted at the size the
// window is placed at and with no animation of the shell's on it, so that a shot never keeps what
// was not drawn (black where a window just opened or grew). A Wayland window has no picture until
// Mutter has shown its first frame, drawn by its program, and changes size only with a buffer its
// program drew at that size; the shell fades a new window in and scales a resized one for a moment.
// An X11 window, once mapped or resized, shows a buffer of its size that its program may not have
// drawn yet (Mutter's first frame is no proof), and Mutter tells no extension when the program's
// frame arrives: it is taken as drawn a second after Mutter's first frame or its last change of size.
const X11_SETTLE_MS = 1000;
const FIRST_FRAME = 'the window has not shown its first frame yet';
const NEW_SIZE = 'the window has not drawn itself at its new size yet';

class WindowFrames {
    constructor() {
        this._followed = new Map(); // MetaWindow → {firstFrame, changedAt, why, signals}
        for (const actor of global.get_window_actors())
            this._follow(actor.meta_window, true);
        this._createdId = global.display.connect('window-created',
            (_display, window) => this._follow(window, false));
    }

    destroy() {
        global.display.disconnect(this._createdId);
        for (const window of [...this._followed.keys()])
            this._unfollow(window);
    }

    // Why the window's picture is not yet one its program drew at its size; null when it is.
    notDrawn(window) {
        const state = this._followed.get(window);
        if (state && !state.firstFrame)
            return FIRST_FRAME;
        if (state && state.changedAt !== null && nowMs() - state.changedAt < X11_SETTLE_MS)
            return state.why;
        const actor = window.get_compositor_private();
        if (actor && !paintedAtItsSize(window, actor))
            return NEW_SIZE;
        if (actor && !shownAsIs(actor))
            return 'the shell is still fading or resizing the window on the screen';
        return null;
    }

    _follow(window, shown) {
        const actor = window.get_compositor_private();
        if (!actor || this._followed.has(window))
            return;
        const state = {firstFrame: shown, changedAt: null, why: null, signals: []};
        const connect = (object, signal, handler) =>
            state.signals.push([object, object.connect(signal, handler)]);
        const x11 = window.get_client_type() === Meta.WindowClientType.X11;
        if (!shown) {
            connect(actor, 'first-frame', () => {
                state.firstFrame = true;
                if (x11)
                    Object.assign(state, {changedAt: nowMs(), why: FIRST_FRAME});
            });
        }
        if (x11)
            connect(window, 'size-changed', () => Object.assign(state, {changedAt: nowMs(), why: NEW_SIZE}));
        connect(window, 'unmanaged', () => this._unfollow(window));
        this._followed.set(window, state);
    }

    _unfollow(window) {
        for (const [object, id] of this._followed.get(window)?.signals ?? [])
            object.disconnect(id);
        this._followed.delete(window);
    }
}

function nowMs() {
    return GLib.get_monotonic_time() / 1000;
}

// Whether the window's actor, which is painted, and its surface, what the program drew last, are
// the size Mutter gives the window (its buffer rectangle, in stage pixels, which the frame is cut
// out of), within a pixel of rounding. A window whose new size Mutter placed before its program
// drew it paints its old picture in a larger or smaller area.
function paintedAtItsSize(window, actor) {
    const buffer = window.get_buffer_rect();
    const [, width, height] = actor.get_texture().get_preferred_size();
    const near = (size, wanted) => Math.abs(size - wanted) <= 1;
    return near(width, buffer.width) && near(height, buffer.height) &&
        near(actor.width, buffer.width) && near(actor.height, buffer.height);
}

// A window the shell fades in, or scales and moves for its resize animation, paints that way.
function shownAsIs(actor) {
    return actor.get_paint_opacity() === 255 && actor.scale_x === 1 && actor.scale_y === 1 &&
        actor.translation_x === 0 && actor.translation_y === 0;
}
