// GNOME Shell 45 and later: the extension as an ES module.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';
import * as PopupMenu from 'resource:///org/gnome/shell/ui/popupMenu.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

@REPORTER@

export default class VemtoTrackingExtension extends Extension {
    enable() {
        this._reporter = new FocusReporter(this.path);
    }

    disable() {
        this._reporter?.destroy();
        this._reporter = null;
    }
}
