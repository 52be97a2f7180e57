// GNOME Shell 43 and 44: the extension as an init() module.
'use strict';

const {Gio, GLib} = imports.gi;

@REPORTER@

class Extension {
    enable() {
        this._reporter = new FocusReporter();
    }

    disable() {
        this._reporter?.destroy();
        this._reporter = null;
    }
}

/** The shell's entry point. */
function init() {
    return new Extension();
}
