// GNOME Shell 43 and 44: the extension as an init() module.
'use strict';

const {Clutter, Gio, GLib, Meta, Shell, St} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;

@REPORTER@

class Extension {
    enable() {
        this._reporter = new FocusReporter(ExtensionUtils.getCurrentExtension().path);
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
