// Who the tracker is: the owner of our bus name whose process runs the program that wrote these
// files (TRACKER_PROGRAM, put in by the application when it installed them). Holding the name is
// not enough: while the tracker is not running, any program of the same user can take it. A start
// of the tracker from another path writes these files anew, and the shell loads them at the next
// login; until then that start is refused. A tracker whose program an update replaced on disk
// since it started (its /proc/<pid>/exe then ends in " (deleted)") still runs the program that
// was at that path, and is answered until it restarts.
const TRACKER_PROGRAM = '@PROGRAM@';

class TrackerCheck {
    constructor() {
        this._pids = new Map(); // unique connection name → Promise of its process id
    }

    // Resolves to the process id behind the connection `sender` while that process runs the
    // tracker's program, else to 0. A connection's process never changes, so its id is asked once;
    // its program is read at each question.
    pidOf(sender) {
        let pid = this._pids.get(sender);
        if (!pid) {
            pid = connectionPid(sender);
            this._pids.set(sender, pid);
            pid.catch(() => this._pids.delete(sender)); // asked again next time
        }
        return pid.then(found => found > 0 && runsTrackerProgram(found) ? found : 0, () => 0);
    }

    forget(sender) {
        this._pids.delete(sender);
    }
}

// The process id the bus took from the connection `sender` when it was made.
function connectionPid(sender) {
    return new Promise((resolve, reject) => {
        Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]), new GLib.VariantType('(u)'),
            Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                try {
                    resolve(bus.call_finish(result).deepUnpack()[0]);
                } catch (error) {
                    reject(error);
                }
            });
    });
}

function runsTrackerProgram(pid) {
    try {
        const program = GLib.file_read_link(`/proc/${pid}/exe`);
        return program === TRACKER_PROGRAM || program === `${TRACKER_PROGRAM} (deleted)`;
    } catch (_error) {
        return false; // the process is gone, or its program cannot be read
    }
}
