// Our icon in the top bar, for a GNOME without a tray: shown only while the tracker feeds it and no
// tray host (org.kde.StatusNotifierWatcher, as the AppIndicator extension provides) is on the bus,
// so that there are never two icons. Image, tooltip, timer text and menu come from the tracker,
// which knows the person's language. A primary click opens the window; the menu opens with any
// other click or the keyboard. Activations are handed to `activate` with the item's id.
const TRAY_HOST_NAME = 'org.kde.StatusNotifierWatcher';
const ICON_STATES = ['tracking', 'idle', 'paused'];
const MAX_ITEMS = 64;
const MAX_TEXT = 200;

function text(value) {
    return typeof value === 'string' ? value.slice(0, MAX_TEXT) : '';
}

// The tracker's status (a{sv}, unpacked), each member checked: an unexpected one is left out.
function readStatus(status) {
    const items = [];
    if (Array.isArray(status.items)) {
        for (const entry of status.items.slice(0, MAX_ITEMS)) {
            if (!Array.isArray(entry) || entry.length !== 4)
                continue;
            const [id, label, enabled, depth] = entry;
            items.push({id: text(id), label: text(label), enabled: enabled === true, depth: depth === 1 ? 1 : 0});
        }
    }
    return {
        icon: ICON_STATES.includes(status.icon) ? status.icon : 'tracking',
        tooltip: text(status.tooltip),
        title: text(status.title),
        items,
    };
}

function box(actor) {
    if (!actor || !actor.is_mapped())
        return [0, 0, 0, 0];
    const [x, y] = actor.get_transformed_position();
    const [width, height] = actor.get_transformed_size();
    return [Math.round(x), Math.round(y), Math.round(width), Math.round(height)];
}

class TopBarIcon {
    constructor(folder, activate, shownChanged) {
        this._folder = folder;
        this._activate = activate;
        this._shownChanged = shownChanged;
        this._status = null;
        this._hostKnown = false;
        this._hostPresent = false;
        this._button = null;
        this._iconState = '';
        this._itemsKey = '';
        this._menuItems = [];
        this._hostWatch = Gio.bus_watch_name_on_connection(Gio.DBus.session, TRAY_HOST_NAME,
            Gio.BusNameWatcherFlags.NONE, () => this._setHost(true), () => this._setHost(false));
    }

    destroy() {
        Gio.bus_unwatch_name(this._hostWatch);
        this._status = null;
        this._removeButton();
    }

    // The tracker's status; null when the tracker went away.
    setStatus(status) {
        this._status = status === null ? null : readStatus(status);
        this._update();
    }

    shown() {
        return this._button !== null;
    }

    // What the top bar shows now, with where the button and the menu's items are on the stage.
    describe() {
        const items = this._menuItems.map(({id, item}) =>
            [id, item.label?.text ?? '', item.reactive, ...box(item)]);
        return {
            shown: new GLib.Variant('b', this.shown()),
            icon: new GLib.Variant('s', this.shown() ? this._status.icon : ''),
            title: new GLib.Variant('s', this._label?.text ?? ''),
            name: new GLib.Variant('s', this._button?.accessible_name ?? ''),
            menu_open: new GLib.Variant('b', this._button?.menu.isOpen ?? false),
            box: new GLib.Variant('(iiii)', box(this._button)),
            items: new GLib.Variant('a(ssbiiii)', items),
        };
    }

    _setHost(present) {
        this._hostKnown = true;
        this._hostPresent = present;
        this._update();
    }

    _update() {
        const wanted = this._hostKnown && !this._hostPresent && this._status !== null;
        const wasShown = this.shown();
        if (wanted && !this._button)
            this._addButton();
        else if (!wanted && this._button)
            this._removeButton();
        if (this._button)
            this._draw();
        if (wasShown !== this.shown())
            this._shownChanged(this.shown());
    }

    _addButton() {
        this._button = new PanelMenu.Button(0.5, 'VemtoTracking', false);
        const content = new St.BoxLayout({style_class: 'panel-status-menu-box'});
        this._icon = new St.Icon({style_class: 'system-status-icon'});
        this._label = new St.Label({y_align: Clutter.ActorAlign.CENTER, visible: false});
        content.add_child(this._icon);
        content.add_child(this._label);
        this._button.add_child(content);
        // Before the button's own handler, which opens the menu on any press.
        this._button.connect('event', (_actor, event) => {
            if (event.type() !== Clutter.EventType.BUTTON_PRESS || event.get_button() !== Clutter.BUTTON_PRIMARY)
                return Clutter.EVENT_PROPAGATE;
            this._activate('open');
            return Clutter.EVENT_STOP;
        });
        Main.panel.addToStatusArea('vemtotracking-status', this._button);
    }

    _removeButton() {
        this._button?.destroy();
        this._button = null;
        this._icon = null;
        this._iconState = '';
        this._label = null;
        this._itemsKey = '';
        this._menuItems = [];
    }

    _draw() {
        const status = this._status;
        if (this._iconState !== status.icon) {
            this._iconState = status.icon;
            this._icon.gicon = Gio.icon_new_for_string(GLib.build_filenamev([this._folder, `${status.icon}.svg`]));
        }
        this._label.text = status.title;
        this._label.visible = status.title !== '';
        this._button.accessible_name = status.tooltip;
        const key = JSON.stringify(status.items);
        if (key === this._itemsKey)
            return;
        this._itemsKey = key;
        this._buildMenu(status.items);
    }

    _buildMenu(items) {
        const menu = this._button.menu;
        menu.removeAll();
        this._menuItems = [];
        let submenu = null;
        for (const entry of items) {
            if (entry.depth === 1) {
                if (submenu)
                    this._addItem(submenu.menu, entry);
                continue;
            }
            submenu = null;
            if (entry.id === '-') {
                menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
            } else if (entry.id === '') {
                submenu = new PopupMenu.PopupSubMenuMenuItem(entry.label);
                submenu.setSensitive(entry.enabled);
                menu.addMenuItem(submenu);
                this._menuItems.push({id: '', item: submenu});
            } else {
                this._addItem(menu, entry);
            }
        }
    }

    _addItem(menu, entry) {
        const item = new PopupMenu.PopupMenuItem(entry.label);
        item.setSensitive(entry.enabled);
        item.connect('activate', () => this._activate(entry.id));
        menu.addMenuItem(item);
        this._menuItems.push({id: entry.id, item});
    }
}
